// The arithmetic of the history chart and the bar graph, as tables of cases.
#include "graphs.h"

#include <gtest/gtest.h>

namespace {

using graphs::Bar;
using graphs::Bars;

constexpr int kX8 = 8192; // full scale of the measured value of a 1024-pixel line

// upper and lower are the tolerance limits stored in the history; bottom and top are the zoomed
// y-axis range.
struct WindowCase {
    const char* what;
    int tVal, tTolUP, tTolLO, Mvalue, maxX8;
    int upper, lower, bottom, top;
};

TEST(HistoryWindow, BoundsFollowTheTolerancesAndTheMeasuredValue) {
    // The table fixes these rules. upper = tVal + tTolUP and lower = tVal - tTolLO. If either
    // tolerance is below 20, the axis is tVal ± 40, and an Mvalue beyond it moves that end to
    // Mvalue ± 50. Otherwise the axis runs from tVal - 2 * tTolLO to tVal + 2 * tTolUP and moves
    // to Mvalue ± 100 when Mvalue falls outside it. All four values are kept between 1 and maxX8 -
    // 1.
    const WindowCase cases[] = {
        {"tolerance 19 below 20: narrow window", 500, 20, 19, 500, kX8, 520, 481, 460, 540},
        {"narrow, value above: top 50 beyond it", 500, 20, 19, 600, kX8, 520, 481, 460, 650},
        {"narrow, value below: bottom 50 beneath it", 500, 5, 30, 400, kX8, 505, 470, 350, 540},
        {"narrow, value on the top edge stays", 500, 10, 10, 540, kX8, 510, 490, 460, 540},
        {"both tolerances 20: wide window", 500, 20, 20, 600, kX8, 520, 480, 460, 700},
        {"wide, value above: top 100 beyond it", 1000, 30, 30, 1100, kX8, 1030, 970, 940, 1200},
        {"wide, value below: bottom 100 beneath it", 1000, 30, 30, 900, kX8, 1030, 970, 800, 1060},
        {"wide, unequal tolerances", 1000, 100, 50, 1000, kX8, 1100, 950, 900, 1200},
        {"lower limit below 1 is raised to 1", 10, 30, 30, 10, kX8, 40, 1, 1, 70},
        {"lower limit 0 is raised to 1", 30, 30, 30, 30, kX8, 60, 1, 1, 90},
        {"upper limit above the scale is lowered", 8180, 30, 30, 8180, kX8, 8191, 8150, 8120, 8191},
        {"upper limit on the last unit stays", 8161, 30, 30, 8161, kX8, 8191, 8131, 8101, 8191},
        {"narrow window clamped at both ends", 20, 5, 5, 20, 50, 25, 15, 1, 49},
    };
    for (const auto& c : cases) {
        // Example: tVal 1000, both tolerances 30 and Mvalue 900 give limits 970 and 1030 and an
        // axis of 940 to 1060; Mvalue below 940 then moves the bottom to 800.
        const auto w = graphs::HistoryWindowBounds(c.tVal, c.tTolUP, c.tTolLO, c.Mvalue, c.maxX8);
        EXPECT_EQ(w.upper, c.upper) << c.what;
        EXPECT_EQ(w.lower, c.lower) << c.what;
        EXPECT_EQ(w.bottom, c.bottom) << c.what;
        EXPECT_EQ(w.top, c.top) << c.what;
    }
}

TEST(HistoryWindow, AnalogTraceFollowsTheAnalogMode) {
    const int Mvalue = 700, anaMax = 900, anaMin = 300;
    // Modes 0, 1, 4 and 7 give Mvalue, modes 2 and 5 give anaMax, and modes 3 and 6 give anaMin;
    // mode 8 and 65535 give 0.
    const int expected[] = {Mvalue, Mvalue, anaMax, anaMin, Mvalue, anaMax, anaMin, Mvalue, 0};
    for (int mode = 0; mode <= 8; ++mode) {
        EXPECT_EQ(graphs::AnalogHistoryValue(mode, Mvalue, anaMax, anaMin, kX8), expected[mode])
            << "mode " << mode;
    }
    EXPECT_EQ(graphs::AnalogHistoryValue(65535, Mvalue, anaMax, anaMin, kX8), 0);
}

TEST(HistoryWindow, UntouchedMinimumAtTheTopOfTheScaleShowsAsOne) {
    for (int mode : {3, 6}) {
        // Only a minimum of exactly maxX8 - 1 shows as 1; one unit below, or maxX8 itself, passes
        // through unchanged.
        EXPECT_EQ(graphs::AnalogHistoryValue(mode, 700, 900, kX8 - 1, kX8), 1) << mode;
        EXPECT_EQ(graphs::AnalogHistoryValue(mode, 700, 900, kX8 - 2, kX8), kX8 - 2) << mode;
        EXPECT_EQ(graphs::AnalogHistoryValue(mode, 700, 900, kX8, kX8), kX8) << mode;
    }
    // The maximum is never replaced.
    EXPECT_EQ(graphs::AnalogHistoryValue(2, 700, kX8 - 1, kX8 - 1, kX8), kX8 - 1);
}

// raw is what BarCursorPosition returns, and clamped is what ClampBarCursor makes of it.
struct CursorCase {
    const char* what;
    int eMode;
    unsigned short Ledge, Redge, pixB, pixE, subpixel;
    unsigned short raw, clamped;
};

TEST(BarCursor, PositionByModeAndClamps) {
    // Mode 0 takes Ledge, mode 1 takes Redge, and other modes take the truncated middle, or 1 if
    // either edge is 0. The clamp first raises the value to pixB (at least 1), then lowers it to
    // pixE and to the sub-pixel count, so the count wins over pixB.
    const CursorCase cases[] = {
        {"mode 0: left edge", 0, 301, 400, 1, 8192, 8192, 301, 301},
        {"mode 1: right edge", 1, 301, 400, 1, 8192, 8192, 400, 400},
        {"mode 3: middle", 3, 301, 400, 1, 8192, 8192, 350, 350},
        {"mode 2: middle, truncated", 2, 300, 401, 1, 8192, 8192, 350, 350},
        {"mode 2, left edge missing, pixB 1", 2, 0, 400, 1, 8192, 8192, 1, 1},
        {"mode 3, left edge missing, pixB above 1", 3, 0, 400, 40, 8192, 8192, 1, 40},
        {"mode 3, right edge missing", 3, 300, 0, 1, 8192, 8192, 1, 1},
        {"mode 7 behaves as a middle mode", 7, 100, 200, 1, 8192, 8192, 150, 150},
        {"mode 0, edge 0, pixB 0: raised to 1", 0, 0, 400, 0, 8192, 8192, 0, 1},
        {"above pixE", 1, 100, 5000, 1, 4000, 8192, 5000, 4000},
        {"above the sub-pixel count", 1, 100, 5000, 1, 8192, 2048, 5000, 2048},
        {"pixB above the sub-pixel count: the count wins", 0, 10, 20, 3000, 8192, 2048, 10, 2048},
        {"middle of two large edges without overflow", 3, 65535, 65535, 1, 65535, 65535, 65535,
         65535},
    };
    for (const auto& c : cases) {
        // The last case needs the sum 131070, which is beyond unsigned short, to be formed wider
        // so that the middle stays 65535.
        const auto raw = graphs::BarCursorPosition(c.eMode, c.Ledge, c.Redge);
        EXPECT_EQ(raw, c.raw) << c.what;
        EXPECT_EQ(graphs::ClampBarCursor(raw, c.pixB, c.pixE, c.subpixel), c.clamped) << c.what;
    }
}

TEST(BarTolerance, BothBoundsBelongToTheBand) {
    // Both ends of the band are inclusive. The last two checks use a band from -100 to 110, so the
    // lower bound must be taken as signed rather than wrapped.
    EXPECT_TRUE(graphs::InTolerance(600, 500, 100, 100));  // tVal + tTolUP
    EXPECT_FALSE(graphs::InTolerance(601, 500, 100, 100)); // one more
    EXPECT_TRUE(graphs::InTolerance(400, 500, 100, 100));  // tVal - tTolLO
    EXPECT_FALSE(graphs::InTolerance(399, 500, 100, 100)); // one less
    EXPECT_TRUE(graphs::InTolerance(50, 100, 10, 200));    // band reaching below 0
    EXPECT_TRUE(graphs::InTolerance(0, 100, 10, 200));
}

struct BarsCase {
    const char* what;
    // got holds the result computed when the table is built; second is only checked when two bars
    // are expected.
    Bars got;
    int count;
    Bar first, second;
};

TEST(BarGraphBars, RedBarsCoverTheShadowedSide) {
    // With one edge, mvstart below mvend shades from Ledge to the sub-pixel count, and equal
    // values shade from 1 to Ledge. Two edges shade 1 to Ledge and Redge to the end. No edge, with
    // both edges 0, still gives two bars: 1 to 0 and 0 to 8192.
    const BarsCase cases[] = {
        {"one edge, covered to the right",
         graphs::RedBars(1, 10, 20, 300, 0, 8192),
         1,
         {300, 8192},
         {}},
        {"one edge, covered to the left",
         graphs::RedBars(1, 20, 20, 300, 0, 8192),
         1,
         {1, 300},
         {}},
        {"two edges: both outer parts",
         graphs::RedBars(2, 0, 0, 300, 700, 8192),
         2,
         {1, 300},
         {700, 8192}},
        {"no edge, both edges 0: drawn as it comes",
         graphs::RedBars(0, 0, 0, 0, 0, 8192),
         2,
         {1, 0},
         {0, 8192}},
    };
    for (const auto& c : cases) {
        // ASSERT on the count, so a wrong count stops before the test compares bars that were
        // never filled.
        ASSERT_EQ(c.got.count, c.count) << c.what;
        EXPECT_EQ(c.got.bar[0], c.first) << c.what;
        if (c.count == 2) {
            EXPECT_EQ(c.got.bar[1], c.second) << c.what;
        }
    }
}

TEST(BarGraphBars, GreenWindowsAroundTheSetPointOrTheExpectedEdges) {
    // Mode 2 puts an expected edge tVal / 2 either side of the cursor, with a window from edge -
    // tTolLO / 2 to edge + tTolUP / 2. Other modes give one window from tVal - tTolLO to tVal +
    // tTolUP, e.g. 980 to 1030. A start below 0 becomes 1, and an end beyond subpixel - 1 becomes
    // subpixel, so 8100 + 93 = 8193 becomes 8192. Only mode 2 drops the window when edcnt is 0.
    const BarsCase cases[] = {
        {"mode 2: one window at each expected edge",
         graphs::GreenBars(2, 2, 500, 100, 20, 10, 8192),
         2,
         {445, 460},
         {545, 560}},
        {"mode 2 without an edge: no window",
         graphs::GreenBars(2, 0, 500, 100, 20, 10, 8192),
         0,
         {},
         {}},
        {"mode 2, left window below 0 starts at 1, right not clamped",
         graphs::GreenBars(2, 1, 10, 100, 20, 30, 8192),
         2,
         {1, -30},
         {45, 70}},
        {"mode 2, left window ending past the line",
         graphs::GreenBars(2, 2, 8190, 2, 40, 4, 8192),
         2,
         {8187, 8192},
         {8189, 8211}},
        {"mode 1: one window around the set-point",
         graphs::GreenBars(1, 2, 500, 1000, 30, 20, 8192),
         1,
         {980, 1030},
         {}},
        {"mode 0 with no edge still shows the band",
         graphs::GreenBars(0, 0, 1, 1000, 30, 20, 8192),
         1,
         {980, 1030},
         {}},
        {"start below 0 becomes 1",
         graphs::GreenBars(3, 2, 1, 100, 10, 200, 8192),
         1,
         {1, 110},
         {}},
        {"start exactly 0 stays 0",
         graphs::GreenBars(3, 2, 1, 100, 10, 100, 8192),
         1,
         {0, 110},
         {}},
        {"end on ccdsubpixel - 1 stays",
         graphs::GreenBars(1, 2, 1, 8100, 91, 10, 8192),
         1,
         {8090, 8191},
         {}},
        {"end past ccdsubpixel - 1 becomes ccdsubpixel",
         graphs::GreenBars(1, 2, 1, 8100, 93, 10, 8192),
         1,
         {8090, 8192},
         {}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.got.count, c.count) << c.what;
        if (c.count >= 1) {
            EXPECT_EQ(c.got.bar[0], c.first) << c.what;
        }
        if (c.count == 2) {
            EXPECT_EQ(c.got.bar[1], c.second) << c.what;
        }
    }
}

} // namespace
