// The two-point calibration on the second panel: the step boxes, taking a
// point, the fit with the words it would write, and the tolerance read-outs
// of the main panel in millimetres.
#include "calfit.h"
#include "calwords.h"
#include "engine.h"
#include "globals.h"
#include "panel_ids.h"
#include "popup.h"

#include <cstdio>
#include <cstring>

namespace {

// Takes point `index` (0 or 1): the measured value at this moment and the
// object's true size from the popup, then closes the step.
void TakePoint(int index, int sizeControl, int checkControl, int acceptControl) {
    unsigned short size = 0;
    GetCtrlVal(pPopup, sizeControl, &size);
    pixel[index] = static_cast<double>(Mvalue);
    umeter[index] = static_cast<double>(size);
    if (flagstep1 == 1 && flagstep2 == 1) Dim(pPopup, POPUP_ButtonDoFit, 0);
    Dim(pPopup, checkControl, 1);
    Dim(pPopup, acceptControl, 1);
    SetCtrlVal(pPopup, checkControl, 0);
}

// Makes step `check` the current one when its box is ticked; the other box
// is cleared, so at most one step is chosen and only its accept button works.
void ChooseStep(int check, int otherCheck, int accept, int otherAccept) {
    int on = 0;
    GetCtrlVal(pPopup, check, &on);
    if (on == 1) {
        SetCtrlVal(pPopup, otherCheck, 0);
        Dim(pPopup, accept, 0);
        Dim(pPopup, otherAccept, 1);
    } else {
        Dim(pPopup, POPUP_ButtonAcceptObject1, 1);
        Dim(pPopup, POPUP_ButtonAcceptObject2, 1);
    }
}

// Tolerance in measured-value units to millimetres with the sensor's slope
// word. The divisor is 1000 x 1024 for every CCD type, as the bar graph uses.
void ShowToleranceMM(int editControl, int mmControl) {
    unsigned short t = 0;
    GetCtrlVal(pHandle, editControl, &t);
    const double mm = (static_cast<double>(slope) * static_cast<double>(t)) /
                      static_cast<double>(1000 * SLOPEMULTI);
    SetCtrlVal(pHandle, mmControl, mm);
}

} // namespace

const char* CalWordsRefusal(const calwords::Words& w) {
    static char text[kTextSize];
    switch (w.check) {
    case calwords::Check::Ok:
        return nullptr;
    case calwords::Check::NotFinite:
        return "Fit refused: both points have the same measured value!";
    case calwords::Check::SlopeOutOfRange:
        std::snprintf(text, sizeof text, "Fit refused: slope word %.0f not in 0..65535!",
                      std::trunc(w.slopeProduct));
        return text;
    case calwords::Check::OffsetOutOfRange:
        std::snprintf(text, sizeof text, "Fit refused: offset word %.0f not in 0..65535!",
                      std::trunc(w.offsetSum));
        return text;
    }
    return nullptr;
}

calwords::Words CurrentCalWords() {
    return calwords::ForFit(slopeval, interval, calwords::SlopeMultiplier(ccdtype));
}

int CC_CheckStep1(int, int, int event, void*, int, int) {
    if (event != EVENT_VAL_CHANGED) return 0;
    ChooseStep(POPUP_CheckStep1, POPUP_CheckStep2, POPUP_ButtonAcceptObject1,
               POPUP_ButtonAcceptObject2);
    return 0;
}

int CC_CheckStep2(int, int, int event, void*, int, int) {
    if (event != EVENT_VAL_CHANGED) return 0;
    ChooseStep(POPUP_CheckStep2, POPUP_CheckStep1, POPUP_ButtonAcceptObject2,
               POPUP_ButtonAcceptObject1);
    return 0;
}

int CC_ButtonAcceptObject1(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    flagstep1 = 1;
    TakePoint(0, POPUP_NUMSizeObject1, POPUP_CheckStep1, POPUP_ButtonAcceptObject1);
    return 0;
}

int CC_ButtonAcceptObject2(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    flagstep2 = 1;
    TakePoint(1, POPUP_NUMSizeObject2, POPUP_CheckStep2, POPUP_ButtonAcceptObject2);
    return 0;
}

int CC_ButtonDoFit(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    LinFit(pixel, umeter, 2, zarray, &slopeval, &interval, &mse);
    SetCtrlVal(pPopup, POPUP_NUMFitSlope, slopeval);
    SetCtrlVal(pPopup, POPUP_NUMFitOffset, interval);

    // What the save would write, and the length error that the rounding of
    // the two words leaves at the two calibration points. A fit the words
    // cannot carry is shown but not offered for saving.
    const calwords::Words w = CurrentCalWords();
    const int readOuts[] = {POPUP_NUMSlopeWord, POPUP_NUMOffsetWord, POPUP_NUMFitError1,
                            POPUP_NUMFitError2};
    if (const char* refusal = CalWordsRefusal(w)) {
        for (int id : readOuts) {
            SetCtrlVal(pPopup, id, 0.0);
            Dim(pPopup, id, 1);
        }
        std::snprintf(szStatus, sizeof szStatus, "%s", refusal);
        SetCtrlVal(pHandle, PANEL_TEXTStatus, szStatus);
    } else {
        const int m = calwords::SlopeMultiplier(ccdtype);
        SetCtrlVal(pPopup, POPUP_NUMSlopeWord, w.slope);
        SetCtrlVal(pPopup, POPUP_NUMOffsetWord, w.offset);
        SetCtrlVal(pPopup, POPUP_NUMFitError1,
                   calwords::LengthError(w.slope, w.offset, m, pixel[0], umeter[0]));
        SetCtrlVal(pPopup, POPUP_NUMFitError2,
                   calwords::LengthError(w.slope, w.offset, m, pixel[1], umeter[1]));
        for (int id : readOuts)
            Dim(pPopup, id, 0);
        Dim(pPopup, POPUP_ButtonSaveCalValues, 0);
    }
    Dim(pPopup, POPUP_ButtonDoFit, 1);
    return 0;
}

int CC_NEDITToleranceUP(int, int, int event, void*, int, int) {
    if (event != EVENT_VAL_CHANGED) return 0;
    ShowToleranceMM(PANEL_NEDITToleranceUP, PANEL_NUMToleranceUPmm);
    return 0;
}

int CC_NEDITToleranceLO(int, int, int event, void*, int, int) {
    if (event != EVENT_VAL_CHANGED) return 0;
    ShowToleranceMM(PANEL_NEDITToleranceLO, PANEL_NUMToleranceLOmm);
    return 0;
}
