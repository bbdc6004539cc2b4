// Measures the simulator's paced line: the byte rate of back-to-back video
// replies against 1920 bytes/s (19200 baud, 8N1), and the time of single
// exchanges against the time the bytes need on the wire.
//
// Usage: sim_pacing_bench [--requests N] [--latency-ms X]
#include "sim_process.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace tavrik::test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kBytesPerSecond = 1920.0;
constexpr double kByteMs = 1000.0 / kBytesPerSecond;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Times {
    double minMs = 1e300;
    double meanMs = 0;
};

// Time from writing the first request to the last byte of the last reply,
// each request written when the reply before it is complete.
Times ExchangeMs(RawPort& port, const std::vector<Bytes>& requests,
                 const std::vector<std::size_t>& lengths, int rounds) {
    Times t;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        for (std::size_t i = 0; i < requests.size(); ++i) {
            port.Write(requests[i]);
            if (port.Read(lengths[i], 3000).size() != lengths[i]) {
                std::fprintf(stderr, "reply missing\n");
                std::exit(1);
            }
        }
        const double ms = Ms(Clock::now() - start);
        t.minMs = std::min(t.minMs, ms);
        t.meanMs += ms / rounds;
    }
    return t;
}

void Report(const char* what, Times measured, double expectedMs) {
    std::printf("%-36s wire %7.2f ms  min %7.2f ms (%+5.2f %%)  mean %7.2f ms (%+5.2f %%)\n", what,
                expectedMs, measured.minMs, 100.0 * (measured.minMs - expectedMs) / expectedMs,
                measured.meanMs, 100.0 * (measured.meanMs - expectedMs) / expectedMs);
}

} // namespace

int main(int argc, char** argv) {
    int requests = 20;
    double latencyMs = 1.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--requests") == 0) requests = std::max(2, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--latency-ms") == 0) latencyMs = std::atof(argv[i + 1]);
    }

    SimProcess sim({"--noise", "0", "--latency-ms", std::to_string(latencyMs)});
    RawPort port(sim.device());

    // Line rate: every request written at once; the replies then follow each
    // other without a gap, so the receiver sees the bare line rate.
    Bytes all;
    for (int i = 0; i < requests; ++i) {
        const Bytes r = RequestFrame(11);
        all.insert(all.end(), r.begin(), r.end());
    }
    const std::size_t expected = static_cast<std::size_t>(requests) * 512;
    port.Write(all);
    std::size_t got = 0, firstChunk = 0;
    Clock::time_point first{}, last{};
    const auto deadline = Clock::now() + std::chrono::seconds(requests + 10);
    while (got < expected && Clock::now() < deadline) {
        const Bytes chunk = port.Read(1, 1000);
        if (chunk.empty()) continue;
        const auto now = Clock::now();
        if (got == 0) {
            first = now;
            firstChunk = chunk.size();
        }
        last = now;
        got += chunk.size();
    }
    if (got != expected) {
        std::fprintf(stderr, "received %zu of %zu bytes\n", got, expected);
        return 1;
    }
    const double seconds = Ms(last - first) / 1000.0;
    const double rate = static_cast<double>(got - firstChunk) / seconds;
    const double deviation = 100.0 * (rate - kBytesPerSecond) / kBytesPerSecond;
    std::printf("%d video replies of 512 bytes back to back: %zu bytes in %.3f s\n", requests, got,
                seconds);
    std::printf("line rate %.1f bytes/s, %+.3f %% from %.0f bytes/s\n\n", rate, deviation,
                kBytesPerSecond);

    // Single exchanges, one request at a time as the program makes them.
    const int rounds = 10;
    const double request = 36 * kByteMs;
    Report("run-mode exchange (36 + 36 bytes)", ExchangeMs(port, {RequestFrame(8)}, {36}, rounds),
           request + latencyMs + 36 * kByteMs);
    Report("whole video line (36 + 512 bytes)", ExchangeMs(port, {RequestFrame(11)}, {512}, rounds),
           request + latencyMs + 512 * kByteMs);
    std::vector<Bytes> pass = {RequestFrame(8)};
    std::vector<std::size_t> lengths = {36};
    for (std::uint16_t start : {0, 64, 128, 192}) {
        pass.push_back(
            RequestFrame(9, {start, start == 192 ? std::uint16_t{1} : std::uint16_t{0}}));
        lengths.push_back(128);
    }
    Report("video-mode pass (8, then 4 x 9)", ExchangeMs(port, pass, lengths, rounds),
           5 * (request + latencyMs) + (36 + 4 * 128) * kByteMs);

    return std::fabs(deviation) <= 2.0 ? 0 : 1;
}
