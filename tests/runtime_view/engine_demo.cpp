// A small program on the engine alone: one panel with buttons, edits, rings,
// read-outs, a video graph and a history chart, fed by a simulated CCD line.
// It starts its live loop at once, as if Run had been pressed, and runs until
// the close box is used or, with --quit-after SECONDS, until that time is up.
//
//   engine_demo [--quit-after SECONDS]
#include "engine.h"
#include "engine_model.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum : int {
    kRun = 10,
    kThreshold = 20,
    kSetPoint = 21,
    kMvalue = 40,
    kLength = 41,
    kLedge = 42,
    kRedge = 43,
    kStatus = 50,
    kVideo = 60,
    kHistory = 61,
};

int gPanel = 0;
bool gStop = true;
double gQuitAt = 0; // Timer() value at which the demo ends; 0: never

int DemoPanel(int, int event, void*, int, int) {
    if (event == EVENT_CLOSE) {
        gStop = true;
        QuitUserInterface(0);
    }
    return 0;
}

int DemoStop(int, int, int event, void*, int, int) {
    if (event == EVENT_LEFT_CLICK) gStop = true;
    return 0;
}

// The video line of a CCD with an object's shadow between two edges that
// drift slowly; samples 0..1023 over 256 positions four pixels apart.
void VideoLine(double t, std::vector<double>* x, std::vector<double>* y, double* left,
               double* right) {
    const double centre = 512 + 180 * std::sin(t * 0.7);
    const double half = 150 + 30 * std::sin(t * 1.9);
    *left = centre - half;
    *right = centre + half;
    for (int i = 0; i < 256; ++i) {
        const double px = 4.0 * i;
        const double light = 820 - 0.0004 * (px - 512) * (px - 512) + 14 * std::sin(px * 0.11 + t);
        const double edgeL = 1 / (1 + std::exp((px - *left) / 6));
        const double edgeR = 1 / (1 + std::exp((*right - px) / 6));
        (*x)[static_cast<std::size_t>(i)] = px;
        (*y)[static_cast<std::size_t>(i)] = 90 + (light - 90) * (edgeL + edgeR);
    }
}

// The live loop: one simulated measurement about every 20 ms, the screen
// kept alive with ProcessSystemEvents, as the program's run mode does.
int DemoRun(int panel, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT || !gStop) return 0;
    gStop = false;
    std::vector<double> x(256), y(256), thd(256);
    std::vector<double> history;
    SetCtrlVal(panel, kStatus, "Run mode: simulated sensor");
    const double start = Timer();
    while (!gStop) {
        const double t = Timer() - start;
        unsigned short threshold = 512;
        GetCtrlVal(panel, kThreshold, &threshold);
        unsigned short setPoint = 2400;
        GetCtrlVal(panel, kSetPoint, &setPoint);
        double left = 0, right = 0;
        VideoLine(t, &x, &y, &left, &right);
        for (double& v : thd)
            v = threshold;

        DeleteGraphPlot(panel, kVideo, -1, kDrawDelayed);
        PlotRectangle(panel, kVideo, 512 - 120, 0, 512 + 120, 60, 0x00C000, 0x00C000);
        PlotXY(panel, kVideo, x.data(), y.data(), 256, 5, 10, 0, 1, 0xFF0000);
        PlotXY(panel, kVideo, x.data(), thd.data(), 256, 5, 10, 0, 1, 0x008000);
        SetGraphCursor(panel, kVideo, 1, (left + right) / 2, 1000);
        SetGraphCursor(panel, kVideo, 2, 40, 1000);
        SetGraphCursor(panel, kVideo, 3, 1000, 1000);

        const double width = (right - left) * 8;
        const bool inTolerance = std::abs(width - setPoint) < 400;
        SetCtrlVal(panel, kMvalue, static_cast<unsigned short>(width));
        SetCtrlVal(panel, kLength, width * 0.0125);
        SetCtrlAttribute(panel, kLength, kAttrTextBgColor, inTolerance ? 0x008000 : 0xFF0000);
        SetCtrlVal(panel, kLedge, static_cast<unsigned short>(left));
        SetCtrlVal(panel, kRedge, static_cast<unsigned short>(right));

        SetTraceAttribute(panel, kHistory, 1, kAttrTraceColor, 0x008000);
        SetTraceAttribute(panel, kHistory, 2, kAttrTraceColor, 0x008000);
        SetTraceAttribute(panel, kHistory, 3, kAttrTraceColor, 0x000000);
        SetTraceAttribute(panel, kHistory, 4, kAttrTraceColor, 0xFF0000);
        const double sample[4] = {setPoint + 400.0, setPoint - 400.0, double(setPoint), width};
        PlotStripChart(panel, kHistory, sample, 4, 0, 0);

        const double next = Timer() + 0.02;
        while (!gStop && Timer() < next)
            ProcessSystemEvents();
        if (gQuitAt > 0 && Timer() >= gQuitAt) {
            gStop = true;
            QuitUserInterface(0);
        }
    }
    SetCtrlVal(panel, kStatus, "Stopped");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    double quitAfter = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc) {
            quitAfter = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--quit-after SECONDS]\n", argv[0]);
            return 2;
        }
    }
    if (InitCVIRTE(nullptr, argv, 0) == 0) return -1;
    RegisterPanelCallback("DemoPanel", DemoPanel);
    RegisterCtrlCallback("DemoRun", DemoRun);
    RegisterCtrlCallback("DemoStop", DemoStop);
    gPanel = LoadPanel(0, ENGINE_DEMO_UIR, 1);
    if (gPanel < 0) {
        std::fprintf(stderr, "cannot load %s (%d)\n", ENGINE_DEMO_UIR, gPanel);
        return -1;
    }
    if (quitAfter > 0) gQuitAt = Timer() + quitAfter;
    DisplayPanel(gPanel);
    // Start as if Run had been pressed.
    engine::PostUserEvent(gPanel, kRun, EVENT_COMMIT);
    const int code = RunUserInterface();
    DiscardPanel(gPanel);
    return code;
}
