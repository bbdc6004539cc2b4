// The main panel's commands: teach-in, threshold line, COM port, sending and
// getting the parameter set (sensor RAM, EEPROM or a file), the target radio
// buttons, the edge search window and the hardware mode.
#include "TavrikScope231TL.h"
#include "com232.h"
#include "engine.h"
#include "globals.h"
#include "gui.h"
#include "panel_ids.h"

#include <cstdio>

namespace {

// Bar graph cursors of the edge search window.
constexpr int kCursorWindowStart = 2;
constexpr int kCursorWindowEnd = 3;
// The teach-in's command code, and its wait: the sensor answers within 1.5 s.
constexpr int kCodeTeach = 6;
constexpr double kTeachTimeout = 1.5;
constexpr int kComRingPorts = 8;

// Port set-ups asked for by the COM ring and not yet run, and whether one
// runs now.
int comSetUpsPending = 0;
bool comSetUpRunning = false;

void ShowText(const char* text) { SetCtrlVal(pHandle, PANEL_TEXTStatus, text); }

// Makes radio button `on` the chosen one and `target` its memory; switching
// a button off falls back to RAM. The other buttons are cleared in the
// order given.
void ChooseTarget(int on, int memory, int otherA, int otherB) {
    int value = 0;
    GetCtrlVal(pHandle, on, &value);
    if (value == 1) {
        SetCtrlVal(pHandle, on, 1);
        target = memory;
        SetCtrlVal(pHandle, otherA, 0);
        SetCtrlVal(pHandle, otherB, 0);
    } else {
        target = RAM;
        SetCtrlVal(pHandle, PANEL_RBTRam, 1);
    }
}

} // namespace

void ShowComDevices() {
    for (int n = 1; n <= kComRingPorts; ++n) {
        char device[kPathSize] = {};
        char label[kPathSize + 16];
        if (GetComPortDevice(n, device, sizeof device) == 0 && device[0] != '\0') {
            std::snprintf(label, sizeof label, "COM%d  %s", n, device);
        } else {
            std::snprintf(label, sizeof label, "COM%d", n);
        }
        ReplaceListItem(pHandle, PANEL_DropDCom, n - 1, label, n);
    }
}

int CC_ButtonTeach(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    FlushInQ(com);
    FlushOutQ(com);
    rx_flag = 0;
    // The teach-in carries pp as it stands.
    order = kCodeTeach;
    FillTxBuf(order, pp);
    nBytesW = ComWrt(com, szWriteBuf, kFrameBytes);
    ShowText("New setpoint value teached!");
    tstart = Timer();
    for (;;) {
        // Only the answer to the teach-in: inside run mode, the reply to run
        // mode's request may still come first.
        if (rx_flag == 1 && ReplyEchoes(kCodeTeach)) {
            // It is no measurement for run mode to show.
            graphrefresh = 0;
            // The sensor has taken the set-point: fetch and show the new set-up.
            PushGET(RAM);
            break;
        }
        ProcessSystemEvents();
        tdiff = Timer() - tstart;
        if (tdiff >= kTeachTimeout) break;
    }
    return 0;
}

int CC_NUMVideoThreshold(int, int, int event, void*, int, int) {
    if (event != EVENT_VAL_CHANGED) return 0;
    unsigned short threshold = 0;
    GetCtrlVal(pHandle, PANEL_NUMVideoThreshold, &threshold);
    for (int i = 0; i < kVideoSamples; ++i)
        thdArray[i] = threshold;
    // vThd takes the value with the next panel read.
    PlotVIDEOCurve(adcbuf, xArray);
    return 0;
}

int CC_DropDCom(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT && event != EVENT_VAL_CHANGED) return 0;
    // Each event runs the whole set-up. The set-up waits for the sensor and
    // handles events meanwhile, so the second event of one pick (value
    // change, then commit) arrives while the first set-up runs: it runs after
    // it, not inside it, where it would close the port under the running
    // line check and leave that to report a time-out.
    ++comSetUpsPending;
    if (comSetUpRunning) return 0;
    comSetUpRunning = true;
    while (comSetUpsPending > 0) {
        --comSetUpsPending;
        stop_flag = 1;
        CloseCom(com);
        GetCtrlVal(pHandle, PANEL_DropDCom, &com);
        ShowText("Init COM-Port ...");
        InitRS232(com);
    }
    comSetUpRunning = false;
    return 0;
}

int CC_BTNSend(int, int, int event, void*, int, int) {
    if (event != EVENT_LEFT_CLICK) return 0;
    ShowText("Transmit...");
    if (target == DATFILE) {
        if (FileSelectPopup(proj_dir, "TAVRpara.dat", "*.dat", "Tavrik-Series Parameter File",
                            kDialogOkButton, 0, 1, 1, 1, file_name) > 0) {
            SendParaToFile();
        }
        return 0;
    }
    sync = 0x55;
    order = target == EEPROM ? 3 : 1;
    // The packet carries what the panels show.
    GetPanelValues();
    CopyVarsToPP();
    FillTxBuf(order, pp);
    nBytesW = ComWrt(com, szWriteBuf, kFrameBytes);
    if (nBytesW == kFrameBytes) ShowText("Line Ok!");
    return 0;
}

int CC_BTNGet(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    if (target == DATFILE) {
        ReadParaFromFile();
    } else if (target == RAM) {
        order = 2;
    } else if (target == EEPROM) {
        order = 4;
    }
    PushGET(target);
    return 0;
}

int CC_RBTRam(int, int, int event, void*, int, int) {
    if (event != EVENT_VAL_CHANGED) return 0;
    ChooseTarget(PANEL_RBTRam, RAM, PANEL_RBTEeprom, PANEL_RBTFile);
    return 0;
}

int CC_RBTEeprom(int, int, int event, void*, int, int) {
    if (event != EVENT_VAL_CHANGED) return 0;
    ChooseTarget(PANEL_RBTEeprom, EEPROM, PANEL_RBTRam, PANEL_RBTFile);
    return 0;
}

int CC_RBTFile(int, int, int event, void*, int, int) {
    if (event != EVENT_VAL_CHANGED) return 0;
    ChooseTarget(PANEL_RBTFile, DATFILE, PANEL_RBTEeprom, PANEL_RBTRam);
    return 0;
}

// The window start is held within pixB .. pixE - 1, the end within
// pixB + 1 .. pixE; eBeg and eEnd change here only when a value was
// corrected (otherwise with the next panel read).
int CC_NEDITEdgeLeft(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    unsigned short v = 0;
    GetCtrlVal(pHandle, PANEL_NEDITEdgeLeft, &v);
    if (v < pixB) {
        v = pixB;
        eBeg = v;
    }
    if (v > pixE) {
        v = static_cast<unsigned short>(pixE - 1);
        eBeg = v;
    }
    SetCtrlVal(pHandle, PANEL_NEDITEdgeLeft, v);
    SetGraphCursor(pHandle, PANEL_GRAPHBar, kCursorWindowStart, v, 1.0);
    return 0;
}

int CC_NEDITEdgeRight(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    unsigned short v = 0;
    GetCtrlVal(pHandle, PANEL_NEDITEdgeRight, &v);
    if (v > pixE) {
        v = pixE;
        eEnd = v;
    }
    if (v < pixB) {
        v = static_cast<unsigned short>(pixB + 1);
        eEnd = v;
    }
    SetCtrlVal(pHandle, PANEL_NEDITEdgeRight, v);
    SetGraphCursor(pHandle, PANEL_GRAPHBar, kCursorWindowEnd, v, 1.0);
    return 0;
}

// Hardware modes 1 and 3 take no tolerances: their inputs are dimmed.
int CC_DROPHardwareMode(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    unsigned short mode = 0;
    GetCtrlVal(pHandle, PANEL_DROPHardwareMode, &mode);
    const int dimmed = (mode == 1 || mode == 3) ? 1 : 0;
    SetCtrlAttribute(pHandle, PANEL_NEDITToleranceUP, kAttrDimmed, dimmed);
    SetCtrlAttribute(pHandle, PANEL_NEDITToleranceLO, kAttrDimmed, dimmed);
    return 0;
}
