// The arithmetic behind the history chart and the bar graph: window bounds,
// the analog value shown by mode, the bar graph's cursor with its clamps, and
// the red edge bars and green tolerance bars. Pure functions on values, so
// they can be checked without a panel; graphs.cpp draws what they compute.
//
// All sums and differences are signed integers: a tolerance band that reaches
// left of pixel 0 keeps its negative start unless a clamp below says
// otherwise.
#pragma once

#include <cstdint>

namespace graphs {

// ---------------------------------------------------------------------------
// History chart (run mode).

// One history sample's tolerance limits and the y window of the zoomed chart.
struct HistoryWindow {
    int upper = 0;  // tVal + tTolUP, at most ccdmaxpixelX8 - 1
    int lower = 0;  // tVal - tTolLO, at least 1
    int bottom = 0; // zoomed y axis, at least 1
    int top = 0;    // zoomed y axis, at most ccdmaxpixelX8 - 1
};

// Tolerances below 20 units get a narrow window of +-40 around the set-point
// (widened 50 beyond a measured value outside it); otherwise the window is
// twice each tolerance (widened by 100).
constexpr HistoryWindow HistoryWindowBounds(int tVal, int tTolUP, int tTolLO, int Mvalue,
                                            int ccdmaxpixelX8) {
    HistoryWindow w;
    w.upper = tVal + tTolUP;
    w.lower = tVal - tTolLO;
    if (tTolUP < 20 || tTolLO < 20) {
        w.bottom = tVal - 40;
        w.top = tVal + 40;
        if (Mvalue > w.top) w.top = Mvalue + 50;
        if (Mvalue < w.bottom) w.bottom = Mvalue - 50;
    } else {
        w.bottom = tVal - 2 * tTolLO;
        w.top = tVal + 2 * tTolUP;
        if (Mvalue > w.top) w.top = Mvalue + 100;
        if (Mvalue < w.bottom) w.bottom = Mvalue - 100;
    }
    const int highest = ccdmaxpixelX8 - 1;
    if (w.upper > highest) w.upper = highest;
    if (w.lower < 1) w.lower = 1;
    if (w.top > highest) w.top = highest;
    if (w.bottom < 1) w.bottom = 1;
    return w;
}

// The fifth history trace: the value that the analog output follows in the
// given mode. A minimum still at the top of the range (nothing measured since
// the last reset) is shown as 1.
constexpr int AnalogHistoryValue(int anaMode, int Mvalue, int anaMax, int anaMin,
                                 int ccdmaxpixelX8) {
    switch (anaMode) {
    case 0:
    case 1:
    case 4:
    case 7:
        return Mvalue;
    case 2:
    case 5:
        return anaMax;
    case 3:
    case 6:
        return anaMin == ccdmaxpixelX8 - 1 ? 1 : anaMin;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Bar graph (run and video mode). x positions are sub-pixels; y runs 0 to 1.

constexpr double kCursorY = 0.75;
constexpr double kRedBarBottom = 0.25;
constexpr double kRedBarTop = 1.0;
constexpr double kGreenBarBottom = 0.0;
constexpr double kGreenBarTop = 0.35;

// The evaluated position before clamping: the left edge (mode 0), the right
// edge (mode 1), or the middle of both (truncated), 1 when either edge is
// missing.
constexpr std::uint16_t BarCursorPosition(int eMode, std::uint16_t Ledge, std::uint16_t Redge) {
    if (eMode == 0) return Ledge;
    if (eMode == 1) return Redge;
    if (Ledge == 0 || Redge == 0) return 1;
    return static_cast<std::uint16_t>((Ledge + Redge) / 2);
}

// Clamps the cursor, in this order, into [pixB, pixE], then [1, ccdsubpixel].
constexpr std::uint16_t ClampBarCursor(std::uint16_t c, std::uint16_t pixB, std::uint16_t pixE,
                                       std::uint16_t ccdsubpixel) {
    if (c < pixB) c = pixB;
    if (c > pixE) c = pixE;
    if (c < 1) c = 1;
    if (c > ccdsubpixel) c = ccdsubpixel;
    return c;
}

// True when the measured value lies in the tolerance band; both bounds belong
// to the band.
constexpr bool InTolerance(int Mvalue, int tVal, int tTolUP, int tTolLO) {
    return !(Mvalue > tVal + tTolUP || Mvalue < tVal - tTolLO);
}

struct Bar {
    int from = 0;
    int to = 0;
    constexpr bool operator==(const Bar&) const = default;
};

// At most two bars, drawn in order.
struct Bars {
    Bar bar[2];
    int count = 0;
    constexpr void Add(int from, int to) { bar[count++] = Bar{from, to}; }
};

// The shadowed parts of the line: with one edge, the side of it that the
// sensor reports as covered (mvstart < mvend: right of it); with none or two,
// both outer parts.
constexpr Bars RedBars(int edcnt, int mvstart, int mvend, int Ledge, int Redge, int pixE) {
    Bars b;
    if (edcnt == 1) {
        if (mvstart < mvend) {
            b.Add(Ledge, pixE);
        } else {
            b.Add(1, Ledge);
        }
    } else {
        b.Add(1, Ledge);
        b.Add(Redge, pixE);
    }
    return b;
}

// The tolerance windows. In edge mode 2 one window around each expected edge
// of an object of width tVal centred on the (clamped) cursor c, none when no
// edge was found; in every other mode one window around the set-point.
// Only the first window's ends are clamped: a start below 0 becomes 1, an end
// above ccdsubpixel - 1 becomes ccdsubpixel.
constexpr Bars GreenBars(int eMode, int edcnt, int c, int tVal, int tTolUP, int tTolLO,
                         int ccdsubpixel) {
    Bars b;
    auto clampedWindow = [&](int a, int e) {
        if (a < 0) a = 1;
        if (e > ccdsubpixel - 1) e = ccdsubpixel;
        b.Add(a, e);
    };
    if (eMode == 2) {
        if (edcnt == 0) return b;
        clampedWindow(c - tVal / 2 - tTolLO / 2, c - tVal / 2 + tTolUP / 2);
        b.Add(c + tVal / 2 - tTolLO / 2, c + tVal / 2 + tTolUP / 2);
    } else {
        clampedWindow(tVal - tTolLO, tVal + tTolUP);
    }
    return b;
}

} // namespace graphs
