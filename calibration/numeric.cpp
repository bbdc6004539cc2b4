// Numeric routines on arrays of doubles: the least-squares line of the
// two-point calibration, the array shift that scrolls the history buffer,
// and the plain copy. No state, no allocation; a negative status means a bad
// count and nothing was written.
#include "popup.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int kStatusCountTooSmall = -20003;
constexpr int kStatusFitNeedsTwoPoints = -20006;
constexpr int kStatusShiftTooLarge = -20102;

// Every element travels as its 8 bytes, so signed zeros and NaN payloads
// arrive unchanged. A copy onto itself (in-place use) is skipped.
void CopyElement(double* to, const double* from) {
    if (to != from) std::memcpy(to, from, sizeof(double));
}

void ZeroElement(double* to) {
    const double zero = +0.0;
    std::memcpy(to, &zero, sizeof(double));
}

} // namespace

int Copy1D(const double* input, int count, double* output) {
    if (count < 1) return kStatusCountTooSmall;
    for (int i = 0; i < count; ++i)
        CopyElement(&output[i], &input[i]);
    return 0;
}

int LinFit(const double* x, const double* y, int count, double* fitted, double* slope,
           double* intercept, double* mse) {
    if (count < 2) return kStatusFitNeedsTwoPoints;

    const double n = static_cast<double>(count);
    double sx = 0.0, sxx = 0.0, sy = 0.0, sxy = 0.0;
    for (int i = 0; i < count; ++i) {
        sx += x[i];
        sxx += x[i] * x[i];
        sy += y[i];
        sxy += x[i] * y[i];
    }
    // Equal x values make d zero; the quotients are then whatever IEEE-754
    // division gives, and the status is still 0.
    const double d = sx * sx - n * sxx;
    *slope = (sx * sy - n * sxy) / d;
    *intercept = (sx * sxy - sxx * sy) / d;

    *mse = 0.0;
    for (int i = 0; i < count; ++i) {
        const double f = x[i] * *slope + *intercept;
        fitted[i] = f;
        // y[i] is read after fitted[i] is written: fitted may be x, not y.
        const double r = f - y[i];
        *mse = r * r + *mse;
    }
    *mse = *mse / n;
    return 0;
}

int Shift(const double* input, int count, int shifts, double* output) {
    if (count < 1) return kStatusCountTooSmall;
    // The magnitude is formed in 64 bits: the most negative 32-bit count has
    // no 32-bit magnitude and is simply too large.
    const std::int64_t magnitude =
        shifts < 0 ? -static_cast<std::int64_t>(shifts) : static_cast<std::int64_t>(shifts);
    if (magnitude >= count) return kStatusShiftTooLarge;

    if (shifts == 0) {
        Copy1D(input, count, output);
        return 0;
    }
    // The copy runs from the far end towards the near end, and the zero fill
    // comes last, so output may be input itself.
    if (shifts > 0) {
        for (int i = count - 1; i >= shifts; --i)
            CopyElement(&output[i], &input[i - shifts]);
        for (int i = 0; i < shifts; ++i)
            ZeroElement(&output[i]);
    } else {
        const int s = -shifts;
        for (int i = 0; i <= count - s - 1; ++i)
            CopyElement(&output[i], &input[i + s]);
        for (int i = count - 1; i >= count - s; --i)
            ZeroElement(&output[i]);
    }
    return 0;
}
