// Main panel commands against the sensor simulator on a pseudo-terminal:
// teach-in, sending the panel's set to RAM and EEPROM, and changing the COM
// port.
#include "program_harness.h"

#include "TavrikScope231TL.h"
#include "panel_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace harness;
using tavrik::test::PayloadWords;
using tavrik::test::SimProcess;

namespace {

class SensorCommands : public ::testing::Test {
  protected:
    void StartSim(std::vector<std::string> args = {}) {
        args.push_back("--noise");
        args.push_back("0");
        sim = std::make_unique<SimProcess>(args);
        StartWithSensor(*sim);
        ASSERT_NE(ccdsubpixel, 0) << "the sensor was not identified";
    }
    void TearDown() override {
        Stop();
        sim.reset();
    }

    // Waits until the simulator has logged `count` requests with the code.
    bool WaitForRequests(int code, std::size_t count) {
        return ProcessUntil([&] { return RequestsWithCode(*sim, code).size() >= count; }, 3.0);
    }

    // The sixteen parameter variables in packet order.
    static std::vector<unsigned short> Variables() {
        return {power, rs232Mode, vThd,   anaMode,   polarity, eMode,     eBeg,    eEnd,
                tVal,  tTolUP,    opMode, eHardware, slope,    intersect, average, tTolLO};
    }

    std::unique_ptr<SimProcess> sim;
};

TEST_F(SensorCommands, TeachShowsItsTextThenFetchesTheTaughtSetPoint) {
    StartSim();
    // The sensor teaches the value it measures now; with the object at rest
    // that is the measured value run mode shows.
    RunModeFor(2);
    const unsigned short measured = Mvalue;
    ASSERT_NE(tVal, measured);

    StatusTrace trace;
    ASSERT_TRUE(engine::UserClick(pHandle, PANEL_ButtonTeach));
    DeliverUserEvents();

    const std::vector<std::string> expected = {"New setpoint value teached!",
                                               "Waiting for parameter-frame ...",
                                               "Parameter-frame received! - Line Ok!"};
    const auto& texts = trace.texts();
    ASSERT_GE(texts.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<std::string>(texts.end() - 3, texts.end()), expected);
    EXPECT_EQ(tVal, measured);
    EXPECT_EQ(Num(pHandle, PANEL_NUMSetPoint), measured);

    // The teach-in carries pp unchanged; the fetch follows it.
    const auto requests = sim->Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(Hex(requests[requests.size() - 2], 4), "00 55 00 06");
    EXPECT_EQ(Hex(requests.back(), 4), "00 55 00 02");
}

TEST_F(SensorCommands, TeachWithoutReplyEndsSilentlyAfterOneAndAHalfSeconds) {
    StartSim({"--fault", "noreply@6"});
    const std::size_t fetchesBefore = RequestsWithCode(*sim, 2).size();
    const double start = Timer();
    ASSERT_TRUE(engine::UserClick(pHandle, PANEL_ButtonTeach));
    DeliverUserEvents();
    const double took = Timer() - start;
    EXPECT_GE(took, 1.5);
    EXPECT_LT(took, 2.5);
    EXPECT_EQ(Status(), "New setpoint value teached!");
    EXPECT_EQ(RequestsWithCode(*sim, 6).size(), 1u);
    EXPECT_EQ(RequestsWithCode(*sim, 2).size(), fetchesBefore);
}

// Run mode keeps one request outstanding; a get given while its reply is
// still on the line must fill the parameter variables with the sensor's RAM
// set, not with the live results, and run mode must not show the set as a
// measurement.
TEST_F(SensorCommands, GetDuringRunModeFillsTheVariablesWithTheSensorsSetNotTheLiveReply) {
    StartSim({"--latency-ms", kSlowSensorLatencyMs});
    ASSERT_TRUE(sim->Ok(std::string("fault ") + kCommandReplyDelay + "@2"));
    // The sensor's RAM set, as the start-up fetched it; power is one the get
    // has to bring back.
    const std::vector<unsigned short> ramSet = Variables();
    ASSERT_EQ(ramSet[0], 500);
    power = 1;
    const std::size_t fetchesBefore = RequestsWithCode(*sim, 2).size();
    const unsigned short setPoint = tVal;
    bool showedAnotherSetPoint = false;
    TurnHook watch([&] {
        if (stop_flag == 0 && tVal != setPoint) showedAnotherSetPoint = true;
    });
    ActDuringRunModeRequest get(
        *sim, 2, [] { return engine::UserClick(pHandle, PANEL_BTNGet); }, 4);
    RunModeUntilEnded();
    ASSERT_TRUE(get.acted());

    ASSERT_EQ(RequestsWithCode(*sim, 2).size(), fetchesBefore + 1);
    EXPECT_STREQ(szStatus, "Parameter-frame received! - Line Ok!");
    const std::vector<unsigned short> fetched = Variables();
    for (std::size_t i = 0; i < ramSet.size(); ++i)
        EXPECT_EQ(fetched[i], ramSet[i]) << "word " << i;
    EXPECT_EQ(Num(pHandle, PANEL_NUMPower), 500);
    EXPECT_FALSE(showedAnotherSetPoint);
}

TEST_F(SensorCommands, SendWritesThePanelSetToRamOrEeprom) {
    StartSim();
    struct Case {
        int radio;
        int code;
        const char* header;
    };
    const Case cases[] = {{PANEL_RBTRam, 1, "00 55 00 01"}, {PANEL_RBTEeprom, 3, "00 55 00 03"}};
    unsigned short shownPower = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        if (Num(pHandle, c.radio) != 1) {
            ASSERT_TRUE(engine::UserClick(pHandle, c.radio));
            DeliverUserEvents();
        }
        // What the panel shows goes out, not what the variables held.
        ASSERT_TRUE(engine::UserSetValue(pHandle, PANEL_NUMPower, shownPower));
        ASSERT_TRUE(engine::UserSetValue(pHandle, PANEL_NUMVideoThreshold, 300));
        DeliverUserEvents();
        ASSERT_NE(power, shownPower);

        // A key press commits without the mouse: the send ignores it.
        ASSERT_TRUE(engine::UserKeyActivate(pHandle, PANEL_BTNSend));
        DeliverUserEvents();
        ASSERT_TRUE(engine::UserMousePress(pHandle, PANEL_BTNSend));
        DeliverUserEvents();
        EXPECT_EQ(Status(), "Line Ok!");
        ASSERT_TRUE(WaitForRequests(c.code, 1));
        const auto sent = RequestsWithCode(*sim, c.code);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(Hex(sent[0], 4), c.header);
        const auto words = PayloadWords(sent[0]);
        ASSERT_EQ(words.size(), 16u);
        EXPECT_EQ(words[0], shownPower);
        EXPECT_EQ(words[2], 300);
        const unsigned short vars[16] = {power, rs232Mode, vThd,    anaMode, polarity, eMode,
                                         eBeg,  eEnd,      tVal,    tTolUP,  opMode,   eHardware,
                                         slope, intersect, average, tTolLO};
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(words[i], vars[i]) << "word " << i;
        shownPower += 100;
    }

    // The sensor took the set: a fetch from EEPROM gives it back.
    ASSERT_TRUE(engine::UserSetValue(pHandle, PANEL_NUMPower, 999));
    DeliverUserEvents();
    ASSERT_TRUE(engine::UserClick(pHandle, PANEL_BTNGet));
    DeliverUserEvents();
    EXPECT_EQ(Num(pHandle, PANEL_NUMPower), 700);
}

TEST_F(SensorCommands, ComChoiceRunsThePortSetUpOncePerEvent) {
    StartSim();
    sim->ExportAsCom(2);
    const std::string identified = Status();
    const std::size_t checksBefore = RequestsWithCode(*sim, 5).size();
    const std::size_t queriesBefore = RequestsWithCode(*sim, 10).size();
    StatusTrace trace;
    // Picking an item raises a value change and a commit: two set-ups, one
    // after the other.
    ASSERT_TRUE(engine::UserSetValue(pHandle, PANEL_DropDCom, 2));
    DeliverUserEvents();
    EXPECT_EQ(com, 2);
    EXPECT_EQ(std::count(trace.texts().begin(), trace.texts().end(), "Init COM-Port ..."), 2);
    EXPECT_EQ(RequestsWithCode(*sim, 5).size(), checksBefore + 2);
    EXPECT_EQ(RequestsWithCode(*sim, 10).size(), queriesBefore + 2);
    // Both found the sensor; neither reports a time-out.
    EXPECT_EQ(std::count(trace.texts().begin(), trace.texts().end(), "Timeout-RS-232..."), 0);
    EXPECT_EQ(Status(), identified);
}

TEST_F(SensorCommands, ComChoiceDuringRunModeEndsItAndOpensTheNewPort) {
    StartSim();
    sim->ExportAsCom(3);
    bool picked = false;
    TurnHook pick([&] {
        if (!picked && stop_flag == 0 && graphrefresh == 1)
            picked = engine::UserSetValue(pHandle, PANEL_DropDCom, 3);
    });
    ASSERT_TRUE(engine::UserClick(pHandle, PANEL_BTNRun));
    // The run button's callback returns when run mode has ended.
    ASSERT_TRUE(ProcessUntil([&] { return picked && stop_flag != 0 && com == 3; }, 5.0));
    const std::size_t runs = RequestsWithCode(*sim, 8).size();
    ProcessUntil([] { return false; }, 0.2);
    EXPECT_EQ(RequestsWithCode(*sim, 8).size(), runs); // no run request any more
    EXPECT_NE(ccdsubpixel, 0);
}

} // namespace
