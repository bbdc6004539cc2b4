// The arithmetic of the panel value transfer, apart from the panels: the
// range repair of the parameter set and the fixed-point calibration words.
// GetPanelValues and SetPanelValues (gui.h) apply these to the globals.
#pragma once

// The sixteen parameter variables as one value, for the range repair.
struct ParameterSet {
    unsigned short power = 0;
    unsigned short rs232Mode = 0;
    unsigned short vThd = 0;
    unsigned short anaMode = 0;
    unsigned short polarity = 0;
    unsigned short eMode = 0;
    unsigned short eBeg = 0;
    unsigned short eEnd = 0;
    unsigned short tVal = 0;
    unsigned short tTolUP = 0;
    unsigned short tTolLO = 0;
    unsigned short eHardware = 0;
    unsigned short average = 0;
    unsigned short opMode = 0;
    unsigned short slope = 0;
    unsigned short intersect = 0;
};

// Replaces out-of-range values, test by test in the fixed order of the
// repair table. maxX8 is the full scale of the measured value (upper limit
// of the tolerances), subpixel the number of sub-pixel positions (limit of
// the edge search window). tVal and opMode are not tested.
void RepairParameters(ParameterSet& p, unsigned short maxX8, unsigned short subpixel);

// Fixed-point scale of the slope word: 512 for CCD type 104, else 1024.
int SlopeDivisor(unsigned short ccdtype);

// A double as a 16-bit word: truncated toward zero, low 16 bits kept (so a
// negative value wraps as two's complement, and values from 2^31 upward
// behave as unsigned 32-bit values). NaN and infinities give 0.
unsigned short WordFromDouble(double v);

// Slope word -> slope factor shown on the panel (single precision).
float SlopeFactorFromWord(unsigned short slopeWord, unsigned short ccdtype);
// Slope factor read from the panel -> slope word.
unsigned short SlopeWordFromFactor(float factor, unsigned short ccdtype);
// Offset word -> offset in micrometres (word - 30000, signed).
float OffsetFromWord(unsigned short intersectWord);
// Offset in micrometres read from the panel -> offset word (30000 + offset).
unsigned short OffsetWordFromOffset(float offset);
