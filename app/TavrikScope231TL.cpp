// Start-up and shut-down of the program, the defaults, and the callbacks of
// the two panels themselves (main panel close, second panel close and the
// toggle that shows the second panel).
#include "TavrikScope231TL.h"

#include "com232.h"
#include "engine.h"
#include "globals.h"
#include "gui.h"
#include "logo.h"
#include "panel_ids.h"

#include <cstring>

namespace {

constexpr const char* kResourceFile = "TavrikScope231TL.uir";
constexpr int kGreen = 0x00FF00;

} // namespace

int TavrikMain(int /*argc*/, char** argv) {
    if (StartUp(argv) < 0) return -1;
    RunUserInterface();
    ShutDown();
    return 0;
}

int StartUp(char** argv) {
    if (InitCVIRTE(nullptr, argv, 0) == 0) return -1;
    RegisterCallbacks();
    // A missing or damaged resource file ends the program before anything is
    // shown. The main panel is left to the process end when the second one
    // fails.
    pHandle = LoadPanel(0, kResourceFile, PANEL);
    if (pHandle < 0) return -1;
    pPopup = LoadPanel(0, kResourceFile, POPUP);
    if (pPopup < 0) return -1;
    GetProjectDir(proj_dir);
    InitVars();
    ShowComDevices();      // the COM ring names the device of each port
    InitRS232(com);        // the outcome is only the status text
    DisplayPanel(pHandle); // the second panel stays hidden until the toggle shows it
    return 0;
}

void ShutDown() {
    // The close event has closed the port already; closing it again is harmless.
    CloseCom(com);
    DiscardPanel(pPopup);
    DiscardPanel(pHandle);
}

void InitVars() {
    power = 500;
    rs232Mode = 0;
    vThd = 512;
    anaMode = 0;
    polarity = 1;
    eMode = 1;
    eBeg = 1;
    eEnd = 1024;
    tVal = 512;
    tTolUP = 100;
    tTolLO = 100;
    eHardware = 1;
    slope = static_cast<unsigned short>(SLOPEMULTI);
    intersect = static_cast<unsigned short>(YOFFSET);

    pixB = 1;
    pixE = 1024;

    com = 1;
    sync = 0x55;
    order = 1;
    target = RAM;
    rx_flag = 0;
    stop_flag = 1; // no live loop

    // Geometry until the hardware query answers.
    ccdmaxpixel = 1024;
    ccdmaxpixelX8 = 8192;
    pcbtype = 0;

    std::strcpy(szStatus, "InitVars");
    SetCtrlVal(pHandle, PANEL_TEXTStatus, szStatus);

    // The brand display shows these two.
    std::strcpy(szSoftVersion, "Version 2.31DE");
    std::strcpy(szSoftName, "Tavrik-Scope");
    ShowLogo(2);

    // The panels' initial control values become the parameter set.
    GetPanelValues();

    DeleteGraphPlot(pHandle, PANEL_GRAPHBar, -1, kDrawDelayed);
    SetGraphCursor(pHandle, PANEL_GRAPHBar, 1, static_cast<double>(tVal), 1.0);
    SetGraphCursor(pHandle, PANEL_GRAPHBar, 2, static_cast<double>(eBeg), 1.0);
    SetGraphCursor(pHandle, PANEL_GRAPHBar, 3, static_cast<double>(eEnd), 1.0);
    // Tolerance band around the set-point, as signed sums: it may start left of 0.
    PlotRectangle(pHandle, PANEL_GRAPHBar,
                  static_cast<double>(static_cast<int>(tVal) - static_cast<int>(tTolLO)), 0.0,
                  static_cast<double>(static_cast<int>(tVal) + static_cast<int>(tTolUP)), 0.25,
                  kGreen, kGreen);

    for (int i = 0; i < kVideoSamples; ++i) {
        xArray[i] = 4.0 * i; // pixel position of video sample i
        thdArray[i] = vThd;
    }
}

int CC_PANEL(int /*panel*/, int event, void* /*callbackData*/, int /*eventData1*/,
             int /*eventData2*/) {
    if (event == EVENT_CLOSE) {
        // A running live loop sees stop_flag when control returns to it.
        stop_flag = 1;
        CloseCom(com);
        QuitUserInterface(0);
    }
    return 0;
}

int CC_POPUP(int /*panel*/, int event, void* /*callbackData*/, int /*eventData1*/,
             int /*eventData2*/) {
    if (event == EVENT_CLOSE) {
        // Hidden, not discarded: the controls keep their values.
        HidePanel(pPopup);
        SetCtrlVal(pHandle, PANEL_TOGGBTN_ParaII, 0);
    }
    return 0;
}

int CC_TOGGBTN_ParaII(int /*panel*/, int /*control*/, int event, void* /*callbackData*/,
                      int /*eventData1*/, int /*eventData2*/) {
    if (event == EVENT_COMMIT) {
        int shown = 0;
        GetCtrlVal(pHandle, PANEL_TOGGBTN_ParaII, &shown);
        if (shown == 0)
            HidePanel(pPopup);
        else
            DisplayPanel(pPopup);
    }
    return 0;
}
