// The live views: video mode (command-8 results plus the CCD video line, pass
// after pass), the run button that starts run mode, and the stop button that
// ends either.
//
// Both loops run inside their button's callback and keep the window alive
// with ProcessSystemEvents, so the stop button, the close box and every other
// callback run nested inside them; stop_flag is the only signal back.
#include "TavrikScope231TL.h"

#include "com232.h"
#include "engine.h"
#include "globals.h"
#include "gui.h"
#include "live_results.h"
#include "panel_ids.h"

namespace {

constexpr int kCodeRun = 8;
constexpr int kBlockSamples = 64;

void SwitchReceiveCallbackOff() { InstallComCallback(com, 0, kFrameBytes, sync, nullptr, nullptr); }

void SwitchReceiveCallbackOn() {
    InstallComCallback(com, eventMask, kFrameBytes, sync, RX_Receive_Function, nullptr);
}

// Reads the 256 video samples into adcbuf: four 64-sample blocks on board
// types 0 and 100, one 256-sample block on every other board.
void ReadVideoLine() {
    if (pcbtype == 0 || pcbtype == 100) {
        ReadData64(0 * kBlockSamples, 0);
        ReadData64(1 * kBlockSamples, 0);
        ReadData64(2 * kBlockSamples, 0);
        ReadData64(3 * kBlockSamples, 1);
    } else {
        ReadData256();
    }
}

} // namespace

int CC_BTNVideo(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;

    // Video mode works on the sensor's RAM.
    BeginLiveLoop(PANEL_GRAPHVideo, PANEL_CHARTRaw);

    // The x axis runs over the pixels that the sensor reported.
    SetAxisScalingMode(pHandle, PANEL_GRAPHVideo, kAxisX, kScaleManual, 1.0, ccdpixE);

    stop_flag = 0;
    do {
        FlushInQ(com);
        FlushOutQ(com);
        rx_flag = 0;
        // The payload is pp as it stands: the previous reply's words.
        order = kCodeRun;
        FillTxBuf(kCodeRun, pp);
        tstart = Timer();
        nBytesW = ComWrt(com, szWriteBuf, kFrameBytes);

        // The stop button is seen only at the end of the pass, so a pass
        // once started is completed.
        while (rx_flag != 1) {
            ProcessSystemEvents();
            tdiff = Timer() - tstart;
            if (tdiff > TIMEOUT) {
                SetCtrlVal(pHandle, PANEL_TEXTStatus, "Timeout RS232-Line!");
                stop_flag = 1;
                break;
            }
        }

        if (rx_flag == 1) {
            TakeLiveResults();
            // The video blocks have no header and are longer than a frame:
            // they are read by polling, with the callback off.
            SwitchReceiveCallbackOff();
            FlushInQ(com);
            FlushOutQ(com);
            ReadVideoLine();
            SwitchReceiveCallbackOn();
            PlotVIDEOBarGraph();
            PlotVIDEOCurve(adcbuf, xArray8);
        }
        ProcessSystemEvents();
    } while (stop_flag == 0);

    EndLiveLoop();
    SwitchReceiveCallbackOn();
    FlushOutQ(com);
    FlushInQ(com);
    return 0;
}

int CC_BTNRun(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) PushRUN();
    return 0;
}

// Acts on the mouse press on the button; a keyboard activation (a commit
// without a press) leaves a running loop alone.
int CC_BTNStop(int, int, int event, void*, int, int) {
    if (event != EVENT_LEFT_CLICK) return 0;
    stop_flag = 1;
    SetCtrlAttribute(pHandle, PANEL_LiveLockA, kAttrDimmed, 0);
    SetCtrlAttribute(pHandle, PANEL_LiveLockB, kAttrDimmed, 0);
    return 0;
}
