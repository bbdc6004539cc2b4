// The parameter fetch from the sensor's RAM and EEPROM, the file target, and
// the reply time limit.
#include "live_fixture.h"

#include <cstring>

namespace live {
namespace {

constexpr const char* kReceived = "Parameter-frame received! - Line Ok!";

// The 2-750 model leaves the factory with set-point 4096 and tolerances 800.
constexpr unsigned short kFactorySetPoint = 4096;

class Fetch : public Live {
  protected:
    void SetUp() override { Start({"--sensor", "2-750"}); }

    // Writes the current variables with another set-point into the sensor's
    // RAM (command 1, no reply), so that RAM and EEPROM differ.
    void WriteRamSetPoint(unsigned short value) {
        CopyVarsToPP();
        pp[8] = value;
        order = 1;
        FillTxBuf(1, pp);
        ASSERT_EQ(ComWrt(com, szWriteBuf, kFrameBytes), kFrameBytes);
        RequestCount(); // the sensor has it
    }
};

TEST_F(Fetch, RamIsReadWithCodeTwoAndEepromWithCodeFour) {
    WriteRamSetPoint(1234);
    const std::size_t before = RequestCount();

    tVal = 1;
    PushGET(RAM);
    EXPECT_EQ(tVal, 1234);
    EXPECT_STREQ(szStatus, kReceived);
    EXPECT_EQ(Text(pHandle, PANEL_TEXTStatus), kReceived);
    EXPECT_EQ(Num(pHandle, PANEL_NUMSetPoint), 1234);

    PushGET(EEPROM);
    EXPECT_EQ(tVal, kFactorySetPoint);
    EXPECT_EQ(Num(pHandle, PANEL_NUMSetPoint), kFactorySetPoint);

    const auto sent = RequestsSince(before);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Code(sent[0]), 2);
    EXPECT_EQ(Code(sent[1]), 4);
    // The request carries the variables as they were.
    EXPECT_EQ(Payload(sent[0])[8], 1);
    EXPECT_EQ(Payload(sent[1])[8], 1234);
}

TEST_F(Fetch, AnotherMemoryValueRepeatsThePreviousCode) {
    const std::size_t before = RequestCount();
    PushGET(RAM);
    PushGET(7);
    PushGET(EEPROM);
    PushGET(0);
    EXPECT_STREQ(szStatus, kReceived);
    const auto sent = RequestsSince(before);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(Code(sent[0]), 2);
    EXPECT_EQ(Code(sent[1]), 2);
    EXPECT_EQ(Code(sent[2]), 4);
    EXPECT_EQ(Code(sent[3]), 4);
}

TEST_F(Fetch, FileTargetSendsNothingAndShowsTheGlobalsWithThePreviousStatus) {
    const std::size_t before = RequestCount();
    std::strcpy(szStatus, "Parameter file read");
    tVal = 777;
    vThd = 10; // out of range: the display repairs it
    PushGET(DATFILE);
    EXPECT_TRUE(RequestsSince(before).empty());
    EXPECT_EQ(Num(pHandle, PANEL_NUMSetPoint), 777);
    EXPECT_EQ(vThd, 50);
    EXPECT_EQ(Text(pHandle, PANEL_TEXTStatus), "Parameter file read");
}

TEST_F(Fetch, ReplyAfterOnePointFourSecondsIsAccepted) {
    ASSERT_TRUE(sim->Ok("fault delay=1400@2x1"));
    tVal = 1;
    const double t0 = Timer();
    PushGET(RAM);
    EXPECT_GE(Timer() - t0, 1.4);
    EXPECT_STREQ(szStatus, kReceived);
    EXPECT_EQ(tVal, kFactorySetPoint);
}

TEST_F(Fetch, NoReplyWithinTheTimeLimitEndsInTheTimeOutText) {
    ASSERT_TRUE(sim->Ok("fault noreply@2x1"));
    tVal = 999;
    const double t0 = Timer();
    PushGET(RAM);
    const double waited = Timer() - t0;
    EXPECT_GT(waited, 1.5);
    EXPECT_LT(waited, 2.5);
    EXPECT_STREQ(szStatus, "Timeout-RS-232...");
    EXPECT_EQ(Text(pHandle, PANEL_TEXTStatus), "Timeout-RS-232...");
    // The panels still show the variables, unchanged.
    EXPECT_EQ(tVal, 999);
    EXPECT_EQ(Num(pHandle, PANEL_NUMSetPoint), 999);
}

} // namespace
} // namespace live
