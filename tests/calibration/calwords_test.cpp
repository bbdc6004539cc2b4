// The calibration words of a fitted line, on their own.
#include "calwords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using calwords::Check;

// ForFit gives trunc(slope * multiplier) and trunc(30000 + offset). A result in (-1, 0), such as
// -0.5, truncates to 0 and is accepted.
TEST(CalibrationWords, FitsThatTheWordsCarryGiveTruncatedWords) {
    struct Case {
        double slope, offset;
        int multiplier;
        unsigned short slopeWord, offsetWord;
    };
    const Case cases[] = {
        // The line through (241, 7960) and (662, 21960).
        {33.2541567695962, -54.25178147268409, 1024, 34052, 29945},
        {33.2541567695962, -54.25178147268409, 512, 17026, 29945},
        // Truncation toward zero, not rounding.
        {34052.2565 / 1024, -54.252, 1024, 34052, 29945},
        {1.0, 0.0, 1024, 1024, 30000},
        // The edges of the word range.
        {65535.99 / 1024, 35535.99, 1024, 65535, 65535},
        {0.0, -30000.0, 1024, 0, 0},
        {-0.5 / 1024, -30000.5, 1024, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slope << ", " << c.offset << ", M " << c.multiplier);
        const calwords::Words w = calwords::ForFit(c.slope, c.offset, c.multiplier);
        EXPECT_EQ(w.check, Check::Ok);
        EXPECT_EQ(w.slope, c.slopeWord);
        EXPECT_EQ(w.offset, c.offsetWord);
    }
}

// Out of range means the truncated word is below 0 or above 65535: 65536 / 1024 * 1024 = 65536,
// and -1 / 1024 gives -1. An offset of 35536 gives 65536; -30001 gives -1.
TEST(CalibrationWords, FitsOutsideTheWordsOrNotFiniteAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double slope, offset;
        Check check;
    };
    const Case cases[] = {
        {nan, nan, Check::NotFinite}, // two points with equal measured values
        {inf, -inf, Check::NotFinite},
        {33.0, nan, Check::NotFinite},
        {65536.0 / 1024, 0.0, Check::SlopeOutOfRange},
        {70.0, 0.0, Check::SlopeOutOfRange}, // 71680 would go out as 6144
        {-1.0 / 1024, 0.0, Check::SlopeOutOfRange},
        {1.0, 35536.0, Check::OffsetOutOfRange},
        {1.0, -30001.0, Check::OffsetOutOfRange},
        {1e300, 0.0, Check::SlopeOutOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slope << ", " << c.offset);
        EXPECT_EQ(calwords::ForFit(c.slope, c.offset, 1024).check, c.check);
    }
}

TEST(CalibrationWords, LengthErrorIsWhatTheRoundedWordsMissAtAPoint) {
    // 34052 / 1024 = 33.25390625 and offset -55: the sensor computes
    // 7959.19140625 for 241 and 21959.0859375 for 662.
    EXPECT_DOUBLE_EQ(calwords::LengthError(34052, 29945, 1024, 241, 7960), -0.80859375);
    EXPECT_DOUBLE_EQ(calwords::LengthError(34052, 29945, 1024, 662, 21960), -0.9140625);
    // 17026 / 512 is also 33.25390625, so the error matches the 1024 case.
    EXPECT_DOUBLE_EQ(calwords::LengthError(17026, 29945, 512, 241, 7960), -0.80859375);
    // 1024 / 1024 * 500 + (30000 - 30000) = 500, exactly the size.
    EXPECT_DOUBLE_EQ(calwords::LengthError(1024, 30000, 1024, 500, 500), 0.0);
}

TEST(CalibrationWords, SlopeMultiplierIsHalvedOnlyForCcdType104) {
    EXPECT_EQ(calwords::SlopeMultiplier(104), 512);
    for (unsigned t : {0u, 1u, 2u, 103u, 105u})
        EXPECT_EQ(calwords::SlopeMultiplier(t), 1024) << t;
}

} // namespace
