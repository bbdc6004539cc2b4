// The words of a command-8 reply as run mode and video mode take them in.
#include "live_results.h"
// The program's global `sync` collides with POSIX sync(), which the test
// framework's headers declare; these tests do not use it.
#define sync tavrik_sync_unused
#include "globals.h"
#undef sync

#include <gtest/gtest.h>

namespace {

TEST(LiveResults, ReplyWordsLandInTheirGlobals) {
    for (int i = 0; i < kPNUM; ++i)
        pp[i] = static_cast<unsigned short>(100 + i);
    pp[3] = 0x1234;
    pp[4] = 0x0002;
    power = 7; // a parameter the reply does not carry
    TakeLiveResults();
    EXPECT_EQ(Ledge, 100);
    EXPECT_EQ(Redge, 101);
    EXPECT_EQ(Mvalue, 102);
    EXPECT_EQ(umValue, 0x00021234u); // word 3 is the low half
    EXPECT_EQ(umValue, 135732u);
    EXPECT_EQ(tVal, 105);
    EXPECT_EQ(tTolUP, 106);
    EXPECT_EQ(edcnt, 107);
    EXPECT_EQ(mvstart, 108);
    EXPECT_EQ(mvend, 109);
    EXPECT_EQ(tTolLO, 110);
    EXPECT_EQ(anaMax, 111);
    EXPECT_EQ(anaMin, 112);
    EXPECT_EQ(in0, 113);
    EXPECT_EQ(power, 7);
}

TEST(LiveResults, LengthUsesAllThirtyTwoBits) {
    pp[3] = 0xFFFF;
    pp[4] = 0xFFFF;
    TakeLiveResults();
    EXPECT_EQ(umValue, 0xFFFFFFFFu);
    pp[3] = 0;
    pp[4] = 1;
    TakeLiveResults();
    EXPECT_EQ(umValue, 65536u);
}

} // namespace
