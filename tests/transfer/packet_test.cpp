// The parameter packet: wire order of the sixteen variables, and packing and
// unpacking as exact inverses.
#include "com232.h"
// The program's global `sync` collides with POSIX sync(), which the test
// framework's headers declare; this test does not use it.
#define sync tavrik_sync_unused
#include "globals.h"
#undef sync

#include <gtest/gtest.h>

#include <array>

namespace {

// The variables in packet order, as the sensor numbers the words.
std::array<unsigned short*, 16> PacketOrder() {
    return {&power, &rs232Mode, &vThd,   &anaMode,   &polarity, &eMode,     &eBeg,    &eEnd,
            &tVal,  &tTolUP,    &opMode, &eHardware, &slope,    &intersect, &average, &tTolLO};
}

} // namespace

TEST(Packet, EachVariableTravelsInItsOwnWord) {
    auto vars = PacketOrder();
    for (int i = 0; i < 16; ++i)
        *vars[i] = static_cast<unsigned short>(1000 + i);
    CopyVarsToPP();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pp[i], 1000 + i) << "word " << i;
}

TEST(Packet, PackAndUnpackAreExactInverses) {
    auto vars = PacketOrder();
    const unsigned short patterns[][16] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535,
         65535, 65535, 65535},
        {0, 65535, 1, 65534, 32767, 32768, 255, 256, 1024, 30000, 60001, 8192, 1, 2, 3, 4},
    };
    for (const auto& words : patterns) {
        for (int i = 0; i < 16; ++i)
            *vars[i] = words[i];
        CopyVarsToPP();
        for (auto* v : vars)
            *v = 12345; // forget the variables
        CopyPPtoVars();
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(*vars[i], words[i]) << "word " << i;
    }
}

TEST(Packet, UnpackFillsTheVariablesFromTheWords) {
    for (int i = 0; i < 16; ++i)
        pp[i] = static_cast<unsigned short>(7 * i + 1);
    CopyPPtoVars();
    EXPECT_EQ(power, 1);
    EXPECT_EQ(opMode, 71);
    EXPECT_EQ(eHardware, 78);
    EXPECT_EQ(slope, 85);
    EXPECT_EQ(intersect, 92);
    EXPECT_EQ(tTolLO, 106);
}

TEST(Packet, PackingAfterALineCheckRestoresThePowerWord) {
    power = 500;
    CopyVarsToPP();
    pp[0] = 0x00AA;        // what a line check's reply leaves in the first word
    EXPECT_EQ(power, 500); // a reply on its own changes only the packet
    CopyVarsToPP();
    EXPECT_EQ(pp[0], 500);
}
