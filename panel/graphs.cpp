// The video curve with its threshold line, the run-mode history chart and the
// bar graph with edges, cursors and tolerance bars. The arithmetic lives in
// graphs.h; this file reads the globals and draws.
#include "graphs.h"

#include "engine.h"
#include "globals.h"
#include "gui.h"
#include "panel_ids.h"
#include "popup.h"

namespace {

constexpr int kRed = 0xFF0000;
constexpr int kGreen = 0x00FF00;
constexpr int kDarkGreen = 0x008000;
constexpr int kBlack = 0x000000;

// Video plots: thin line through every sample.
constexpr int kVideoPlotStyle = 5;
constexpr int kVideoPointStyle = 10;
constexpr int kVideoLineStyle = 0;

// History chart: 100 samples of 5 traces, shown with one point to spare so
// that a full history fits on one screen.
constexpr int kHistoryTraces = 5;
constexpr int kHistoryPointsPerScreen = 101;
constexpr int kHistoryTraceColor[kHistoryTraces] = {kDarkGreen, kDarkGreen, kBlack, kRed, kRed};

// The analog output's minimum when nothing has pulled it down since its
// reset: the top of a 10-bit range.
constexpr unsigned short kAnaMinUntouched = 1023;

} // namespace

void PlotVIDEOCurve(const unsigned short* y, const double* x) {
    SetAxisScalingMode(pHandle, PANEL_GRAPHVideo, kAxisLeftY, kScaleManual, 0.0, YAXISMAX);
    DeleteGraphPlot(pHandle, PANEL_GRAPHVideo, -1, kDrawImmediate);
    PlotXY(pHandle, PANEL_GRAPHVideo, x, y, kVideoSamples, kVideoPlotStyle, kVideoPointStyle,
           kVideoLineStyle, 1, kRed);
    PlotXY(pHandle, PANEL_GRAPHVideo, x, thdArray, kVideoSamples, kVideoPlotStyle, kVideoPointStyle,
           kVideoLineStyle, 1, kDarkGreen);
}

void PlotRAWGraphX8() {
    const int analog = graphs::AnalogHistoryValue(anaMode, Mvalue, anaMax, anaMin, ccdmaxpixelX8);

    // Oldest sample out at the front, five zeros in at the end.
    Shift(arrayNORM, kHistoryValues, -kHistoryTraces, arrayNORM);

    const graphs::HistoryWindow w =
        graphs::HistoryWindowBounds(tVal, tTolUP, tTolLO, Mvalue, ccdmaxpixelX8);

    double* newest = &arrayNORM[kHistoryValues - kHistoryTraces];
    newest[0] = w.upper;
    newest[1] = w.lower;
    newest[2] = tVal;
    newest[3] = Mvalue;
    newest[4] = analog;

    SetCtrlAttribute(pHandle, PANEL_CHARTRaw, kAttrPointsPerScreen, kHistoryPointsPerScreen);
    SetCtrlAttribute(pHandle, PANEL_CHARTRaw, kAttrChartScrollMode, 1);

    int zoom = 0;
    GetCtrlVal(pHandle, PANEL_SWRawZoom, &zoom);
    if (zoom == 0) {
        SetAxisScalingMode(pHandle, PANEL_CHARTRaw, kAxisLeftY, kScaleManual, 0.0, ccdmaxpixelX8);
    } else {
        SetAxisScalingMode(pHandle, PANEL_CHARTRaw, kAxisLeftY, kScaleManual, w.bottom, w.top);
    }

    for (int trace = 1; trace <= kHistoryTraces; ++trace) {
        SetTraceAttribute(pHandle, PANEL_CHARTRaw, trace, kAttrTraceColor,
                          kHistoryTraceColor[trace - 1]);
    }
    SetCtrlAttribute(pHandle, PANEL_CHARTRaw, kAttrNumTraces, kHistoryTraces);

    // The whole history every time: each trace receives its 100 samples, so a
    // screen of 101 points shows all of them with the newest at the right.
    PlotStripChart(pHandle, PANEL_CHARTRaw, arrayNORM, kHistoryValues, 0, 0);
}

void PlotVIDEOBarGraph() {
    unsigned short c = graphs::BarCursorPosition(eMode, Ledge, Redge);

    SetCtrlVal(pHandle, PANEL_NUMLedge, Ledge);
    SetCtrlVal(pHandle, PANEL_NUMRedge, Redge);
    SetCtrlVal(pHandle, PANEL_NUMMvalueAux, Mvalue);
    SetCtrlVal(pHandle, PANEL_NUMMvalue, Mvalue);

    SetCtrlAttribute(pHandle, PANEL_NUMLength, kAttrTextBgColor,
                     graphs::InTolerance(Mvalue, tVal, tTolUP, tTolLO) ? kDarkGreen : kRed);
    SetCtrlVal(pHandle, PANEL_NUMLength, umValue / 1000.0);

    // Tolerances in millimetres: slope is micrometres per unit times 1024.
    // The product is formed in double: slope times a tolerance can exceed
    // the range of int.
    SetCtrlVal(pHandle, PANEL_NUMToleranceUPmm, static_cast<double>(slope) * tTolUP / 1024000.0);
    SetCtrlVal(pHandle, PANEL_NUMToleranceLOmm, static_cast<double>(slope) * tTolLO / 1024000.0);

    SetCtrlVal(pHandle, PANEL_NUMAnaMax, anaMax);
    if (anaMin == kAnaMinUntouched) anaMin = 1;
    SetCtrlVal(pHandle, PANEL_NUMAnaMin, anaMin);

    // While a calibration step is ticked its live read-out follows the
    // measured value.
    int step = 0;
    GetCtrlVal(pPopup, POPUP_CheckStep1, &step);
    if (step == 1) SetCtrlVal(pPopup, POPUP_NUMLiveObject1, Mvalue);
    step = 0;
    GetCtrlVal(pPopup, POPUP_CheckStep2, &step);
    if (step == 1) SetCtrlVal(pPopup, POPUP_NUMLiveObject2, Mvalue);

    SetAxisScalingMode(pHandle, PANEL_GRAPHBar, kAxisX, kScaleManual, 1.0, ccdsubpixel);
    SetGraphCursor(pHandle, PANEL_GRAPHBar, 2, eBeg, graphs::kCursorY);
    SetGraphCursor(pHandle, PANEL_GRAPHBar, 3, eEnd, graphs::kCursorY);

    DeleteGraphPlot(pHandle, PANEL_GRAPHBar, -1, kDrawDelayed);

    c = graphs::ClampBarCursor(c, pixB, pixE, ccdsubpixel);
    SetGraphCursor(pHandle, PANEL_GRAPHBar, 1, c, graphs::kCursorY);

    const graphs::Bars red = graphs::RedBars(edcnt, mvstart, mvend, Ledge, Redge, pixE);
    for (int i = 0; i < red.count; ++i) {
        PlotRectangle(pHandle, PANEL_GRAPHBar, red.bar[i].from, graphs::kRedBarBottom,
                      red.bar[i].to, graphs::kRedBarTop, kRed, kRed);
    }

    const graphs::Bars green =
        graphs::GreenBars(eMode, edcnt, c, tVal, tTolUP, tTolLO, ccdsubpixel);
    for (int i = 0; i < green.count; ++i) {
        PlotRectangle(pHandle, PANEL_GRAPHBar, green.bar[i].from, graphs::kGreenBarBottom,
                      green.bar[i].to, graphs::kGreenBarTop, kGreen, kGreen);
    }
}
