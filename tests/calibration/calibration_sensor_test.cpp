// The calibration commands against the sensor simulator on a
// pseudo-terminal: switching calibration mode on and off, taking two points
// with two objects, the fit and its save, the reset of the analog extremes,
// and their time-outs.
#include "program_harness.h"

#include "TavrikScope231TL.h"
#include "panel_ids.h"
#include "popup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

using namespace harness;
using tavrik::test::PayloadWords;
using tavrik::test::SimProcess;

namespace {

class CalibrationWithSensor : public ::testing::Test {
  protected:
    // A sensor with a 75 mm beam, so both calibration objects fit into it.
    void StartSim(std::vector<std::string> args = {"--sensor", "2-750"}) {
        // Noise 0 makes every simulated measurement repeatable, so the measured values that tests
        // read after run mode do not change from run to run.
        args.insert(args.end(), {"--noise", "0"});
        sim = std::make_unique<SimProcess>(args);
        StartWithSensor(*sim);
        ASSERT_NE(ccdsubpixel, 0) << "the sensor was not identified";
        // The step flags and oldMode are cleared so that no point counts as taken before the test
        // starts; later checks compare eMode against oldMode once a run ends.
        flagstep1 = 0;
        flagstep2 = 0;
        oldMode = 0;
        // The popup carries the steps.
        Click(pHandle, PANEL_TOGGBTN_ParaII);
    }
    void TearDown() override {
        Stop();
        sim.reset();
    }

    // Asserts that the engine accepted the click, then delivers the queued user events so the
    // control's callbacks have run before the test reads any globals.
    void Click(int panel, int control) {
        ASSERT_TRUE(engine::UserClick(panel, control)) << "control " << control;
        DeliverUserEvents();
    }
    // Switches calibration mode on. Activation starts run mode and returns
    // when it ends: the stop button is pressed after a few replies.
    void Activate() {
        // The stopper must exist before the click, because the click runs run mode itself and
        // comes back only once the stopper has pressed stop after three replies.
        RunModeStopper stopper(3);
        Click(pHandle, PANEL_ActivateCalibration);
        EXPECT_TRUE(stopper.started());
    }
    // Processes events until the simulator has logged at least count requests with the code, or 3
    // seconds pass; returns whether the count was reached.
    bool WaitForRequests(int code, std::size_t count) {
        return ProcessUntil([&] { return RequestsWithCode(*sim, code).size() >= count; }, 3.0);
    }
    // The first bytes of the last request with the code.
    std::string LastRequest(int code, std::size_t count) {
        // An empty log gives "(none)", so a failing comparison prints something readable instead
        // of indexing an empty list.
        const auto r = RequestsWithCode(*sim, code);
        return r.empty() ? std::string("(none)") : Hex(r.back(), count);
    }
    // Fits the default points (241, 7960) and (662, 21960) with the fit
    // button, as after taking them.
    void FitDefaultPoints() {
        // Sets the points directly, without the steps. The line is slope 14000 / 421 =
        // 33.254156..., offset 7960 - 33.254156 * 241 = -54.2518, so the words are trunc(33.254156
        // * 1024) = 34052 and trunc(30000 - 54.2518) = 29945.
        pixel[0] = 241.0;
        pixel[1] = 662.0;
        umeter[0] = 7960.0;
        umeter[1] = 21960.0;
        flagstep1 = 1;
        flagstep2 = 1;
        // The fit button is undimmed by hand because no step went through the popup to open it,
        // and Click asserts that the click is accepted.
        SetCtrlAttribute(pPopup, POPUP_ButtonDoFit, kAttrDimmed, 0);
        Click(pPopup, POPUP_ButtonDoFit);
    }

    std::unique_ptr<SimProcess> sim;
};

TEST_F(CalibrationWithSensor, ActivationShowsTheSensorsWordsOpensTheStepsAndStartsRunMode) {
    StartSim();
    const unsigned short modeBefore = eMode;
    const unsigned short slopeWord = slope;
    Activate();
    // Sync 00 55, code 0x000C, then payload word 1, which switches calibration on; word 0 switches
    // it off and word 2 saves.
    EXPECT_EQ(LastRequest(12, 6), "00 55 00 0C 00 01");
    EXPECT_STREQ(szStatus, "Calibration activated!");
    // Run mode ran inside the activation and has been stopped.
    EXPECT_GE(RequestsWithCode(*sim, 8).size(), 3u);
    EXPECT_EQ(stop_flag, 1);
    // The reply's words: the sensor's slope word and offset word.
    EXPECT_EQ(slope, slopeWord);
    EXPECT_EQ(intersect, 30000);
    EXPECT_FLOAT_EQ(Num(pPopup, POPUP_NUMSlope), static_cast<float>(slopeWord / 1024.0));
    EXPECT_EQ(Num(pPopup, POPUP_NUMOffset), 0.0);
    // While calibrating, edge mode is forced to 2; the mode before is kept in oldMode so it can be
    // restored at the end of the run.
    EXPECT_EQ(Num(pHandle, PANEL_SELEdgeMode), 2);
    EXPECT_EQ(oldMode, modeBefore);
    EXPECT_FALSE(Dimmed(pPopup, POPUP_CheckStep1));
    EXPECT_FALSE(Dimmed(pPopup, POPUP_CheckStep2));
}

TEST_F(CalibrationWithSensor, TwoObjectsGiveTheLineThatIsWrittenIntoTheSensor) {
    StartSim();
    Activate();

    // Point 1 with the 7.96 mm object: run mode feeds the live read-out.
    ASSERT_TRUE(sim->Ok("object 7960"));
    ASSERT_TRUE(engine::UserSetValue(pPopup, POPUP_NUMSizeObject1, 7960));
    Click(pPopup, POPUP_CheckStep1);
    // Run mode updates Mvalue and the live read-out; the accept button copies Mvalue into
    // pixel[0].
    RunModeFor(3);
    const unsigned short m1 = Mvalue;
    EXPECT_EQ(Num(pPopup, POPUP_NUMLiveObject1), m1);
    Click(pPopup, POPUP_ButtonAcceptObject1);
    EXPECT_EQ(pixel[0], m1);
    // The fit needs both points, so it stays dimmed after the first.
    EXPECT_TRUE(Dimmed(pPopup, POPUP_ButtonDoFit));

    // Point 2 with the 21.96 mm object.
    ASSERT_TRUE(sim->Ok("object 21960"));
    ASSERT_TRUE(engine::UserSetValue(pPopup, POPUP_NUMSizeObject2, 21960));
    Click(pPopup, POPUP_CheckStep2);
    RunModeFor(3);
    const unsigned short m2 = Mvalue;
    // The larger object must give the larger measured value; otherwise the slope word would come
    // out negative and the fit would be refused.
    ASSERT_GT(m2, m1);
    EXPECT_EQ(Num(pPopup, POPUP_NUMLiveObject2), m2);
    Click(pPopup, POPUP_ButtonAcceptObject2);
    EXPECT_EQ(pixel[1], m2);
    ASSERT_FALSE(Dimmed(pPopup, POPUP_ButtonDoFit));

    Click(pPopup, POPUP_ButtonDoFit);
    // Slope is micrometres per unit of measured value; interval is the size the line gives at a
    // measured value of 0.
    const double fittedSlope = (21960.0 - 7960.0) / (m2 - m1);
    EXPECT_NEAR(slopeval, fittedSlope, 1e-9);
    EXPECT_NEAR(interval, 7960.0 - fittedSlope * m1, 1e-6);
    // Both words are truncated toward zero, not rounded, exactly as calwords::ForFit computes
    // them.
    const auto slopeWord = static_cast<unsigned short>(std::trunc(slopeval * 1024));
    const auto offsetWord = static_cast<unsigned short>(std::trunc(30000 + interval));
    EXPECT_EQ(Num(pPopup, POPUP_NUMSlopeWord), slopeWord);
    EXPECT_EQ(Num(pPopup, POPUP_NUMOffsetWord), offsetWord);
    ASSERT_FALSE(Dimmed(pPopup, POPUP_ButtonSaveCalValues));

    Click(pPopup, POPUP_ButtonSaveCalValues);
    EXPECT_STREQ(szStatus, "New Calibration values in activated in RAM!");
    const auto saves = RequestsWithCode(*sim, 12);
    ASSERT_FALSE(saves.empty());
    // The save payload holds 16 words: word 0 is 2 (save), words 1 and 2 are the slope and offset
    // words.
    const auto words = PayloadWords(saves.back());
    ASSERT_EQ(words.size(), 16u);
    EXPECT_EQ(words[0], 2);
    EXPECT_EQ(words[1], slopeWord);
    EXPECT_EQ(words[2], offsetWord);
    // The sensor confirmed the words and keeps them.
    EXPECT_EQ(slope, slopeWord);
    EXPECT_EQ(intersect, offsetWord);
    EXPECT_FLOAT_EQ(Num(pPopup, POPUP_NUMSlope), static_cast<float>(slopeWord / 1024.0));
    EXPECT_FLOAT_EQ(Num(pPopup, POPUP_NUMOffset), static_cast<float>(offsetWord - 30000));
    // The run has ended: steps closed, evaluation mode restored.
    for (int id : {POPUP_ButtonAcceptObject1, POPUP_ButtonAcceptObject2, POPUP_CheckStep1,
                   POPUP_CheckStep2, POPUP_ButtonDoFit, POPUP_ButtonSaveCalValues})
        EXPECT_TRUE(Dimmed(pPopup, id)) << "control " << id;
    EXPECT_EQ(flagstep1, 0);
    EXPECT_EQ(flagstep2, 0);
    EXPECT_EQ(eMode, oldMode);
    EXPECT_EQ(Num(pHandle, PANEL_SELEdgeMode), eMode);
    // Reading back from the sensor must return the saved slope word, which shows the sensor kept
    // it.
    Click(pHandle, PANEL_BTNGet);
    EXPECT_EQ(slope, slopeWord);
}

TEST_F(CalibrationWithSensor, SaveOfTheWorkedExampleSendsItsWordsAndShowsTheEcho) {
    struct Case {
        const char* sensor;
        const char* request;
        unsigned short slopeWord;
    };
    // The payload is big-endian: 85 04 is 34052 and 74 F9 is 29945. Type 104 uses multiplier 512,
    // so trunc(33.254156 * 512) gives 17026, that is 42 82.
    const Case cases[] = {
        {"2-750", "00 55 00 0C 00 02 85 04 74 F9", 34052},
        {"104", "00 55 00 0C 00 02 42 82 74 F9", 17026},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sensor);
        StartSim({"--sensor", c.sensor});
        FitDefaultPoints();
        EXPECT_EQ(Num(pPopup, POPUP_NUMSlopeWord), c.slopeWord);
        EXPECT_EQ(Num(pPopup, POPUP_NUMOffsetWord), 29945);
        // With 34052 / 1024 = 33.25390625 and offset -55, point 241 gives 7959.19140625, which is
        // 0.80859375 short of 7960.
        EXPECT_DOUBLE_EQ(Num(pPopup, POPUP_NUMFitError1), -0.80859375);
        EXPECT_DOUBLE_EQ(Num(pPopup, POPUP_NUMFitError2), -0.9140625);
        const auto before = RequestsWithCode(*sim, 12);
        Click(pPopup, POPUP_ButtonSaveCalValues);
        EXPECT_EQ(LastRequest(12, 10), c.request);
        // Words 3 to 15 go as pp held them.
        const auto sent = RequestsWithCode(*sim, 12);
        ASSERT_EQ(sent.size(), before.size() + 1);
        EXPECT_STREQ(szStatus, "New Calibration values in activated in RAM!");
        EXPECT_EQ(slope, c.slopeWord);
        // 34052 / 1024 and 17026 / 512 are both 33.25390625, so both types show the same slope;
        // -55 is 29945 - 30000.
        EXPECT_EQ(Num(pPopup, POPUP_NUMSlope), 33.25390625);
        EXPECT_EQ(Num(pPopup, POPUP_NUMOffset), -55.0);
        // Each case starts its own program and simulator, so the previous ones are stopped first.
        Stop();
        sim.reset();
    }
}

TEST_F(CalibrationWithSensor, ActivationOnCcdType104ShowsTheSlopeWordOver512) {
    StartSim({"--sensor", "104"});
    ASSERT_EQ(ccdtype, 104);
    Activate();
    EXPECT_STREQ(szStatus, "Calibration activated!");
    // For type 104 the displayed slope divides the slope word by 512 instead of 1024.
    EXPECT_FLOAT_EQ(Num(pPopup, POPUP_NUMSlope), static_cast<float>(slope / 512.0));
}

TEST_F(CalibrationWithSensor, ActivationDuringRunModeLeavesItRunning) {
    StartSim();
    // Run mode runs; calibration mode is switched on inside it; run mode goes
    // on showing measurements, never the answer to the switch.
    int replies = 0;
    int repliesAfter = 0;
    bool counted = false;
    bool activated = false;
    bool stopped = false;
    bool showedTheAnswer = false;
    // The hook runs every event turn. The counted flag lets one refresh, seen while graphrefresh
    // stays 1, count as a single reply.
    TurnHook hook([&] {
        // Once stop is set, nothing more is counted or clicked.
        if (stop_flag != 0) return;
        if (graphrefresh == 1) {
            if (!counted) {
                ++replies;
                if (std::string(szStatus) == "Calibration activated!") ++repliesAfter;
            }
            counted = true;
        } else {
            counted = false;
        }
        // A zero set-point or tolerance while the activation status is shown means the answer to
        // the switch was shown as a measurement.
        if (std::string(szStatus) == "Calibration activated!" && (tVal == 0 || tTolUP == 0))
            showedTheAnswer = true;
        if (!activated && replies >= 2)
            activated = engine::UserClick(pHandle, PANEL_ActivateCalibration);
        if (!stopped && repliesAfter >= 3) {
            stopped = true;
            // If the press is not accepted, stop_flag is set directly so run mode still ends and
            // the test cannot hang.
            if (!engine::UserMousePress(pHandle, PANEL_BTNStop)) stop_flag = 1;
        }
    });
    Click(pHandle, PANEL_BTNRun);
    ASSERT_TRUE(activated);
    EXPECT_STREQ(szStatus, "Calibration activated!");
    EXPECT_GE(repliesAfter, 3);
    EXPECT_FALSE(showedTheAnswer);
    EXPECT_FALSE(Dimmed(pPopup, POPUP_CheckStep1));
    EXPECT_EQ(Num(pHandle, PANEL_SELEdgeMode), 2);
}

// Run mode keeps one request outstanding; a save given while its reply is
// still on the line must take the sensor's answer to the save, not that
// reply, and run mode must not show the save's answer as a measurement.
TEST_F(CalibrationWithSensor, SaveDuringRunModeTakesTheSensorsAnswerNotTheLiveReply) {
    // The latency keeps a run-mode reply on the line, and the fault delays the sensor's answer to
    // code 12, so the two can overlap.
    StartSim({"--sensor", "2-750", "--latency-ms", kSlowSensorLatencyMs, "--fault",
              std::string(kCommandReplyDelay) + "@12"});
    FitDefaultPoints();
    ASSERT_FALSE(Dimmed(pPopup, POPUP_ButtonSaveCalValues));
    // The sensor's set-point and tolerances, which every run-mode reply
    // carries; the answer to a save carries zeros there.
    const unsigned short setPoint = tVal;
    const unsigned short tolUp = tTolUP;
    const unsigned short tolLo = tTolLO;
    // A non-zero set-point is needed to tell the zeros of a save's answer apart from a run-mode
    // reply.
    ASSERT_NE(setPoint, 0);
    bool showedAnotherSetPoint = false;
    TurnHook watch([&] {
        if (stop_flag == 0 && (tVal != setPoint || tTolUP != tolUp || tTolLO != tolLo))
            showedAnotherSetPoint = true;
    });
    ActDuringRunModeRequest save(
        *sim, 2, [] { return engine::UserClick(pPopup, POPUP_ButtonSaveCalValues); }, 4);
    RunModeUntilEnded();
    ASSERT_TRUE(save.acted());

    EXPECT_STREQ(szStatus, "New Calibration values in activated in RAM!");
    // The words the sensor echoed are the words sent.
    EXPECT_EQ(slope, 34052);
    EXPECT_EQ(intersect, 29945);
    EXPECT_EQ(Num(pPopup, POPUP_NUMSlope), 33.25390625);
    EXPECT_EQ(Num(pPopup, POPUP_NUMOffset), -55.0);
    EXPECT_FALSE(showedAnotherSetPoint);
    // The save went out between two run-mode requests, and run mode went on.
    const auto requests = sim->Requests();
    // The code's low byte is the fourth byte, after 00 55 00; this finds the first save request.
    const auto save12 = std::find_if(requests.begin(), requests.end(),
                                     [](const auto& r) { return r.size() >= 4 && r[3] == 12; });
    ASSERT_NE(save12, requests.end());
    ASSERT_NE(save12, requests.begin());
    // The request just before the save must be a run-mode request, and at least two more follow
    // it.
    EXPECT_EQ(Hex(*(save12 - 1), 4), "00 55 00 08");
    EXPECT_GE(std::count_if(save12, requests.end(),
                            [](const auto& r) { return r.size() >= 4 && r[3] == 8; }),
              2);
}

TEST_F(CalibrationWithSensor, SaveDuringRunModeWithoutAnswerTimesOutInsteadOfTakingTheLiveReply) {
    // noreply@12 means the sensor never answers the save, so the program must wait for its own
    // time-out.
    StartSim({"--sensor", "2-750", "--latency-ms", kSlowSensorLatencyMs, "--fault", "noreply@12"});
    FitDefaultPoints();
    double sentAt = 0;
    ActDuringRunModeRequest save(
        *sim, 2,
        [&] {
            sentAt = Timer();
            return engine::UserClick(pPopup, POPUP_ButtonSaveCalValues);
        },
        4);
    RunModeUntilEnded();
    ASSERT_TRUE(save.acted());
    // At least 1.5 s must pass: the program waited out the time-out and did not take an earlier
    // live reply as the answer.
    EXPECT_GE(Timer() - sentAt, 1.5);
    EXPECT_STREQ(szStatus, "Timeout-RS-232...");
    // The unconfirmed words sent, not the live reply's edges.
    EXPECT_EQ(slope, 34052);
    EXPECT_EQ(intersect, 29945);
    // Both flags stay 1, so the taken points remain available for another save.
    EXPECT_EQ(flagstep1, 1);
    EXPECT_EQ(flagstep2, 1);
}

TEST_F(CalibrationWithSensor, SwitchingOffEndsRunModeAndHidesThePopup) {
    StartSim();
    Activate();
    ASSERT_EQ(Num(pHandle, PANEL_SELEdgeMode), 2);
    // Switched off while run mode runs (started with the run button).
    bool pressed = false;
    // Discard is clicked once, on a turn where run mode is showing a reply.
    TurnHook discard([&] {
        if (!pressed && stop_flag == 0 && graphrefresh == 1)
            pressed = engine::UserClick(pHandle, PANEL_DiscardCalibration);
    });
    // Exactly one more code-12 request must follow: the switch-off, with word 0.
    const std::size_t discardsBefore = RequestsWithCode(*sim, 12).size();
    Click(pHandle, PANEL_BTNRun);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(stop_flag, 1); // run mode has ended
    ASSERT_EQ(RequestsWithCode(*sim, 12).size(), discardsBefore + 1);
    EXPECT_EQ(LastRequest(12, 6), "00 55 00 0C 00 00");
    EXPECT_STREQ(szStatus, "Calibration stopped successfully!");
    EXPECT_EQ(eMode, oldMode);
    EXPECT_EQ(Num(pHandle, PANEL_SELEdgeMode), eMode);
    EXPECT_FALSE(engine::FindPanel(pPopup)->visible);
    EXPECT_EQ(Num(pHandle, PANEL_TOGGBTN_ParaII), 0);
    for (int id : {POPUP_ButtonAcceptObject1, POPUP_ButtonAcceptObject2, POPUP_CheckStep1,
                   POPUP_CheckStep2, POPUP_ButtonDoFit, POPUP_ButtonSaveCalValues})
        EXPECT_TRUE(Dimmed(pPopup, id)) << "control " << id;
    EXPECT_EQ(flagstep1, 0);
    EXPECT_EQ(flagstep2, 0);
}

TEST_F(CalibrationWithSensor, ResetSendsThePacketAsItStandsAndReportsTheReply) {
    StartSim();
    // A distinct value in each of the 16 words shows that the reset request sends pp unchanged,
    // each word big-endian after 00 55 00 0B.
    for (int i = 0; i < 16; ++i)
        pp[i] = static_cast<unsigned short>(0x0100 + i);
    Click(pHandle, PANEL_ButtonReset);
    EXPECT_STREQ(szStatus, "Reset of analog-output Max/Min OK!");
    EXPECT_EQ(Status(), "Reset of analog-output Max/Min OK!");
    const auto resets = RequestsWithCode(*sim, 11);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(Hex(resets[0]), "00 55 00 0B 01 00 01 01 01 02 01 03 01 04 01 05 01 06 01 07 01 08 "
                              "01 09 01 0A 01 0B 01 0C 01 0D 01 0E 01 0F");
}

TEST_F(CalibrationWithSensor, ResetAndActivationWithoutReplyTimeOut) {
    // Neither the reset (code 11) nor the calibration switch (code 12) gets an answer.
    StartSim({"--sensor", "2-750", "--fault", "noreply@11", "--fault", "noreply@12"});
    const double start = Timer();
    Click(pHandle, PANEL_ButtonReset);
    EXPECT_GE(Timer() - start, 1.5);
    EXPECT_STREQ(szStatus, "Timeout-RS-232...");
    EXPECT_EQ(Status(), "Timeout-RS-232...");

    // A timed-out activation must leave the displayed edge mode, the dimmed steps, and run mode
    // all untouched.
    const unsigned short modeShown = static_cast<unsigned short>(Num(pHandle, PANEL_SELEdgeMode));
    Click(pHandle, PANEL_ActivateCalibration);
    EXPECT_EQ(Status(), "Timeout-RS-232...");
    EXPECT_EQ(Num(pHandle, PANEL_SELEdgeMode), modeShown);
    EXPECT_TRUE(Dimmed(pPopup, POPUP_CheckStep1));
    EXPECT_TRUE(Dimmed(pPopup, POPUP_CheckStep2));
    EXPECT_TRUE(RequestsWithCode(*sim, 8).empty()); // no run mode
}

TEST_F(CalibrationWithSensor, SwitchingOffWithoutReplyStillEndsRunModeAndHidesThePopup) {
    StartSim({"--sensor", "2-750", "--fault", "noreply@12"});
    bool pressed = false;
    TurnHook discard([&] {
        if (!pressed && stop_flag == 0 && graphrefresh == 1)
            pressed = engine::UserClick(pHandle, PANEL_DiscardCalibration);
    });
    Click(pHandle, PANEL_BTNRun);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(stop_flag, 1);
    EXPECT_STREQ(szStatus, "Timeout-RS-232...");
    // Even with no answer to the switch-off, the popup is hidden and its toggle is cleared.
    EXPECT_FALSE(engine::FindPanel(pPopup)->visible);
    EXPECT_EQ(Num(pHandle, PANEL_TOGGBTN_ParaII), 0);
    EXPECT_TRUE(Dimmed(pPopup, POPUP_CheckStep1));
}

TEST_F(CalibrationWithSensor, SaveWithoutReplyKeepsTheUnconfirmedWordsAndTheSteps) {
    StartSim({"--sensor", "2-750", "--fault", "noreply@12"});
    FitDefaultPoints();
    Click(pPopup, POPUP_ButtonSaveCalValues);
    EXPECT_STREQ(szStatus, "Timeout-RS-232...");
    EXPECT_EQ(LastRequest(12, 10), "00 55 00 0C 00 02 85 04 74 F9");
    // The save button dims again after the time-out, but the points and the popup remain, so the
    // save can be tried again.
    EXPECT_TRUE(Dimmed(pPopup, POPUP_ButtonSaveCalValues));
    EXPECT_EQ(slope, 34052);
    EXPECT_EQ(intersect, 29945);
    EXPECT_EQ(flagstep1, 1);
    EXPECT_EQ(flagstep2, 1);
    EXPECT_TRUE(engine::FindPanel(pPopup)->visible);
}

TEST_F(CalibrationWithSensor, RefusedFitsSendNothing) {
    StartSim();
    struct Case {
        double x0, y0, x1, y1;
        const char* status;
    };
    const Case cases[] = {
        {500, 7960, 500, 21960, "Fit refused: both points have the same measured value!"},
        {100, 10000, 200, 20000, "Fit refused: slope word 102400 not in 0..65535!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        pixel[0] = c.x0;
        umeter[0] = c.y0;
        pixel[1] = c.x1;
        umeter[1] = c.y1;
        SetCtrlAttribute(pPopup, POPUP_ButtonDoFit, kAttrDimmed, 0);
        Click(pPopup, POPUP_ButtonDoFit);
        EXPECT_STREQ(szStatus, c.status);
        EXPECT_TRUE(Dimmed(pPopup, POPUP_ButtonSaveCalValues));
        // Asked for anyway: the save refuses without a request.
        SetCtrlAttribute(pPopup, POPUP_ButtonSaveCalValues, kAttrDimmed, 0);
        Click(pPopup, POPUP_ButtonSaveCalValues);
        EXPECT_STREQ(szStatus, c.status);
        EXPECT_TRUE(Dimmed(pPopup, POPUP_ButtonSaveCalValues));
    }
    // Events are processed for a short while so that any late request would reach the simulator's
    // log before the check.
    ProcessUntil([] { return false; }, 0.1);
    EXPECT_TRUE(RequestsWithCode(*sim, 12).empty());
}

} // namespace
