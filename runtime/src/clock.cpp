// The engine's clock: Timer and Delay.
//
// Timer counts seconds on CLOCK_MONOTONIC from the moment the engine's code
// was loaded (before main), so it never jumps when the wall clock is set and
// every time-out, which compares two readings, is unaffected by it.
#include "engine.h"

#include <cerrno>
#include <cmath>
#include <ctime>

namespace {

double MonotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Start of the engine's time, taken at the first use. Touched once during
// static initialisation below, so the first use is the program's start.
double StartSeconds() {
    static const double start = MonotonicSeconds();
    return start;
}

[[maybe_unused]] const double kTouchStart = StartSeconds();

} // namespace

double Timer() { return MonotonicSeconds() - StartSeconds(); }

void Delay(double seconds) {
    if (!(seconds > 0)) return;       // zero, negative and NaN do not wait
    if (seconds > 1e9) seconds = 1e9; // about 31 years; keeps the sum below in range
    // Sleep until an absolute deadline, so a signal that interrupts the sleep
    // does not stretch the total wait.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double whole = std::floor(seconds);
    timespec until = now;
    until.tv_sec += static_cast<time_t>(whole);
    until.tv_nsec += static_cast<long>((seconds - whole) * 1e9);
    if (until.tv_nsec >= 1000000000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}
