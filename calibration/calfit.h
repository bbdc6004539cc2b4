// The calibration words of the last fit (slopeval, interval, with the slope
// multiplier of the sensor's CCD type), shared by the fit button and the
// save command.
#pragma once

#include "calwords.h"
#include "engine.h"

// The words that the last fit gives.
calwords::Words CurrentCalWords();

// The status text that says why the words cannot be written, or nullptr when
// they can. The text stays valid until the next call.
const char* CalWordsRefusal(const calwords::Words& w);

// Dims (1) or undims (0) a control.
inline void Dim(int panel, int control, int dimmed) {
    SetCtrlAttribute(panel, control, kAttrDimmed, dimmed);
}
