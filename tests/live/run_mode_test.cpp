// Run mode end to end: the reply words in the globals and on the panels, the
// sensor's set-point and tolerances carried back, and the three ways it ends
// (stop button, time-out, close box, change of port).
#include "live_fixture.h"

#include <cmath>

namespace live {
namespace {

// 2-750: a 75 mm beam over 8192 sub-pixels; a 60 mm object in the middle puts
// the right edge at 67.5 mm, a length above 65535 micrometres.
class RunMode : public Live {
  protected:
    void SetUp() override {
        Start({"--sensor", "2-750", "--object-um", "60000"});
        ASSERT_TRUE(sim->Ok("in0 4242"));
    }

    // Clicks the run button; run mode runs inside this call until it ends.
    double RunUntilEnded() {
        const double t0 = Timer();
        EXPECT_TRUE(engine::UserClick(pHandle, PANEL_BTNRun));
        DeliverUserEvents();
        return Timer() - t0;
    }
};

bool gLockedWhileRunning = false;

void RecordLocksAndStop() {
    gLockedWhileRunning =
        Dimmed(pHandle, PANEL_LiveLockA) && Dimmed(pHandle, PANEL_LiveLockB) && stop_flag == 0;
    engine::UserMousePress(pHandle, PANEL_BTNStop);
}

TEST_F(RunMode, RepliesFillTheLiveResultsAndTheSensorsSetPointGoesBack) {
    // The program holds other tolerances than the sensor.
    tVal = 1;
    tTolUP = 2;
    tTolLO = 3;
    const std::size_t before = RequestCount();
    gLockedWhileRunning = false;
    ActAfterReplies(3, RecordLocksAndStop);
    RunUntilEnded();

    EXPECT_TRUE(gLockedWhileRunning);
    EXPECT_NE(stop_flag, 0);

    // Words 0 to 13 of the last reply shown.
    EXPECT_EQ(edcnt, 2);
    EXPECT_LT(Ledge, Redge);
    EXPECT_EQ(Mvalue, Redge); // edge mode 1 measures the right edge
    EXPECT_NEAR(Redge, 67.5 / 75.0 * 8192, 3);
    EXPECT_GT(umValue, 65535u); // word 4 carries the high half
    EXPECT_NEAR(umValue, 67500.0, 20.0);
    EXPECT_NEAR(umValue, std::floor(slope / 1024.0 * Mvalue), 2.0);
    EXPECT_EQ(tVal, 4096);
    EXPECT_EQ(tTolUP, 800);
    EXPECT_EQ(tTolLO, 800);
    EXPECT_EQ(anaMax, Mvalue); // a repeatable object: the extremes are the value
    EXPECT_EQ(anaMin, Mvalue);
    EXPECT_EQ(in0, 4242);

    EXPECT_DOUBLE_EQ(Num(pHandle, PANEL_NUMLength), umValue / 1000.0);
    EXPECT_EQ(Num(pHandle, PANEL_NUMMvalue), Mvalue);
    EXPECT_EQ(Num(pHandle, PANEL_NUMLedge), Ledge);
    EXPECT_EQ(Num(pHandle, PANEL_NUMRedge), Redge);
    // The input controls keep what they showed.
    EXPECT_NE(Num(pHandle, PANEL_NUMSetPoint), 1);
    const auto& history = Ctrl(pHandle, PANEL_CHARTRaw).traces;
    ASSERT_EQ(history.size(), 5u);
    EXPECT_EQ(history[3].points.back(), Mvalue);
    EXPECT_EQ(history[2].points.back(), 4096);

    // One request per reply: the first carries the program's set-point and
    // tolerances, the next the sensor's.
    const auto sent = RequestsSince(before);
    ASSERT_GE(sent.size(), 3u);
    ASSERT_LE(sent.size(), 4u); // the stop ends the pass it arrives in
    for (const auto& r : sent)
        EXPECT_EQ(Code(r), 8);
    EXPECT_EQ(Payload(sent[0])[8], 1);
    EXPECT_EQ(Payload(sent[0])[9], 2);
    EXPECT_EQ(Payload(sent[0])[15], 3);
    for (std::size_t i = 1; i < sent.size(); ++i) {
        EXPECT_EQ(Payload(sent[i])[8], 4096) << "request " << i;
        EXPECT_EQ(Payload(sent[i])[9], 800) << "request " << i;
        EXPECT_EQ(Payload(sent[i])[15], 800) << "request " << i;
    }
}

TEST_F(RunMode, StopEndsItAndRestoresTheControls) {
    SetCtrlVal(pHandle, PANEL_RBTEeprom, 1);
    SetCtrlVal(pHandle, PANEL_RBTRam, 0);
    target = EEPROM;
    const std::size_t before = RequestCount();
    ActAfterReplies(2, RecordLocksAndStop);
    RunUntilEnded();

    EXPECT_EQ(Text(pHandle, PANEL_TEXTStatus), "Line Ok!");
    EXPECT_FALSE(Dimmed(pHandle, PANEL_LiveLockA));
    EXPECT_FALSE(Dimmed(pHandle, PANEL_LiveLockB));
    EXPECT_FALSE(Dimmed(pHandle, PANEL_LiveRelease));
    EXPECT_TRUE(Ctrl(pHandle, PANEL_CHARTRaw).visible);
    EXPECT_FALSE(Ctrl(pHandle, PANEL_GRAPHVideo).visible);
    EXPECT_EQ(target, RAM);
    EXPECT_EQ(Num(pHandle, PANEL_RBTRam), 1);
    EXPECT_EQ(Num(pHandle, PANEL_RBTEeprom), 0);
    EXPECT_EQ(Num(pHandle, PANEL_RBTFile), 0);

    // Nothing more is sent once it has ended.
    const std::size_t atEnd = RequestCount();
    for (int i = 0; i < 50; ++i)
        ProcessSystemEvents();
    Delay(0.1);
    EXPECT_EQ(RequestCount(), atEnd);
    EXPECT_LE(atEnd - before, 3u);
}

TEST_F(RunMode, SilenceEndsItWithTheTimeOutTextAfterTheLastRequest) {
    static tavrik::test::SimProcess* s = nullptr;
    s = sim.get();
    ActAfterReplies(2, [] { s->Ok("fault noreply@8"); });
    const std::size_t before = RequestCount();
    const double took = RunUntilEnded();

    EXPECT_EQ(RepliesSeen(), 2);
    EXPECT_GT(took, 1.5);
    EXPECT_LT(took, 3.0);
    EXPECT_EQ(Text(pHandle, PANEL_TEXTStatus), "Timeout RS232-Line!");
    EXPECT_EQ(stop_flag, 1);
    EXPECT_FALSE(Dimmed(pHandle, PANEL_LiveLockA));
    EXPECT_FALSE(Dimmed(pHandle, PANEL_LiveLockB));
    EXPECT_FALSE(Dimmed(pHandle, PANEL_LiveRelease));
    EXPECT_EQ(RequestsSince(before).size(), 3u);
}

TEST_F(RunMode, ClosingTheMainPanelEndsIt) {
    ActAfterReplies(2, [] { engine::UserClosePanel(pHandle); });
    const double took = RunUntilEnded();
    EXPECT_LT(took, 1.0);
    EXPECT_NE(stop_flag, 0);
    EXPECT_FALSE(Dimmed(pHandle, PANEL_LiveLockA));
    EXPECT_FALSE(Dimmed(pHandle, PANEL_LiveLockB));
}

TEST_F(RunMode, ChangingTheComPortEndsIt) {
    setenv("TAVRIK_COM2", "/nonexistent/tavrik-no-such-tty", 1);
    ActAfterReplies(2, [] { engine::UserSetValue(pHandle, PANEL_DropDCom, 2.0); });
    const double took = RunUntilEnded();
    EXPECT_LT(took, 1.0);
    EXPECT_EQ(com, 2);
    EXPECT_NE(stop_flag, 0);
    EXPECT_FALSE(Dimmed(pHandle, PANEL_LiveLockA));
    EXPECT_FALSE(Dimmed(pHandle, PANEL_LiveLockB));
}

} // namespace
} // namespace live
