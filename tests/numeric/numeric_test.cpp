// LinFit, Shift and Copy1D: the calibration's worked example, status codes,
// bit-exact copies and in-place shifts.
#include "popup.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Compares doubles by their 64 raw bits. With this, -0.0 and +0.0 differ and a NaN equals itself,
// which == on doubles would not give.
std::uint64_t Bits(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// Inverse of Bits: builds a double from a raw bit pattern, so tests can feed in values that
// arithmetic would not easily produce.
double FromBits(std::uint64_t b) {
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

// Pre-filled into outputs; finding it unchanged after a call shows that the call wrote nothing
// there.
constexpr double kSentinel = -777.5;

// Values start at 1 and are never 0, so a zero-filled slot after a shift can't be mistaken for a
// moved element; Ramp(3) is {1, 2, 3}.
std::vector<double> Ramp(int n) {
    std::vector<double> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = i + 1.0;
    return v;
}

// The expected result of a shift: input[i - shifts] where that index exists,
// +0.0 elsewhere.
std::vector<double> ShiftedRamp(int n, int shifts) {
    // Example: with n 4, shifts 1 gives {0, 1, 2, 3} and shifts -1 gives {2, 3, 4, 0}, because
    // index 3 would read input[4], which does not exist.
    std::vector<double> v(n, 0.0);
    for (int i = 0; i < n; ++i)
        if (i - shifts >= 0 && i - shifts < n) v[i] = i - shifts + 1.0;
    return v;
}

void ExpectBitsEqual(const std::vector<double>& got, const std::vector<double>& want) {
    // ASSERT rather than EXPECT, so a size mismatch stops the helper before the loop indexes past
    // the shorter vector.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(Bits(got[i]), Bits(want[i])) << "element " << i;
}

} // namespace

TEST(LinFit, DefaultCalibrationPointsGiveTheKnownLine) {
    // With only two points the line passes through both. The slope is 14000 / 421 (rise 21960 -
    // 7960 over run 662 - 241) and the intercept is 7960 - 241 * slope, about -54.2518.
    const double x[2] = {241.0, 662.0};
    const double y[2] = {7960.0, 21960.0};
    double fitted[2] = {};
    // mse starts at -1 so the check below proves that it was written.
    double slope = 0, intercept = 0, mse = -1;
    ASSERT_EQ(LinFit(x, y, 2, fitted, &slope, &intercept, &mse), 0);
    EXPECT_DOUBLE_EQ(slope, 14000.0 / 421.0);
    EXPECT_DOUBLE_EQ(slope, 33.2541567695962);
    EXPECT_DOUBLE_EQ(intercept, -54.25178147268409);
    EXPECT_DOUBLE_EQ(fitted[0], 7960.0);
    EXPECT_DOUBLE_EQ(fitted[1], 21960.0);
    // Near rather than exact, because the fitted values pass through rounding and the residuals
    // may be a few ulps off zero.
    EXPECT_NEAR(mse, 0.0, 1e-12);
}

TEST(LinFit, SumsFollowTheStatedFormula) {
    // Three points off a line: the least-squares line and the residual mean
    // divided by N, not N - 2.
    const double x[3] = {0.0, 1.0, 2.0};
    const double y[3] = {1.0, 3.0, 2.0};
    double fitted[3];
    double slope, intercept, mse;
    // Worked: the means are x 1 and y 2, the sum of dx*dy is 1 and of dx*dx is 2, so the slope is
    // 0.5 and the intercept 2 - 0.5 * 1 = 1.5. The residuals -0.5, 1 and -0.5 give squares summing
    // to 1.5, divided by N = 3.
    ASSERT_EQ(LinFit(x, y, 3, fitted, &slope, &intercept, &mse), 0);
    EXPECT_DOUBLE_EQ(slope, 0.5);
    EXPECT_DOUBLE_EQ(intercept, 1.5);
    EXPECT_DOUBLE_EQ(fitted[0], 1.5);
    EXPECT_DOUBLE_EQ(fitted[1], 2.0);
    EXPECT_DOUBLE_EQ(fitted[2], 2.5);
    EXPECT_DOUBLE_EQ(mse, (0.25 + 1.0 + 0.25) / 3.0);
}

TEST(LinFit, TooFewPointsWriteNothing) {
    // Every count below 2, down to INT_MIN, is refused with -20006, and the refusal comes before
    // any output is touched.
    for (int count : {1, 0, -1, INT_MIN}) {
        const double x[2] = {1.0, 2.0};
        const double y[2] = {3.0, 4.0};
        double fitted[2] = {kSentinel, kSentinel};
        double slope = kSentinel, intercept = kSentinel, mse = kSentinel;
        EXPECT_EQ(LinFit(x, y, count, fitted, &slope, &intercept, &mse), -20006) << count;
        EXPECT_EQ(fitted[0], kSentinel);
        EXPECT_EQ(fitted[1], kSentinel);
        EXPECT_EQ(slope, kSentinel);
        EXPECT_EQ(intercept, kSentinel);
        EXPECT_EQ(mse, kSentinel);
    }
}

// Equal x values make the slope's denominator zero. The status still reports 0, so callers can
// only detect this case through NaN in the outputs.
TEST(LinFit, EqualXGivesNaNWithSuccess) {
    const double x[2] = {5.0, 5.0};
    const double y[2] = {1.0, 9.0};
    double fitted[2];
    double slope = 0, intercept = 0, mse = 0;
    EXPECT_EQ(LinFit(x, y, 2, fitted, &slope, &intercept, &mse), 0);
    EXPECT_TRUE(std::isnan(slope));
    EXPECT_TRUE(std::isnan(intercept));
    EXPECT_TRUE(std::isnan(fitted[0]));
    EXPECT_TRUE(std::isnan(mse));
}

// The fitted output may be the x array itself. The results must match a separate buffer bit for
// bit, so overwriting x with fitted values can't disturb the sums already taken from it.
TEST(LinFit, FittedIntoTheXArrayGivesTheSameResults) {
    double x[3] = {241.0, 500.0, 662.0};
    const double y[3] = {7960.0, 17000.0, 21960.0};
    double separate[3], s1, i1, m1;
    ASSERT_EQ(LinFit(x, y, 3, separate, &s1, &i1, &m1), 0);
    double s2, i2, m2;
    // After this call x holds the fitted values, which are compared below with the separate run.
    ASSERT_EQ(LinFit(x, y, 3, x, &s2, &i2, &m2), 0);
    EXPECT_EQ(Bits(s1), Bits(s2));
    EXPECT_EQ(Bits(i1), Bits(i2));
    EXPECT_EQ(Bits(m1), Bits(m2));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Bits(x[i]), Bits(separate[i]));
}

TEST(Copy1D, CopiesEveryBitPatternAndRejectsBadCounts) {
    // Negative zero, a value built from raw bits, infinity and the smallest denormal: Copy1D must
    // move the bits, not round or normalise them.
    const std::vector<double> in = {-0.0, FromBits(0x7FF8DEADBEEF0001ULL),
                                    std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::denorm_min(), 42.0};
    std::vector<double> out(in.size(), kSentinel);
    ASSERT_EQ(Copy1D(in.data(), static_cast<int>(in.size()), out.data()), 0);
    ExpectBitsEqual(out, in);

    std::vector<double> untouched(3, kSentinel);
    // Copy1D refuses counts of zero or below with -20003 and leaves the destination as it was.
    for (int count : {0, -1, INT_MIN}) {
        EXPECT_EQ(Copy1D(in.data(), count, untouched.data()), -20003) << count;
        ExpectBitsEqual(untouched, std::vector<double>(3, kSentinel));
    }
}

TEST(Shift, StatusCodesAndNothingWrittenOnError) {
    struct Case {
        int count, shifts, status;
    };
    // count is checked before shifts, so {0, 0} gives -20003. After that, any |shifts| >= count
    // gives -20102: a one-element array allows only shift 0, and 4 and -4 are the widest shifts
    // for five elements.
    const Case cases[] = {
        {0, 0, -20003},       {-1, 0, -20003},      {5, 5, -20102}, {5, -5, -20102}, {5, 6, -20102},
        {5, INT_MIN, -20102}, {5, INT_MAX, -20102}, {1, 1, -20102}, {1, 0, 0},       {5, 4, 0},
        {5, -4, 0},
    };
    for (const Case& c : cases) {
        std::vector<double> in = Ramp(5);
        std::vector<double> out(5, kSentinel);
        EXPECT_EQ(Shift(in.data(), c.count, c.shifts, out.data()), c.status)
            << "count " << c.count << " shifts " << c.shifts;
        // On failure, out must still hold only the sentinel.
        if (c.status != 0) ExpectBitsEqual(out, std::vector<double>(5, kSentinel));
    }
}

TEST(Shift, SeparateAndInPlaceAgreeForEveryDistance) {
    const int n = 7;
    // Covers every distance from -(n-1) to n-1, each one run both into a separate buffer and in
    // place.
    for (int shifts = -(n - 1); shifts <= n - 1; ++shifts) {
        const std::vector<double> want = ShiftedRamp(n, shifts);
        std::vector<double> in = Ramp(n);
        std::vector<double> out(n, kSentinel);
        ASSERT_EQ(Shift(in.data(), n, shifts, out.data()), 0);
        ExpectBitsEqual(out, want);
        ExpectBitsEqual(in, Ramp(n)); // the input is left alone

        std::vector<double> buf = Ramp(n);
        // Same pointer in and out. Matching the separate result means no element is overwritten
        // before it has been read, in either direction.
        ASSERT_EQ(Shift(buf.data(), n, shifts, buf.data()), 0);
        ExpectBitsEqual(buf, want);
    }
}

TEST(Shift, FarthestShiftKeepsOnlyOneElement) {
    std::vector<double> in = Ramp(6);
    std::vector<double> out(6, kSentinel);
    // With shifts 5 only input[0], value 1, still fits, and it lands at index 5.
    ASSERT_EQ(Shift(in.data(), 6, 5, out.data()), 0);
    ExpectBitsEqual(out, {0.0, 0.0, 0.0, 0.0, 0.0, 1.0});
}

TEST(Shift, HistoryBufferScrollsFivePlacesTowardsTheStart) {
    std::vector<double> buf(500);
    for (int i = 0; i < 500; ++i)
        buf[i] = -(i + 1.0); // negative values: zero fill is visible
    // A negative shift moves data towards the start: buf[i] takes old buf[i + 5], so buf[0]
    // becomes old buf[5] = -6, and the last five slots are zero-filled.
    ASSERT_EQ(Shift(buf.data(), 500, -5, buf.data()), 0);
    EXPECT_EQ(buf[0], -6.0);
    for (int i = 0; i < 495; ++i)
        ASSERT_EQ(buf[i], -(i + 6.0)) << i;
    for (int i = 495; i < 500; ++i)
        EXPECT_EQ(Bits(buf[i]), 0u) << i; // +0.0, all bits zero
}

TEST(Shift, ZeroFillIsPositiveZeroEvenOverNegativeZero) {
    std::vector<double> buf(4, -0.0);
    // The two vacated slots get +0.0, while buf[2] receives old buf[0] and keeps its -0.0 sign.
    ASSERT_EQ(Shift(buf.data(), 4, 2, buf.data()), 0);
    EXPECT_EQ(Bits(buf[0]), 0u);
    EXPECT_EQ(Bits(buf[1]), 0u);
    EXPECT_EQ(Bits(buf[2]), Bits(-0.0));
}

TEST(Shift, ByZeroIsAPlainCopy) {
    const std::vector<double> in = {1.5, -0.0, FromBits(0x7FF0000000000123ULL)};
    std::vector<double> out(3, kSentinel);
    // A shift by 0 copies bits exactly, both into a separate buffer and in place.
    ASSERT_EQ(Shift(in.data(), 3, 0, out.data()), 0);
    ExpectBitsEqual(out, in);
    std::vector<double> buf = in;
    ASSERT_EQ(Shift(buf.data(), 3, 0, buf.data()), 0);
    ExpectBitsEqual(buf, in);
}
