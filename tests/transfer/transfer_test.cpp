// Panel value transfer: the range repair table, the fixed-point calibration
// words, and the round trip of the parameter set through the real panels of
// the resource file.
#include "TavrikScope231TL.h"
#include "engine_model.h"
#include "gui.h"
#include "model_probe.h"
#include "panel_ids.h"
#include "transfer.h"
// The program's global `sync` collides with POSIX sync(), which the test
// framework's headers declare; these tests do not use it.
#define sync tavrik_sync_unused
#include "globals.h"
#undef sync

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Pure arithmetic.

struct RepairCase {
    const char* what;
    // Pointer to member, so one table can drive every field through p.*field.
    unsigned short ParameterSet::*field;
    unsigned short in;
    unsigned short out;
};

// Every field set here lies inside the range that RepairParameters checks at full scale 8192 and
// 2048 sub-pixels. A single changed field is then the only one the repair may move.
ParameterSet InRangeSet() {
    ParameterSet p;
    p.power = 500;
    p.vThd = 512;
    p.polarity = 1;
    p.eMode = 1;
    p.eBeg = 1;
    p.eEnd = 1024;
    p.tVal = 512;
    p.tTolUP = 100;
    p.tTolLO = 100;
    p.eHardware = 1;
    p.slope = 1024;
    p.intersect = 30000;
    return p;
}

// Each case starts from the in-range set, changes one field and repairs with a full scale of 8192
// and a line of 2048 sub-pixels. Not every repair is a clamp to the nearest bound: rs232Mode 2 and
// anaMode 8 become 0, eBeg 2049 goes to 1, and eMode 5 becomes 4.
TEST(RangeRepair, EachTestReplacesOnlyOutOfRangeValues) {
    const RepairCase cases[] = {
        {"power over 1000", &ParameterSet::power, 1001, 500},
        {"power 1000 stays", &ParameterSet::power, 1000, 1000},
        {"rs232Mode over 1", &ParameterSet::rs232Mode, 2, 0},
        {"vThd over 950", &ParameterSet::vThd, 951, 950},
        {"vThd 2000", &ParameterSet::vThd, 2000, 950},
        {"vThd under 50", &ParameterSet::vThd, 49, 50},
        {"vThd 10", &ParameterSet::vThd, 10, 50},
        {"vThd 50 stays", &ParameterSet::vThd, 50, 50},
        {"anaMode over 7", &ParameterSet::anaMode, 8, 0},
        {"anaMode 7 stays", &ParameterSet::anaMode, 7, 7},
        {"polarity over 1", &ParameterSet::polarity, 2, 1},
        {"eMode 3 stays", &ParameterSet::eMode, 3, 3},
        {"eMode 4 stays", &ParameterSet::eMode, 4, 4},
        {"eMode 5 becomes 4", &ParameterSet::eMode, 5, 4},
        {"eMode 65535 becomes 4", &ParameterSet::eMode, 65535, 4},
        {"tTolUP over full scale", &ParameterSet::tTolUP, 8193, 8192},
        {"tTolLO over full scale", &ParameterSet::tTolLO, 9000, 8192},
        {"tTolUP 0", &ParameterSet::tTolUP, 0, 1},
        {"tTolLO 0", &ParameterSet::tTolLO, 0, 1},
        {"eBeg past the line goes to its start", &ParameterSet::eBeg, 2049, 1},
        {"eBeg at the line end stays", &ParameterSet::eBeg, 2048, 2048},
        {"eEnd past the line goes to its end", &ParameterSet::eEnd, 3000, 2048},
        {"eEnd 0", &ParameterSet::eEnd, 0, 1},
        {"eHardware over 3", &ParameterSet::eHardware, 4, 3},
        {"average over 1024", &ParameterSet::average, 1025, 1024},
        {"average 1024 stays", &ParameterSet::average, 1024, 1024},
        {"slope 65535", &ParameterSet::slope, 65535, 1024},
        {"slope 65534 stays", &ParameterSet::slope, 65534, 65534},
        {"intersect 60001", &ParameterSet::intersect, 60001, 30000},
        {"intersect 60000 stays", &ParameterSet::intersect, 60000, 60000},
        {"tVal is not tested", &ParameterSet::tVal, 65535, 65535},
        {"opMode is not tested", &ParameterSet::opMode, 65535, 65535},
    };
    for (const RepairCase& c : cases) {
        ParameterSet p = InRangeSet();
        p.*c.field = c.in;
        ParameterSet want = InRangeSet();
        want.*c.field = c.out;
        // The 8192 bounds the tolerances and the 2048 bounds the edge window, as the tTolUP 8193
        // and eEnd 3000 cases show.
        RepairParameters(p, 8192, 2048);
        EXPECT_EQ(p.*c.field, c.out) << c.what;
        // No other field moves.
        p.*c.field = 0;
        want.*c.field = 0;
        EXPECT_EQ(std::memcmp(&p, &want, sizeof p), 0) << c.what;
    }
}

// The repairs run in sequence, so a value pushed out of range by one test is caught by a later
// one.
TEST(RangeRepair, LaterTestsSeeTheResultOfEarlierOnes) {
    // Before the hardware query has answered there are no sub-pixels: the
    // window end drops to 0 and the following test lifts it to 1.
    ParameterSet p = InRangeSet();
    // With 0 sub-pixels, eEnd 1024 is past the line and drops to 0, and the zero test then lifts
    // it to 1. eBeg 1 ends at 1 as well.
    RepairParameters(p, 8192, 0);
    EXPECT_EQ(p.eBeg, 1);
    EXPECT_EQ(p.eEnd, 1);
    // A full scale of 0 clamps the tolerances to 0, then to 1.
    p = InRangeSet();
    // The tolerances of 100 exceed a full scale of 0, so they become 0 and then 1.
    RepairParameters(p, 0, 2048);
    EXPECT_EQ(p.tTolUP, 1);
    EXPECT_EQ(p.tTolLO, 1);
}

// The conversion truncates toward zero and keeps the low 16 bits. For example, -12.7 becomes -12
// and then 65536 - 12 = 65524, and 2147483653.7 becomes 2147483653, which is 32768 × 65536 + 5,
// giving 5. NaN and infinity give 0.
TEST(FixedPoint, DoublesBecomeWordsByTruncationAndLow16Bits) {
    const struct {
        double in;
        unsigned short out;
    } cases[] = {
        {1024.0, 1024},
        {29987.3, 29987},
        {0.99, 0},
        {-0.9, 0},
        {-1.0, 65535},
        {-12.7, 65524},
        {65535.9, 65535},
        {65536.0, 0},
        {65537.5, 1},
        {2147483647.0, 65535},
        {2147483648.0, 0},
        {2147483653.7, 5},
        {4294967295.0, 65535},
        {-2147483648.0, 0},
        {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WordFromDouble(c.in), c.out) << c.in;
}

TEST(FixedPoint, SlopeAndOffsetWordsFollowTheCcdType) {
    // The divisor is 512 for CCD type 104 and 1024 for the other two types shown.
    EXPECT_EQ(SlopeDivisor(0), 1024);
    EXPECT_EQ(SlopeDivisor(104), 512);
    EXPECT_EQ(SlopeDivisor(103), 1024);
    EXPECT_EQ(SlopeWordFromFactor(1.0f, 0), 1024);
    EXPECT_EQ(SlopeWordFromFactor(1.0f, 104), 512);
    // 1024 / 512 = 2.0. In the next line, 34052 / 1024 = 33 + 260/1024 = 33.25390625.
    EXPECT_EQ(SlopeFactorFromWord(1024, 104), 2.0f);
    EXPECT_EQ(SlopeFactorFromWord(34052, 0), 33.25390625f);
    // An offset is stored as offset + 30000, truncated: -12.7 gives 29987.3, which becomes 29987.
    // Decoding 29945 gives 29945 - 30000 = -55.
    EXPECT_EQ(OffsetWordFromOffset(-12.7f), 29987);
    EXPECT_EQ(OffsetWordFromOffset(0.0f), 30000);
    EXPECT_EQ(OffsetFromWord(29945), -55.0f);
    EXPECT_EQ(OffsetFromWord(0), -30000.0f);
}

// ---------------------------------------------------------------------------
// Through the panels.

using tavrik::test::Ctrl;
using tavrik::test::Num;

class PanelTransfer : public ::testing::Test {
  protected:
    // Each test starts with a CCD of type 0, a full scale of 8192, 2048 sub-pixels and ccdpixE
    // 1024, with the globals in range. This matches the arguments of the pure repair tests.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(tavrik::test::LoadPanels());
        ccdtype = 0;
        ccdmaxpixelX8 = 8192;
        ccdsubpixel = 2048;
        ccdpixE = 1024;
        SetGlobals(InRangeSet());
    }
    // Resets the engine model so that plots, cursors and control values do not carry over into the
    // next test.
    void TearDown() override { engine::ResetForTests(); }

    // Copies all sixteen parameter fields into the program's globals, which SetPanelValues and
    // GetPanelValues read and write.
    static void SetGlobals(const ParameterSet& p) {
        power = p.power;
        rs232Mode = p.rs232Mode;
        vThd = p.vThd;
        anaMode = p.anaMode;
        polarity = p.polarity;
        eMode = p.eMode;
        eBeg = p.eBeg;
        eEnd = p.eEnd;
        tVal = p.tVal;
        tTolUP = p.tTolUP;
        tTolLO = p.tTolLO;
        eHardware = p.eHardware;
        average = p.average;
        opMode = p.opMode;
        slope = p.slope;
        intersect = p.intersect;
    }

    // Only rectangle plots, kept in the order the model holds them, so index 0 is the first
    // rectangle drawn.
    static std::vector<engine::Plot> Rectangles() {
        std::vector<engine::Plot> r;
        for (const auto& p : Ctrl(pHandle, PANEL_GRAPHBar).plots)
            if (p.kind == engine::PlotKind::Rectangle) r.push_back(p);
        return r;
    }
};

TEST_F(PanelTransfer, EveryParameterComesBackFromItsOwnControl) {
    ParameterSet p;
    // Distinct in-range values, so that two swapped controls would show.
    p.power = 901;
    p.rs232Mode = 1;
    p.vThd = 333;
    p.anaMode = 6;
    p.polarity = 0;
    p.eMode = 2;
    p.eBeg = 17;
    p.eEnd = 1999;
    p.tVal = 4321;
    p.tTolUP = 77;
    p.tTolLO = 55;
    p.eHardware = 2;
    p.average = 64;
    p.opMode = 1;
    p.slope = 34052;
    p.intersect = 29945;
    SetGlobals(p);
    SetPanelValues();
    // The globals are overwritten before reading back, so every expected value must come from its
    // control.
    SetGlobals(ParameterSet{});
    GetPanelValues();
    EXPECT_EQ(power, 901);
    EXPECT_EQ(rs232Mode, 1);
    EXPECT_EQ(vThd, 333);
    EXPECT_EQ(anaMode, 6);
    EXPECT_EQ(polarity, 0);
    EXPECT_EQ(eMode, 2);
    EXPECT_EQ(eBeg, 17);
    EXPECT_EQ(eEnd, 1999);
    EXPECT_EQ(tVal, 4321);
    EXPECT_EQ(tTolUP, 77);
    EXPECT_EQ(tTolLO, 55);
    EXPECT_EQ(eHardware, 2);
    EXPECT_EQ(average, 64);
    EXPECT_EQ(opMode, 1);
    EXPECT_EQ(slope, 34052);
    EXPECT_EQ(intersect, 29945);
    // The derived read-outs: 33.25390625 micrometres per unit.
    EXPECT_DOUBLE_EQ(Num(pPopup, POPUP_NUMSlope), 33.25390625);
    EXPECT_DOUBLE_EQ(Num(pPopup, POPUP_NUMOffset), -55.0);
    // The tolerance read-out in millimetres is the slope factor times the tolerance word over
    // 1000: 33.25390625 × 77 / 1000.
    EXPECT_DOUBLE_EQ(Num(pHandle, PANEL_NUMToleranceUPmm), 33.25390625 * 77 / 1000);
    EXPECT_DOUBLE_EQ(Num(pHandle, PANEL_NUMToleranceLOmm), 33.25390625 * 55 / 1000);
}

// SetPanelValues repairs the globals before showing them. Slope 65535 becomes 1024, shown as
// 1024/1024 = 1.0, and intersect 60001 becomes 30000, shown as offset 0. The value 60000 is kept
// and shown as 60000 - 30000 = 30000.
TEST_F(PanelTransfer, OutOfRangeCalibrationWordsAreShownRepaired) {
    slope = 65535;
    intersect = 60001;
    SetPanelValues();
    EXPECT_EQ(slope, 1024);
    EXPECT_EQ(intersect, 30000);
    EXPECT_EQ(Num(pPopup, POPUP_NUMSlope), 1.0);
    EXPECT_EQ(Num(pPopup, POPUP_NUMOffset), 0.0);

    intersect = 60000;
    SetPanelValues();
    EXPECT_EQ(intersect, 60000);
    EXPECT_EQ(Num(pPopup, POPUP_NUMOffset), 30000.0);
}

// The threshold is clamped to 50..950, so 10 becomes 50 and 2000 becomes 950. Every entry of
// thdArray up to kVideoSamples then takes the repaired value.
TEST_F(PanelTransfer, ThresholdIsRepairedAndDrawnOverAllSamples) {
    for (auto [in, out] : {std::pair{10, 50}, std::pair{2000, 950}}) {
        vThd = static_cast<unsigned short>(in);
        SetPanelValues();
        EXPECT_EQ(vThd, out);
        EXPECT_EQ(Num(pHandle, PANEL_NUMVideoThreshold), out);
        for (int i = 0; i < kVideoSamples; ++i)
            ASSERT_EQ(thdArray[i], out) << i;
    }
}

// eBeg 3000 is past the 2048-sub-pixel line and goes to its start (1), while eEnd goes to its end
// (2048). Bar-graph cursors 2 and 3 mark the two edges at height 0.75.
TEST_F(PanelTransfer, EdgeWindowIsRepairedAndMarkedOnTheBarGraph) {
    eBeg = 3000;
    eEnd = 3000;
    SetPanelValues();
    EXPECT_EQ(eBeg, 1);
    EXPECT_EQ(eEnd, 2048);
    EXPECT_EQ(Num(pHandle, PANEL_NEDITEdgeLeft), 1);
    EXPECT_EQ(Num(pHandle, PANEL_NEDITEdgeRight), 2048);
    const auto& bar = Ctrl(pHandle, PANEL_GRAPHBar);
    ASSERT_TRUE(bar.cursors.count(2) && bar.cursors.count(3));
    EXPECT_EQ(bar.cursors.at(2).x, 1.0);
    EXPECT_EQ(bar.cursors.at(2).y, 0.75);
    EXPECT_EQ(bar.cursors.at(3).x, 2048.0);
    EXPECT_EQ(bar.cursors.at(3).y, 0.75);

    // An eEnd of 0 is lifted to 1.
    eEnd = 0;
    SetPanelValues();
    EXPECT_EQ(eEnd, 1);
}

// For type 104 the divisor is 512: word 1024 is shown as 2.0, and reading 2.0 back gives 2.0 × 512
// = 1024.
TEST_F(PanelTransfer, CcdType104ScalesTheSlopeBy512BothWays) {
    ccdtype = 104;
    slope = 1024;
    SetPanelValues();
    EXPECT_EQ(Num(pPopup, POPUP_NUMSlope), 2.0);
    slope = 0;
    GetPanelValues();
    EXPECT_EQ(slope, 1024);
}

// Modes 1 and 3 dim both tolerance inputs, while modes 0 and 2 leave them active.
TEST_F(PanelTransfer, HardwareModesOneAndThreeDimTheToleranceInputs) {
    for (auto [mode, dimmed] :
         {std::pair{3, true}, std::pair{2, false}, std::pair{1, true}, std::pair{0, false}}) {
        eHardware = static_cast<unsigned short>(mode);
        SetPanelValues();
        EXPECT_EQ(Ctrl(pHandle, PANEL_NEDITToleranceUP).dimmed, dimmed) << mode;
        EXPECT_EQ(Ctrl(pHandle, PANEL_NEDITToleranceLO).dimmed, dimmed) << mode;
    }
}

// The x axis runs from 1 to ccdpixE (2047). The grey rectangle covers 0 to the full scale of 8192
// at full height. The green band runs from tVal - tTolLO = 10 - 30 = -20 to tVal + tTolUP = 10 +
// 40 = 50, with height 0.25.
TEST_F(PanelTransfer, BarGraphGetsTheLineAndAToleranceBandThatMayStartLeftOfZero) {
    ccdpixE = 2047;
    tVal = 10;
    tTolLO = 30;
    tTolUP = 40;
    SetPanelValues();
    const auto& bar = Ctrl(pHandle, PANEL_GRAPHBar);
    EXPECT_EQ(bar.xAxis.mode, kScaleManual);
    EXPECT_EQ(bar.xAxis.min, 1.0);
    EXPECT_EQ(bar.xAxis.max, 2047.0);
    const auto rects = Rectangles();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].x1, 0.0);
    EXPECT_EQ(rects[0].y1, 0.0);
    EXPECT_EQ(rects[0].x2, 8192.0);
    EXPECT_EQ(rects[0].y2, 1.0);
    EXPECT_EQ(rects[0].color, 0xA0A0A0);
    EXPECT_EQ(rects[0].fillColor, 0xA0A0A0);
    EXPECT_EQ(rects[1].x1, -20.0);
    EXPECT_EQ(rects[1].y1, 0.0);
    EXPECT_EQ(rects[1].x2, 50.0);
    EXPECT_EQ(rects[1].y2, 0.25);
    EXPECT_EQ(rects[1].color, 0x00FF00);
    EXPECT_EQ(rects[1].fillColor, 0x00FF00);
}

// A slope of 1.0 gives 1.0 × 1024 = 1024, and an offset of -12.7 gives 29987.3, truncated to
// 29987.
TEST_F(PanelTransfer, TypedSlopeAndOffsetAreTruncatedIntoWords) {
    SetCtrlVal(pPopup, POPUP_NUMSlope, 1.0f);
    SetCtrlVal(pPopup, POPUP_NUMOffset, -12.7f);
    GetPanelValues();
    EXPECT_EQ(slope, 1024);
    EXPECT_EQ(intersect, 29987);
}

// Every slope word and every offset word that the repair leaves alone is
// carried exactly by the single-precision controls.
TEST_F(PanelTransfer, EveryUnrepairedCalibrationWordSurvivesTheFloatControls) {
    // Slope 65535 is excluded because the repair replaces it, and intersect words above 60000 are
    // replaced with 30000 for the same reason. Each remaining word over 512 or 1024, and each word
    // minus 30000, is exact in single precision.
    for (unsigned short type : {0, 104}) {
        ccdtype = type;
        for (int w = 0; w <= 65534; ++w) {
            slope = static_cast<unsigned short>(w);
            intersect = static_cast<unsigned short>(w <= 60000 ? w : 30000);
            SetPanelValues();
            // Without this, each of the 131070 passes would add more bar-graph plots to the model.
            DeleteGraphPlot(pHandle, PANEL_GRAPHBar, -1, kDrawDelayed); // keep the model small
            slope = 0;
            intersect = 0;
            GetPanelValues();
            // ASSERT stops at the first mismatch instead of reporting thousands of them.
            ASSERT_EQ(slope, w) << "ccd type " << type;
            ASSERT_EQ(intersect, w <= 60000 ? w : 30000) << "ccd type " << type;
        }
    }
}

} // namespace
