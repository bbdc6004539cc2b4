// The three drawings on the headless panel model, with the program's own
// panel resource file: what lands in which control, in which colour.
#include "TavrikScope231TL.h"
#include "engine.h"
#include "engine_model.h"
// The program's global `sync` collides with POSIX sync(), which the test
// framework's headers declare; these tests do not use it.
#define sync tavrik_sync_unused
#include "globals.h"
#undef sync
#include "gui.h"
#include "model_probe.h"
#include "panel_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using tavrik::test::Ctrl;
using tavrik::test::Num;

// Colours are 0xRRGGBB integers, compared directly with the plot and control colours that the
// panel model records.
constexpr int kRed = 0xFF0000;
constexpr int kGreen = 0x00FF00;
constexpr int kDarkGreen = 0x008000;
constexpr int kBlack = 0x000000;

// Panels loaded as start-up loads them, without a port.
class Graphs : public ::testing::Test {
  protected:
    void SetUp() override {
        // Panels load before any global is set; the tests then read and write controls through
        // pHandle and pPopup.
        ASSERT_NO_FATAL_FAILURE(tavrik::test::LoadPanels());

        // A 1024-pixel line with eight sub-pixels per pixel.
        ccdmaxpixelX8 = 8192;
        ccdsubpixel = 8192;
        ccdpixE = 1024;
        pixB = 1;
        pixE = 8192;
        YAXISMAX = 1024;
        // The history array is cleared here because the drawing code never clears it itself;
        // samples from an earlier test would otherwise appear.
        std::fill(std::begin(arrayNORM), std::end(arrayNORM), 0.0);

        // Default state: edges at 3000 and 5000, Mvalue 2000 inside tVal 2000 ± 100, edcnt 2,
        // analog mode 0 and an evaluation window from 1 to 8192.
        eMode = 1;
        Ledge = 3000;
        Redge = 5000;
        Mvalue = 2000;
        umValue = 20000;
        tVal = 2000;
        tTolUP = 100;
        tTolLO = 100;
        edcnt = 2;
        mvstart = 0;
        mvend = 0;
        anaMode = 0;
        anaMax = 900;
        anaMin = 100;
        slope = 1024;
        eBeg = 1;
        eEnd = 8192;
    }
    void TearDown() override { engine::ResetForTests(); }

    // Returns the bar-graph plots that are rectangles with outline colour `color`, in drawing
    // order, so index 0 is the first bar drawn.
    std::vector<engine::Plot> Rectangles(int color) {
        std::vector<engine::Plot> out;
        for (const auto& p : Ctrl(pHandle, PANEL_GRAPHBar).plots) {
            if (p.kind == engine::PlotKind::Rectangle && p.color == color) out.push_back(p);
        }
        return out;
    }

    // A missing cursor records a failure and returns {-1, -1}, so later checks fail instead of
    // reading through end().
    engine::Cursor BarCursor(int n) {
        const auto& cursors = Ctrl(pHandle, PANEL_GRAPHBar).cursors;
        auto it = cursors.find(n);
        EXPECT_NE(it, cursors.end()) << "cursor " << n;
        return it == cursors.end() ? engine::Cursor{-1, -1} : it->second;
    }

    // Trace numbers are 1-based. A chart with fewer traces yields a static empty vector, so the
    // returned reference can always be read.
    const std::vector<double>& TracePoints(int trace) {
        static const std::vector<double> none;
        const auto& traces = Ctrl(pHandle, PANEL_CHARTRaw).traces;
        if (traces.size() < static_cast<std::size_t>(trace)) return none;
        return traces[static_cast<std::size_t>(trace - 1)].points;
    }
};

// ---------------------------------------------------------------------------
// Video curve.

TEST_F(Graphs, VideoCurveDrawsTheSignalInRedAndTheThresholdInDarkGreen) {
    // y rises by 3 per sample to 765 at i 255, and x steps by 32, so the 256 samples cover 0 to
    // 8160.
    unsigned short y[kVideoSamples];
    double x[kVideoSamples];
    for (int i = 0; i < kVideoSamples; ++i) {
        y[i] = static_cast<unsigned short>(3 * i);
        x[i] = 32.0 * i;
        thdArray[i] = 512;
    }
    // The y axis is set manually from YAXISMAX. Here that is 256, below the signal's peak of 765,
    // so the axis is not fitted to the data.
    YAXISMAX = 256;
    PlotVIDEOCurve(y, x);
    PlotVIDEOCurve(y, x); // a redraw replaces, never adds

    const auto& g = Ctrl(pHandle, PANEL_GRAPHVideo);
    EXPECT_EQ(g.yAxis.mode, kScaleManual);
    EXPECT_DOUBLE_EQ(g.yAxis.min, 0.0);
    EXPECT_DOUBLE_EQ(g.yAxis.max, 256.0);
    // Exactly two plots remain after two draws, because the second draw replaced the first pair.
    // The signal comes first and the threshold second.
    ASSERT_EQ(g.plots.size(), 2u);
    const auto& signal = g.plots[0];
    const auto& threshold = g.plots[1];
    EXPECT_EQ(signal.color, kRed);
    EXPECT_EQ(threshold.color, kDarkGreen);
    ASSERT_EQ(signal.x.size(), 256u);
    ASSERT_EQ(threshold.y.size(), 256u);
    EXPECT_DOUBLE_EQ(signal.x[255], 32.0 * 255);
    EXPECT_DOUBLE_EQ(signal.y[255], 765.0);
    EXPECT_DOUBLE_EQ(threshold.x[100], 3200.0);
    EXPECT_TRUE(
        std::all_of(threshold.y.begin(), threshold.y.end(), [](double v) { return v == 512.0; }));
}

// ---------------------------------------------------------------------------
// History chart.

TEST_F(Graphs, HistoryStoresTheNewestSampleLastAndDrawsFiveColouredTraces) {
    // tVal 10 ± 30 puts the upper limit at 40 and the lower limit at -20. anaMode 3 selects anaMin
    // for the fifth value.
    tVal = 10;
    tTolUP = 30;
    tTolLO = 30;
    Mvalue = 25;
    anaMode = 3;
    anaMin = 8191; // untouched minimum
    PlotRAWGraphX8();

    // Each draw appends one sample of five values at the end of the 500-value history: upper
    // limit, lower limit, set-point, measured value and analog value.
    EXPECT_DOUBLE_EQ(arrayNORM[495], 40.0); // upper limit
    EXPECT_DOUBLE_EQ(arrayNORM[496], 1.0);  // lower limit raised to 1
    EXPECT_DOUBLE_EQ(arrayNORM[497], 10.0); // set-point
    EXPECT_DOUBLE_EQ(arrayNORM[498], 25.0); // measured value
    EXPECT_DOUBLE_EQ(arrayNORM[499], 1.0);  // untouched minimum shows 1
    EXPECT_TRUE(std::all_of(arrayNORM, arrayNORM + 495, [](double v) { return v == 0.0; }));

    const auto& chart = Ctrl(pHandle, PANEL_CHARTRaw);
    // After one draw each trace holds 100 points ending with the new sample. The older samples are
    // still zero from SetUp.
    EXPECT_EQ(chart.pointsPerScreen, 101);
    EXPECT_EQ(chart.scrollMode, 1);
    EXPECT_EQ(chart.numTraces, 5);
    ASSERT_EQ(chart.traces.size(), 5u);
    // Trace order follows the sample layout: the two limits are dark green, the set-point black,
    // and the measured and analog values red.
    const int colours[] = {kDarkGreen, kDarkGreen, kBlack, kRed, kRed};
    for (int t = 0; t < 5; ++t) {
        EXPECT_EQ(chart.traces[t].color, colours[t]) << "trace " << t + 1;
        ASSERT_EQ(chart.traces[t].points.size(), 100u) << "trace " << t + 1;
        EXPECT_DOUBLE_EQ(chart.traces[t].points.back(), arrayNORM[495 + t]);
        EXPECT_DOUBLE_EQ(chart.traces[t].points.front(), 0.0); // no older sample yet
    }
}

TEST_F(Graphs, HistoryKeepsOneHundredSamplesAndTheFirstLeavesAtTheHundredAndFirst) {
    // Each refresh sets Mvalue to 1000 + k, so its sample can be found in the history and on the
    // chart.
    auto refresh = [&](int k) {
        Mvalue = static_cast<unsigned short>(1000 + k);
        PlotRAWGraphX8();
    };
    for (int k = 1; k <= 100; ++k)
        refresh(k);
    // Trace 4 is the measured value. In arrayNORM the measured value of sample s sits at 5s + 3,
    // so arrayNORM[3] belongs to the oldest held sample. The chart keeps at most pointsPerScreen,
    // 101, points per trace.
    const auto& measured = TracePoints(4);
    ASSERT_EQ(measured.size(), 101u);
    EXPECT_DOUBLE_EQ(arrayNORM[3], 1001.0); // the first sample is the oldest held
    EXPECT_NE(std::find(measured.begin(), measured.end(), 1001.0), measured.end());
    EXPECT_DOUBLE_EQ(measured.back(), 1100.0);

    // The 101st sample pushes the history five slots towards the start, so sample 1001 leaves both
    // the array and the screen.
    refresh(101);
    const auto& after = TracePoints(4);
    ASSERT_EQ(after.size(), 101u);
    EXPECT_DOUBLE_EQ(arrayNORM[3], 1002.0);
    EXPECT_EQ(std::find(after.begin(), after.end(), 1001.0), after.end());
    EXPECT_DOUBLE_EQ(after.back(), 1101.0);
    // The last 100 points on screen are the history, oldest first.
    for (int k = 0; k < 100; ++k)
        EXPECT_DOUBLE_EQ(after[1 + k], 1002.0 + k);
}

TEST_F(Graphs, HistoryContinuesAcrossRunsAndIsNeverCleared) {
    // Four draws leave samples at 480, 485, 490 and 495, with their measured values at 483, 488,
    // 493 and 498.
    for (int k = 0; k < 3; ++k) {
        Mvalue = static_cast<unsigned short>(100 + k);
        PlotRAWGraphX8();
    }
    // A new run mode simply carries on.
    Mvalue = 200;
    PlotRAWGraphX8();
    EXPECT_DOUBLE_EQ(arrayNORM[483], 100.0);
    EXPECT_DOUBLE_EQ(arrayNORM[488], 101.0);
    EXPECT_DOUBLE_EQ(arrayNORM[493], 102.0);
    EXPECT_DOUBLE_EQ(arrayNORM[498], 200.0);
}

// With the zoom switch off, the y axis spans the full scale 0 to 8192. With it on, the axis is the
// history window: tVal 1000 ± 30 gives 940 to 1060, and Mvalue 1100 above that raises the top to
// 1200.
TEST_F(Graphs, ZoomSwitchChangesOnlyTheYAxis) {
    tVal = 1000;
    tTolUP = 30;
    tTolLO = 30;
    Mvalue = 1100;

    ASSERT_EQ(SetCtrlVal(pHandle, PANEL_SWRawZoom, 0), 0);
    PlotRAWGraphX8();
    const auto& chart = Ctrl(pHandle, PANEL_CHARTRaw);
    EXPECT_EQ(chart.yAxis.mode, kScaleManual);
    EXPECT_DOUBLE_EQ(chart.yAxis.min, 0.0);
    EXPECT_DOUBLE_EQ(chart.yAxis.max, 8192.0);
    std::vector<double> unzoomed(arrayNORM, arrayNORM + kHistoryValues);

    // Clearing again makes the second draw's sample land in the same slots as the first, so the
    // two arrays can be compared whole; zoom must not change the stored values.
    std::fill(std::begin(arrayNORM), std::end(arrayNORM), 0.0);
    ASSERT_EQ(SetCtrlVal(pHandle, PANEL_SWRawZoom, 1), 0);
    PlotRAWGraphX8();
    EXPECT_DOUBLE_EQ(chart.yAxis.min, 940.0);
    EXPECT_DOUBLE_EQ(chart.yAxis.max, 1200.0);
    EXPECT_EQ(std::vector<double>(arrayNORM, arrayNORM + kHistoryValues), unzoomed);
}

// ---------------------------------------------------------------------------
// Bar graph.

TEST_F(Graphs, BarGraphReadOuts) {
    // Length shows umValue / 1000, here 123.456. A tolerance shows tTol * slope / 1024000, e.g. 80
    // * 1024 / 1024000 = 0.08. Mvalue fills both of its read-outs.
    Ledge = 301;
    Redge = 400;
    Mvalue = 350;
    umValue = 123456;
    slope = 1024;
    tTolUP = 80;
    tTolLO = 40;
    anaMax = 777;
    anaMin = 55;
    PlotVIDEOBarGraph();

    EXPECT_DOUBLE_EQ(Num(pHandle, PANEL_NUMLedge), 301);
    EXPECT_DOUBLE_EQ(Num(pHandle, PANEL_NUMRedge), 400);
    EXPECT_DOUBLE_EQ(Num(pHandle, PANEL_NUMMvalue), 350);
    EXPECT_DOUBLE_EQ(Num(pHandle, PANEL_NUMMvalueAux), 350);
    EXPECT_NEAR(Num(pHandle, PANEL_NUMLength), 123.456, 1e-9);
    EXPECT_NEAR(Num(pHandle, PANEL_NUMToleranceUPmm), 0.08, 1e-9);
    EXPECT_NEAR(Num(pHandle, PANEL_NUMToleranceLOmm), 0.04, 1e-9);
    EXPECT_DOUBLE_EQ(Num(pHandle, PANEL_NUMAnaMax), 777);
    EXPECT_DOUBLE_EQ(Num(pHandle, PANEL_NUMAnaMin), 55);
}

TEST_F(Graphs, ToleranceReadOutsDoNotOverflowForLargeWords) {
    // 65535 * 65535 is 4294836225, above INT_MAX, so the read-out only matches if it is computed
    // wider than int.
    slope = 65535;
    tTolUP = 65535;
    tTolLO = 65535;
    PlotVIDEOBarGraph();
    EXPECT_NEAR(Num(pHandle, PANEL_NUMToleranceUPmm), 65535.0 * 65535.0 / 1024000.0, 1e-6);
}

TEST_F(Graphs, LengthIsDarkGreenUpToTheBoundsAndRedBeyond) {
    struct Case {
        int Mvalue;
        int colour;
    } cases[] = {
        {2100, kDarkGreen}, {2101, kRed}, {1900, kDarkGreen}, {1899, kRed}, {2000, kDarkGreen}};
    // SetUp gives tVal 2000 ± 100, so 1900 and 2100 count as in tolerance. One unit past either
    // bound turns the length background red.
    for (const auto& c : cases) {
        Mvalue = static_cast<unsigned short>(c.Mvalue);
        PlotVIDEOBarGraph();
        EXPECT_EQ(Ctrl(pHandle, PANEL_NUMLength).textBgColor, c.colour) << c.Mvalue;
    }
}

TEST_F(Graphs, UntouchedAnalogMinimumIsShownAsOneAndStaysOne) {
    // A minimum of 1023 is rewritten to 1 in the global itself, not only on the display; 1022 is
    // kept.
    anaMin = 1023;
    PlotVIDEOBarGraph();
    EXPECT_EQ(anaMin, 1);
    EXPECT_DOUBLE_EQ(Num(pHandle, PANEL_NUMAnaMin), 1);
    anaMin = 1022;
    PlotVIDEOBarGraph();
    EXPECT_EQ(anaMin, 1022);
}

TEST_F(Graphs, TickedCalibrationStepsReceiveTheLiveValue) {
    // Both live fields start at 0. A step's field takes Mvalue only while its checkbox is ticked,
    // and an unticked field keeps its old value.
    ASSERT_EQ(SetCtrlVal(pPopup, POPUP_NUMLiveObject1, 0), 0);
    ASSERT_EQ(SetCtrlVal(pPopup, POPUP_NUMLiveObject2, 0), 0);
    Mvalue = 1234;
    PlotVIDEOBarGraph(); // neither ticked
    EXPECT_DOUBLE_EQ(Num(pPopup, POPUP_NUMLiveObject1), 0);
    EXPECT_DOUBLE_EQ(Num(pPopup, POPUP_NUMLiveObject2), 0);

    SetCtrlVal(pPopup, POPUP_CheckStep2, 1);
    PlotVIDEOBarGraph();
    EXPECT_DOUBLE_EQ(Num(pPopup, POPUP_NUMLiveObject1), 0);
    EXPECT_DOUBLE_EQ(Num(pPopup, POPUP_NUMLiveObject2), 1234);

    SetCtrlVal(pPopup, POPUP_CheckStep1, 1);
    Mvalue = 4321;
    PlotVIDEOBarGraph();
    EXPECT_DOUBLE_EQ(Num(pPopup, POPUP_NUMLiveObject1), 4321);
    EXPECT_DOUBLE_EQ(Num(pPopup, POPUP_NUMLiveObject2), 4321);
}

// One bar-cursor case: evaluation mode, both edges, the lowest pixel and the expected cursor x.
struct CursorCase {
    int eMode;
    unsigned short Ledge, Redge, pixB;
    double x;
};

TEST_F(Graphs, CursorsSitAtTheEvaluatedPositionAndTheWindowLimits) {
    // Mode 0 takes Ledge, mode 1 takes Redge, and mode 3 takes the truncated middle, (301 + 400) /
    // 2 = 350. With Ledge 0 the cursor goes to pixB (40), or to at least 1 even when pixB is 0.
    const CursorCase cases[] = {
        {0, 301, 400, 1, 301}, {1, 301, 400, 1, 400}, {3, 301, 400, 1, 350},
        {2, 0, 400, 40, 40},   {3, 0, 400, 1, 1},     {0, 0, 400, 0, 1},
    };
    // eBeg and eEnd are the window limits, drawn as cursors 2 and 3.
    eBeg = 17;
    eEnd = 4000;
    for (const auto& c : cases) {
        eMode = static_cast<unsigned short>(c.eMode);
        Ledge = c.Ledge;
        Redge = c.Redge;
        pixB = c.pixB;
        PlotVIDEOBarGraph();
        EXPECT_DOUBLE_EQ(BarCursor(1).x, c.x) << "mode " << c.eMode << " Ledge " << c.Ledge;
        EXPECT_DOUBLE_EQ(BarCursor(1).y, 0.75);
    }
    EXPECT_DOUBLE_EQ(BarCursor(2).x, 17);
    EXPECT_DOUBLE_EQ(BarCursor(3).x, 4000);
    EXPECT_DOUBLE_EQ(BarCursor(2).y, 0.75);
    const auto& bar = Ctrl(pHandle, PANEL_GRAPHBar);
    EXPECT_EQ(bar.xAxis.mode, kScaleManual);
    EXPECT_DOUBLE_EQ(bar.xAxis.min, 1.0);
    EXPECT_DOUBLE_EQ(bar.xAxis.max, 8192.0);
}

TEST_F(Graphs, BarsReplaceEverythingDrawnBefore) {
    // What the parameter display leaves: grey background and a band.
    PlotRectangle(pHandle, PANEL_GRAPHBar, 0, 0, 8192, 1.0, 0xA0A0A0, 0xA0A0A0);
    PlotRectangle(pHandle, PANEL_GRAPHBar, 1900, 0, 2100, 0.25, kGreen, kGreen);
    edcnt = 2;
    Ledge = 3000;
    Redge = 5000;
    eMode = 1;
    // Drawing twice over the grey background and band must leave exactly three plots: earlier
    // drawings are removed and a redraw does not add to them.
    PlotVIDEOBarGraph();
    PlotVIDEOBarGraph();

    const auto& plots = Ctrl(pHandle, PANEL_GRAPHBar).plots;
    ASSERT_EQ(plots.size(), 3u);
    const auto red = Rectangles(kRed);
    ASSERT_EQ(red.size(), 2u);
    // The red bars cover the parts outside the two edges, 1 to 3000 and 5000 to 8192, from height
    // 0.25 up to 1.0.
    EXPECT_DOUBLE_EQ(red[0].x1, 1);
    EXPECT_DOUBLE_EQ(red[0].x2, 3000);
    EXPECT_DOUBLE_EQ(red[1].x1, 5000);
    EXPECT_DOUBLE_EQ(red[1].x2, 8192);
    for (const auto& r : red) {
        EXPECT_DOUBLE_EQ(r.y1, 0.25);
        EXPECT_DOUBLE_EQ(r.y2, 1.0);
        EXPECT_EQ(r.fillColor, kRed);
    }
    const auto green = Rectangles(kGreen);
    ASSERT_EQ(green.size(), 1u);
    // The green band is tVal 2000 ± 100 from SetUp, 1900 to 2100, drawn from height 0 to 0.35.
    EXPECT_DOUBLE_EQ(green[0].x1, 1900);
    EXPECT_DOUBLE_EQ(green[0].x2, 2100);
    EXPECT_DOUBLE_EQ(green[0].y1, 0.0);
    EXPECT_DOUBLE_EQ(green[0].y2, 0.35);
    EXPECT_EQ(green[0].fillColor, kGreen);
}

TEST_F(Graphs, EdgeModeTwoDrawsOneGreenWindowAtEachExpectedEdge) {
    // In mode 2 the cursor lies midway, at 500, and each expected edge sits tVal / 2 either side,
    // at 450 and 550. Each window runs from edge - tTolLO / 2 to edge + tTolUP / 2, giving 445 to
    // 460 and 545 to 560.
    eMode = 2;
    edcnt = 2;
    Ledge = 450;
    Redge = 550; // cursor at 500
    tVal = 100;
    tTolLO = 10;
    tTolUP = 20;
    PlotVIDEOBarGraph();
    const auto green = Rectangles(kGreen);
    ASSERT_EQ(green.size(), 2u);
    EXPECT_DOUBLE_EQ(green[0].x1, 445);
    EXPECT_DOUBLE_EQ(green[0].x2, 460);
    EXPECT_DOUBLE_EQ(green[1].x1, 545);
    EXPECT_DOUBLE_EQ(green[1].x2, 560);

    // With no edges found, the green windows vanish but the two red bars remain.
    edcnt = 0;
    PlotVIDEOBarGraph();
    EXPECT_TRUE(Rectangles(kGreen).empty());
    EXPECT_EQ(Rectangles(kRed).size(), 2u);
}

TEST_F(Graphs, OneEdgeShadesOnlyTheCoveredSide) {
    // With one edge, mvstart below mvend shades from the edge to the line end, and equal values
    // shade from 1 to the edge.
    edcnt = 1;
    Ledge = 2500;
    mvstart = 1;
    mvend = 2;
    PlotVIDEOBarGraph();
    auto red = Rectangles(kRed);
    ASSERT_EQ(red.size(), 1u);
    EXPECT_DOUBLE_EQ(red[0].x1, 2500);
    EXPECT_DOUBLE_EQ(red[0].x2, 8192);

    mvstart = 2;
    PlotVIDEOBarGraph();
    red = Rectangles(kRed);
    ASSERT_EQ(red.size(), 1u);
    EXPECT_DOUBLE_EQ(red[0].x1, 1);
    EXPECT_DOUBLE_EQ(red[0].x2, 2500);
}

} // namespace
