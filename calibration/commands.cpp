// Commands to the sensor about its length output: reset of the analog
// output's extremes (command 11) and the calibration mode (command 12: word 0
// is 1 to switch it on, 0 to switch it off, 2 to store a new slope word and
// offset word in RAM). The sensor answers command 12 with its slope word in
// reply word 0 and its offset word in reply word 1.
#include "calfit.h"
#include "com232.h"
#include "engine.h"
#include "globals.h"
#include "gui.h"
#include "panel_ids.h"
#include "popup.h"

#include <cstdio>

namespace {

constexpr int kCodeReset = 11;
constexpr int kCodeCalibration = 12;

void ShowStatus(const char* text) {
    std::snprintf(szStatus, sizeof szStatus, "%s", text);
    SetCtrlVal(pHandle, PANEL_TEXTStatus, szStatus);
}

// Empties both queues and clears rx_flag, before the request's words are set.
void PrepareRequest() {
    FlushInQ(com);
    FlushOutQ(com);
    rx_flag = 0;
}

// Sends command `code` with pp as it stands and starts the reply clock.
void SendRequest(int code) {
    order = code;
    FillTxBuf(order, pp);
    nBytesW = ComWrt(com, szWriteBuf, 2 * PNUM + 4);
    // Every command here shows the same waiting text.
    SetCtrlVal(pHandle, PANEL_TEXTStatus, "Reset Max/Min values...");
    tstart = Timer();
}

// Waits for the reply to a reset. True when it came within TIMEOUT.
bool WaitResetReply() {
    for (;;) {
        // Only the answer to the reset: inside a live loop, the reply to the
        // loop's request may still come first.
        if (rx_flag == 1 && ReplyEchoes(kCodeReset)) {
            // Its words are no measurement for run mode to show.
            graphrefresh = 0;
            return true;
        }
        ProcessSystemEvents();
        tdiff = Timer() - tstart;
        if (tdiff >= TIMEOUT) return false;
    }
}

// Waits for the reply to a calibration command and takes the sensor's slope
// and offset words from it. True when it came within TIMEOUT.
bool WaitCalibrationReply() {
    for (;;) {
        ProcessSystemEvents();
        // Only the answer to the calibration command: inside a live loop, the
        // reply to the loop's request may still come first, and its edge
        // words would be taken for the slope and offset words.
        if (rx_flag == 1 && ReplyEchoes(kCodeCalibration)) {
            GetRxBuf(PNUM);
            slope = pp[0];
            intersect = pp[1];
            // The reply carries no measurement: run mode, when this runs
            // inside it, must not show its words as one.
            graphrefresh = 0;
            return true;
        }
        tdiff = Timer() - tstart;
        if (tdiff >= TIMEOUT) return false;
    }
}

// One calibration command: word 0 is the sub-command; the other words go as
// pp holds them. Reports a time-out in the status line.
bool CalibrationExchange(unsigned short subCommand) {
    PrepareRequest();
    pp[0] = subCommand;
    SendRequest(kCodeCalibration);
    if (WaitCalibrationReply()) return true;
    ShowStatus("Timeout-RS-232...");
    return false;
}

// The sensor's calibration as the popup shows it: slope factor and offset in
// micrometres, in single precision.
void ShowSensorCalibration() {
    const int m = calwords::SlopeMultiplier(ccdtype);
    SetCtrlVal(pPopup, POPUP_NUMSlope, static_cast<float>(static_cast<double>(slope) / m));
    SetCtrlVal(pPopup, POPUP_NUMOffset, static_cast<float>(static_cast<int>(intersect) - YOFFSET));
}

// Closes the calibration steps: every step control dimmed, both boxes
// cleared, no point taken.
void CloseSteps() {
    Dim(pPopup, POPUP_ButtonAcceptObject1, 1);
    Dim(pPopup, POPUP_ButtonAcceptObject2, 1);
    Dim(pPopup, POPUP_CheckStep1, 1);
    Dim(pPopup, POPUP_CheckStep2, 1);
    Dim(pPopup, POPUP_ButtonDoFit, 1);
    Dim(pPopup, POPUP_ButtonSaveCalValues, 1);
    SetCtrlVal(pPopup, POPUP_CheckStep1, 0);
    SetCtrlVal(pPopup, POPUP_CheckStep2, 0);
    flagstep1 = 0;
    flagstep2 = 0;
}

} // namespace

int CC_ButtonReset(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    PrepareRequest();
    SendRequest(kCodeReset);
    if (WaitResetReply()) {
        ShowStatus("Reset of analog-output Max/Min OK!");
    } else {
        ShowStatus("Timeout-RS-232...");
    }
    return 0;
}

int CC_ActivateCalibration(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    if (!CalibrationExchange(1)) return 0;
    ShowStatus("Calibration activated!");
    ShowSensorCalibration();
    oldMode = eMode;
    // The evaluation mode of the calibration is 2; eMode takes it from the
    // panel at the next panel read.
    SetCtrlVal(pHandle, PANEL_SELEdgeMode, 2);
    ProcessSystemEvents();
    Dim(pPopup, POPUP_CheckStep1, 0);
    Dim(pPopup, POPUP_CheckStep2, 0);
    // The steps need live measured values: start run mode unless a live loop
    // runs already. This returns only when run mode ends.
    if (stop_flag == 1) PushRUN();
    return 0;
}

int CC_DiscardCalibration(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // A running live loop ends when this callback returns to it, whether or
    // not the sensor answers.
    stop_flag = 1;
    if (CalibrationExchange(0)) {
        ShowStatus("Calibration stopped successfully!");
        ShowSensorCalibration();
        eMode = oldMode;
        SetCtrlVal(pHandle, PANEL_SELEdgeMode, eMode);
        ProcessSystemEvents();
    }
    CloseSteps();
    HidePanel(pPopup);
    SetCtrlVal(pHandle, PANEL_TOGGBTN_ParaII, 0);
    return 0;
}

int CC_ButtonSaveCalValues(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // A fit that the two 16-bit words cannot carry is never sent: its words
    // would be cut to their low bits and the sensor would measure nonsense.
    const calwords::Words w = CurrentCalWords();
    if (const char* refusal = CalWordsRefusal(w)) {
        ShowStatus(refusal);
        Dim(pPopup, POPUP_ButtonSaveCalValues, 1);
        return 0;
    }
    PrepareRequest();
    slope = w.slope;
    intersect = w.offset;
    pp[0] = 2;
    pp[1] = slope;
    pp[2] = intersect;
    SendRequest(kCodeCalibration);
    if (WaitCalibrationReply()) {
        ShowStatus("New Calibration values in activated in RAM!");
        ShowSensorCalibration();
        eMode = oldMode;
        // The calibration has ended: the panel shows the restored mode, as
        // after switching calibration mode off.
        SetCtrlVal(pHandle, PANEL_SELEdgeMode, eMode);
        CloseSteps();
    } else {
        // slope and intersect keep the words sent, unconfirmed; the step
        // flags stay set.
        ShowStatus("Timeout-RS-232...");
    }
    Dim(pPopup, POPUP_ButtonSaveCalValues, 1);
    ProcessSystemEvents();
    return 0;
}
