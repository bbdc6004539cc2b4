// The parameter fetch from the sensor's RAM or EEPROM, and run mode: a
// request/answer ping-pong of command 8 whose answers carry the live
// measurement.
//
// Both wait for the 36-byte reply by polling rx_flag around
// ProcessSystemEvents, which is where the receive callback runs; run mode
// keeps exactly one request outstanding at a time. A fetch (or another
// command) given while run mode runs is sent while run mode's request may
// still be under way, so the fetch takes only the reply that echoes its code.
#include "com232.h"
#include "engine.h"
#include "globals.h"
#include "gui.h"
#include "live_results.h"
#include "panel_ids.h"

#include <cstring>

namespace {

constexpr int kCodeGetRam = 2;
constexpr int kCodeGetEeprom = 4;
constexpr int kCodeRun = 8;

void SetStatus(const char* text) {
    std::strncpy(szStatus, text, kTextSize - 1);
    szStatus[kTextSize - 1] = '\0';
}

} // namespace

void BeginLiveLoop(int shownGraph, int hiddenGraph) {
    SetCtrlAttribute(pHandle, hiddenGraph, kAttrVisible, 0);
    SetCtrlAttribute(pHandle, shownGraph, kAttrVisible, 1);
    SetCtrlAttribute(pHandle, PANEL_LiveLockB, kAttrDimmed, 1);
    SetCtrlAttribute(pHandle, PANEL_LiveLockA, kAttrDimmed, 1);

    SetCtrlVal(pHandle, PANEL_RBTRam, 1);
    target = RAM;
    SetCtrlVal(pHandle, PANEL_RBTEeprom, 0);
    SetCtrlVal(pHandle, PANEL_RBTFile, 0);
}

void EndLiveLoop() {
    SetCtrlAttribute(pHandle, PANEL_LiveLockB, kAttrDimmed, 0);
    SetCtrlAttribute(pHandle, PANEL_LiveLockA, kAttrDimmed, 0);
    SetCtrlAttribute(pHandle, PANEL_LiveRelease, kAttrDimmed, 0);
}

void TakeLiveResults() {
    Ledge = pp[0];
    Redge = pp[1];
    Mvalue = pp[2];
    umValue = static_cast<std::uint32_t>(pp[3]) + 65536u * pp[4];
    tVal = pp[5];
    tTolUP = pp[6];
    edcnt = pp[7];
    mvstart = pp[8];
    mvend = pp[9];
    tTolLO = pp[10];
    anaMax = pp[11];
    anaMin = pp[12];
    in0 = pp[13];
}

void PushGET(int memory) {
    // A parameter file was loaded into the globals already: only show it.
    if (memory != DATFILE) {
        if (memory == RAM) {
            order = kCodeGetRam;
        } else if (memory == EEPROM) {
            order = kCodeGetEeprom;
        }
        // The code sent: any other memory value sends the previous one again.
        const int code = order;
        CopyVarsToPP();
        FlushInQ(com);
        FlushOutQ(com);
        FillTxBuf(code, pp);
        rx_flag = 0;
        nBytesW = ComWrt(com, szWriteBuf, kFrameBytes);
        if (nBytesW == kFrameBytes) {
            SetCtrlVal(pHandle, PANEL_TEXTStatus, "Waiting for parameter-frame ...");
        }
        tstart = Timer();
        for (;;) {
            ProcessSystemEvents();
            // Only the answer to this fetch: run mode, when this runs inside
            // it, may have a request under way whose live results would
            // otherwise land in the parameter variables.
            if (rx_flag == 1 && ReplyEchoes(code)) {
                GetRxBuf(PNUM);
                CopyPPtoVars();
                SetStatus("Parameter-frame received! - Line Ok!");
                // The parameter set is no measurement for run mode to show.
                graphrefresh = 0;
                break;
            }
            tdiff = Timer() - tstart;
            if (tdiff > TIMEOUT) {
                SetStatus("Timeout-RS-232...");
                break;
            }
        }
    }
    SetPanelValues();
    SetCtrlVal(pHandle, PANEL_TEXTStatus, szStatus);
}

void PushRUN() {
    // Run mode always works on the sensor's RAM.
    BeginLiveLoop(PANEL_CHARTRaw, PANEL_GRAPHVideo);

    CopyVarsToPP();
    FlushInQ(com);
    FlushOutQ(com);
    rx_flag = 0;
    order = kCodeRun;
    FillTxBuf(kCodeRun, pp);
    nBytesW = ComWrt(com, szWriteBuf, kFrameBytes);
    if (nBytesW == kFrameBytes) SetCtrlVal(pHandle, PANEL_TEXTStatus, "Line Ok!");
    tstart = Timer();
    stop_flag = 0;
    graphrefresh = 0;

    for (;;) {
        if (graphrefresh == 1) {
            TakeLiveResults();
            PlotVIDEOBarGraph();
            PlotRAWGraphX8();
            graphrefresh = 0;
        }
        // The answer has been shown: ask for the next one, carrying the
        // parameter variables (with the sensor's set-point and tolerances).
        if (rx_flag == 1) {
            FlushInQ(com);
            FlushOutQ(com);
            CopyVarsToPP();
            FillTxBuf(kCodeRun, pp);
            rx_flag = 0;
            tstart = Timer();
            nBytesW = ComWrt(com, szWriteBuf, kFrameBytes);
        }
        tdiff = Timer() - tstart;
        if (tdiff > TIMEOUT) {
            SetCtrlVal(pHandle, PANEL_TEXTStatus, "Timeout RS232-Line!");
            stop_flag = 1;
            break;
        }
        ProcessSystemEvents();
        if (stop_flag != 0) break;
    }

    rx_flag = 0;
    FlushInQ(com);
    FlushOutQ(com);
    graphrefresh = 0;
    EndLiveLoop();
}
