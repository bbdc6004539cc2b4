// The calibration steps on the second panel and the tolerance read-outs, on
// the real panels without a sensor: the measured value is set as run mode
// would set it.
#include "program_harness.h"

#include "TavrikScope231TL.h"
#include "panel_ids.h"
#include "popup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace harness;

namespace {

// There is no sensor here, so calibration mode cannot open the step boxes; SetUp undims them by
// hand. ccdtype 0 selects the multiplier 1024.
class CalibrationSteps : public ::testing::Test {
  protected:
    void SetUp() override {
        StartWithoutSensor();
        // The popup is shown and calibration mode has opened the step boxes.
        ASSERT_TRUE(engine::UserClick(pHandle, PANEL_TOGGBTN_ParaII));
        DeliverUserEvents();
        SetCtrlAttribute(pPopup, POPUP_CheckStep1, kAttrDimmed, 0);
        SetCtrlAttribute(pPopup, POPUP_CheckStep2, kAttrDimmed, 0);
        flagstep1 = 0;
        flagstep2 = 0;
        ccdtype = 0;
    }
    void TearDown() override { Stop(); }

    void Click(int panel, int control) {
        ASSERT_TRUE(engine::UserClick(panel, control)) << "control " << control;
        DeliverUserEvents();
    }
    // The order matters: the size is entered before the step is checked, and Mvalue is set after
    // checking but before accept, because accept copies Mvalue into the point.
    void TakePoint(int step, unsigned short measured, unsigned short sizeUm) {
        const bool first = step == 1;
        ASSERT_TRUE(engine::UserSetValue(
            pPopup, first ? POPUP_NUMSizeObject1 : POPUP_NUMSizeObject2, sizeUm));
        Click(pPopup, first ? POPUP_CheckStep1 : POPUP_CheckStep2);
        Mvalue = measured;
        Click(pPopup, first ? POPUP_ButtonAcceptObject1 : POPUP_ButtonAcceptObject2);
    }
};

TEST_F(CalibrationSteps, AtMostOneStepIsChosenAndOnlyItsAcceptButtonWorks) {
    // Checking a step undims only that step's accept button.
    Click(pPopup, POPUP_CheckStep2);
    EXPECT_FALSE(Dimmed(pPopup, POPUP_ButtonAcceptObject2));
    EXPECT_TRUE(Dimmed(pPopup, POPUP_ButtonAcceptObject1));

    // Checking step 1 unchecks step 2, so at most one step is ever chosen.
    Click(pPopup, POPUP_CheckStep1);
    EXPECT_EQ(Num(pPopup, POPUP_CheckStep1), 1);
    EXPECT_EQ(Num(pPopup, POPUP_CheckStep2), 0);
    EXPECT_FALSE(Dimmed(pPopup, POPUP_ButtonAcceptObject1));
    EXPECT_TRUE(Dimmed(pPopup, POPUP_ButtonAcceptObject2));

    // Unchecking the only chosen step dims both accept buttons.
    Click(pPopup, POPUP_CheckStep1); // unchecked: no step
    EXPECT_TRUE(Dimmed(pPopup, POPUP_ButtonAcceptObject1));
    EXPECT_TRUE(Dimmed(pPopup, POPUP_ButtonAcceptObject2));
}

TEST_F(CalibrationSteps, TwoPointsGiveTheFitWithTheWordsASaveWouldWrite) {
    TakePoint(1, 241, 7960);
    EXPECT_EQ(pixel[0], 241.0);
    EXPECT_EQ(umeter[0], 7960.0);
    EXPECT_EQ(flagstep1, 1);
    // A point is taken once per run.
    EXPECT_TRUE(Dimmed(pPopup, POPUP_CheckStep1));
    EXPECT_TRUE(Dimmed(pPopup, POPUP_ButtonAcceptObject1));
    EXPECT_EQ(Num(pPopup, POPUP_CheckStep1), 0);
    EXPECT_TRUE(Dimmed(pPopup, POPUP_ButtonDoFit));

    TakePoint(2, 662, 21960);
    EXPECT_EQ(pixel[1], 662.0);
    EXPECT_EQ(umeter[1], 21960.0);
    ASSERT_FALSE(Dimmed(pPopup, POPUP_ButtonDoFit));

    Click(pPopup, POPUP_ButtonDoFit);
    // 14000 / 421 = 33.2541567695962; 7960 - 33.2541567695962 * 241 = -54.2518.
    EXPECT_DOUBLE_EQ(Num(pPopup, POPUP_NUMFitSlope), 33.2541567695962);
    EXPECT_DOUBLE_EQ(Num(pPopup, POPUP_NUMFitOffset), -54.25178147268409);
    EXPECT_EQ(Num(pPopup, POPUP_NUMSlopeWord), 34052);
    EXPECT_EQ(Num(pPopup, POPUP_NUMOffsetWord), 29945);
    EXPECT_DOUBLE_EQ(Num(pPopup, POPUP_NUMFitError1), -0.80859375);
    EXPECT_DOUBLE_EQ(Num(pPopup, POPUP_NUMFitError2), -0.9140625);
    EXPECT_FALSE(Dimmed(pPopup, POPUP_ButtonSaveCalValues));
    // The fit dims itself once it is done; only the save is left open.
    EXPECT_TRUE(Dimmed(pPopup, POPUP_ButtonDoFit));
}

TEST_F(CalibrationSteps, FitsTheWordsCannotCarryAreShownButNotOfferedForSaving) {
    struct Case {
        const char* name;
        unsigned short m1, size1, m2, size2;
        const char* status;
    };
    const Case cases[] = {
        {"equal measured values", 500, 7960, 500, 21960,
         "Fit refused: both points have the same measured value!"},
        // 100 micrometres per unit: slope word 102400.
        {"slope word above 65535", 100, 10000, 200, 20000,
         "Fit refused: slope word 102400 not in 0..65535!"},
        // The line falls: negative slope word.
        {"falling line", 200, 20000, 400, 10000, "Fit refused: slope word -51200 not in 0..65535!"},
        // Offset 40000 micrometres: offset word 70000.
        {"offset word above 65535", 100, 40100, 200, 40200,
         "Fit refused: offset word 70000 not in 0..65535!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case resets the flags and the dimming, so points from the previous case cannot
        // carry over.
        flagstep1 = 0;
        flagstep2 = 0;
        for (int id : {POPUP_CheckStep1, POPUP_CheckStep2})
            SetCtrlAttribute(pPopup, id, kAttrDimmed, 0);
        SetCtrlAttribute(pPopup, POPUP_ButtonSaveCalValues, kAttrDimmed, 1);
        TakePoint(1, c.m1, c.size1);
        TakePoint(2, c.m2, c.size2);
        Click(pPopup, POPUP_ButtonDoFit);
        EXPECT_EQ(Status(), c.status);
        EXPECT_TRUE(Dimmed(pPopup, POPUP_ButtonSaveCalValues));
        EXPECT_TRUE(Dimmed(pPopup, POPUP_NUMSlopeWord));
        EXPECT_TRUE(Dimmed(pPopup, POPUP_NUMFitError1));
        // A save asked for anyway sends nothing and says why.
        const unsigned short slopeBefore = slope;
        const unsigned short interceptBefore = intersect;
        // The callback is called directly with EVENT_COMMIT, bypassing the dimmed button, to show
        // that the save itself refuses.
        CC_ButtonSaveCalValues(pPopup, POPUP_ButtonSaveCalValues, EVENT_COMMIT, nullptr, 0, 0);
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(slope, slopeBefore);
        EXPECT_EQ(intersect, interceptBefore);
    }
}

// The read-out is tolerance * slope word / (1000 * 1024) mm; for example, 10 * 34052 / 1024000 =
// 0.3325390625.
TEST_F(CalibrationSteps, ToleranceReadOutsUseTheSlopeWordInMillimetres) {
    struct Case {
        unsigned short slopeWord;
        int edit, readOut;
        unsigned short tolerance;
        double mm;
    };
    const Case cases[] = {
        {34052, PANEL_NEDITToleranceUP, PANEL_NUMToleranceUPmm, 10, 0.3325390625},
        {34052, PANEL_NEDITToleranceLO, PANEL_NUMToleranceLOmm, 10, 0.3325390625},
        {1024, PANEL_NEDITToleranceUP, PANEL_NUMToleranceUPmm, 80, 0.08},
        {0, PANEL_NEDITToleranceLO, PANEL_NUMToleranceLOmm, 500, 0.0},
    };
    // Hardware mode 0 takes tolerances.
    ASSERT_TRUE(engine::UserSetValue(pHandle, PANEL_DROPHardwareMode, 0));
    DeliverUserEvents();
    const unsigned short upBefore = tTolUP;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slopeWord << " x " << c.tolerance);
        slope = c.slopeWord;
        // Type 104 is set to show that the divisor does not follow the halved multiplier of that
        // type.
        ccdtype = 104; // the divisor stays 1000 x 1024 for every type
        ASSERT_TRUE(engine::UserSetValue(pHandle, c.edit, c.tolerance));
        DeliverUserEvents();
        EXPECT_DOUBLE_EQ(Num(pHandle, c.readOut), c.mm);
    }
    // Editing a tolerance updates only its read-out, not tTolUP.
    EXPECT_EQ(tTolUP, upBefore); // taken with the next panel read
}

} // namespace
