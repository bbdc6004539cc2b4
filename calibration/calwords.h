// The fixed-point calibration words that the sensor stores, computed from a
// fitted line, and the check that a fit can be carried by them at all.
//
// The sensor turns its measured value m into a length in micrometres as
//   length = slopeWord / M * m + (offsetWord - 30000)
// where M is the slope multiplier (512 for CCD type 104, 1024 otherwise).
// Both words are unsigned 16-bit; a fit whose words fall outside 0..65535,
// or whose slope and offset are not finite numbers, cannot be written.
//
// Pure functions on values: no panel, no port, no global.
#pragma once

#include <cmath>

namespace calwords {

constexpr int kSlopeMulti = 1024;   // slope multiplier of every CCD type but 104
constexpr int kSlopeMulti512 = 512; // slope multiplier of CCD type 104
constexpr int kOffsetBias = 30000;  // added to the offset in micrometres
constexpr double kWordMax = 65535.0;

// Slope multiplier M for a CCD type.
constexpr int SlopeMultiplier(unsigned ccdType) {
    return ccdType == 104 ? kSlopeMulti512 : kSlopeMulti;
}

enum class Check {
    Ok,
    NotFinite,        // slope or offset is NaN or infinite (two points with equal measured values)
    SlopeOutOfRange,  // slope x M truncates to a value outside 0..65535
    OffsetOutOfRange, // 30000 + offset truncates to a value outside 0..65535
};

struct Words {
    Check check = Check::Ok;
    double slopeProduct = 0;  // slope x M, before truncation
    double offsetSum = 0;     // 30000 + offset, before truncation
    unsigned short slope = 0; // the words to send; valid only when check is Ok
    unsigned short offset = 0;
};

// The words for a fitted line (slope in micrometres per measured-value unit,
// offset in micrometres). The product and the sum are formed in double
// precision and truncated toward zero.
inline Words ForFit(double slopeFactor, double offsetUm, int multiplier) {
    Words w;
    w.slopeProduct = slopeFactor * multiplier;
    w.offsetSum = kOffsetBias + offsetUm;
    if (!std::isfinite(slopeFactor) || !std::isfinite(offsetUm) || !std::isfinite(w.slopeProduct) ||
        !std::isfinite(w.offsetSum)) {
        w.check = Check::NotFinite;
        return w;
    }
    const double s = std::trunc(w.slopeProduct);
    const double o = std::trunc(w.offsetSum);
    if (s < 0.0 || s > kWordMax) {
        w.check = Check::SlopeOutOfRange;
        return w;
    }
    if (o < 0.0 || o > kWordMax) {
        w.check = Check::OffsetOutOfRange;
        return w;
    }
    w.slope = static_cast<unsigned short>(s);
    w.offset = static_cast<unsigned short>(o);
    return w;
}

// Length error in micrometres that the words cause at one calibration point:
// the length the sensor computes from the words for measured value `measured`
// minus the object's true size `trueUm`.
inline double LengthError(unsigned short slopeWord, unsigned short offsetWord, int multiplier,
                          double measured, double trueUm) {
    return (static_cast<double>(slopeWord) / multiplier * measured +
            (static_cast<int>(offsetWord) - kOffsetBias)) -
           trueUm;
}

} // namespace calwords
