// live_bench: how close run mode and video mode come to the line's limit, and
// what they cost this process.
//
// At 19200 baud 8N1 the line carries 1920 bytes a second. A run-mode pass is
// 36 bytes out and 36 back: at most 26.67 passes a second. A video pass adds
// four 36-byte requests with 128 bytes back each (board types 0 and 100; 728
// bytes a pass, 2.64 a second) or one request with 512 bytes back (620 bytes,
// 3.10 a second). The simulator (a separate process) paces its replies to
// the line and answers without processing time (--latency-ms 0), so the
// ratio to the limit is what the program loses between bytes.
//
// Usage: live_bench [seconds per measurement, default 8]
#include "TavrikScope231TL.h"
#include "com232.h"
#include "engine.h"
#include "engine_model.h"
#include "gui.h"
#include "panel_ids.h"
#include "sim_process.h"
// The program's global `sync` collides with POSIX sync().
#define sync tavrik_sync_unused
#include "globals.h"
#undef sync

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

constexpr double kLineBytesPerSecond = 1920.0;
constexpr double kRunPassBytes = 36 + 36;
constexpr double kVideoPassBytesFourBlocks = kRunPassBytes + 4 * (36 + 128);
constexpr double kVideoPassBytesOneBlock = kRunPassBytes + 36 + 512;

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Times the process went to sleep waiting (each wait for a byte or for the
// end of a short poll is one).
long Sleeps() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw;
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Run mode keeps the receive callback it finds, so a wrapper counts the
// replies; the stop is pressed from that callback, on the program's thread.
std::atomic<long> gReplies{0};
std::vector<double> gReplyTimes; // Timer() of each reply; the program's thread only
std::atomic<bool> gStopWanted{false};

void CountingReceive(int port, int mask, void* data) {
    RX_Receive_Function(port, mask, data);
    if ((mask & kComEventNotify) == 0) return;
    gReplies.fetch_add(1, std::memory_order_relaxed);
    gReplyTimes.push_back(Timer());
    if (gStopWanted.exchange(false)) engine::UserMousePress(pHandle, PANEL_BTNStop);
}

void DeliverUserEvents() {
    for (int i = 0; i < 100 && engine::UserEventsPending(); ++i)
        ProcessSystemEvents();
}

// The program started on a fresh simulator.
struct Session {
    std::unique_ptr<tavrik::test::SimProcess> sim;

    explicit Session(std::vector<std::string> args) {
        args.insert(args.end(), {"--latency-ms", "0", "--noise", "0"});
        sim = std::make_unique<tavrik::test::SimProcess>(args);
        sim->ExportAsCom(1);
        engine::ResetForTests();
        char arg0[] = "tavrik-scope";
        char* argv[] = {arg0, nullptr};
        if (StartUp(argv) != 0) {
            std::fprintf(stderr, "start-up failed\n");
            std::exit(1);
        }
        std::printf("  start-up: %s (board type %u)\n", szStatus, unsigned{pcbtype});
    }
    ~Session() { engine::ResetForTests(); }

    long Count8() {
        const auto r = sim->Requests();
        return std::count_if(r.begin(), r.end(),
                             [](const auto& f) { return f.size() >= 4 && f[3] == 8; });
    }
};

// Pass times in milliseconds: shortest, middle, 99th percentile, longest.
struct PassTimes {
    double minMs = 0, medianMs = 0, p99Ms = 0, maxMs = 0;
};

PassTimes Stats(std::vector<double> ms) {
    PassTimes t;
    if (ms.empty()) return t;
    std::sort(ms.begin(), ms.end());
    t.minMs = ms.front();
    t.medianMs = ms[ms.size() / 2];
    t.p99Ms = ms[ms.size() * 99 / 100];
    t.maxMs = ms.back();
    return t;
}

struct Window {
    double wall = 0, cpu = 0;
    long replies = 0;
    long sleeps = 0;
};

struct RunFigures {
    double passesPerSecond = 0;
    double cpuShare = 0; // processor seconds per wall second
    double cpuPerPassUs = 0;
    double sleepsPerSecond = 0;
    PassTimes pass;
};

// Run mode for `seconds`, measured after a one-second run-in.
RunFigures MeasureRunMode(double seconds) {
    gReplies = 0;
    gReplyTimes.clear();
    gStopWanted = false;
    InstallComCallback(com, eventMask, kFrameBytes, 0x55, CountingReceive, nullptr);

    Window a, b;
    std::thread clock([&] {
        Sleep(1.0);
        a = {Timer(), CpuSeconds(), gReplies.load(), Sleeps()};
        Sleep(seconds);
        b = {Timer(), CpuSeconds(), gReplies.load(), Sleeps()};
        gStopWanted = true;
    });
    engine::UserClick(pHandle, PANEL_BTNRun);
    DeliverUserEvents();
    clock.join();

    RunFigures f;
    const double wall = b.wall - a.wall;
    const long passes = b.replies - a.replies;
    f.passesPerSecond = passes / wall;
    f.cpuShare = (b.cpu - a.cpu) / wall;
    f.cpuPerPassUs = passes > 0 ? (b.cpu - a.cpu) / passes * 1e6 : 0;
    f.sleepsPerSecond = (b.sleeps - a.sleeps) / wall;
    std::vector<double> ms;
    for (std::size_t i = 1; i < gReplyTimes.size(); ++i) {
        if (gReplyTimes[i - 1] >= a.wall && gReplyTimes[i] <= b.wall) {
            ms.push_back(1000 * (gReplyTimes[i] - gReplyTimes[i - 1]));
        }
    }
    f.pass = Stats(ms);
    return f;
}

struct VideoFigures {
    double passesPerSecond = 0;
    double cpuShare = 0;
    double sleepsPerSecond = 0;
};

// Video mode for `seconds`; the sensor then falls silent, which ends it after
// the reply time limit. Every command-8 request but the last was answered
// and began a pass; the last went out TIMEOUT before the loop ended.
VideoFigures MeasureVideoMode(Session& s, double seconds) {
    const long before = s.Count8();
    Window a, b;
    std::thread clock([&] {
        Sleep(1.0);
        a = {Timer(), CpuSeconds(), 0, Sleeps()};
        Sleep(seconds);
        b = {Timer(), CpuSeconds(), 0, Sleeps()};
        s.sim->Ok("fault noreply@8");
    });
    const double t0 = Timer();
    engine::UserClick(pHandle, PANEL_BTNVideo);
    DeliverUserEvents();
    const double tEnd = Timer();
    clock.join();
    s.sim->Ok("fault clear");

    VideoFigures f;
    const long requests = s.Count8() - before;
    f.passesPerSecond = (requests - 1) / (tEnd - TIMEOUT - t0);
    f.cpuShare = (b.cpu - a.cpu) / (b.wall - a.wall);
    f.sleepsPerSecond = (b.sleeps - a.sleeps) / (b.wall - a.wall);
    return f;
}

// The same passes made by a bare client (no engine, no drawing) against a
// fresh simulator of the same kind: what the simulated line delivers on this
// machine right now. The program's figures divided by these show what the
// program itself loses.
struct Bare {
    double passesPerSecond = 0;
    PassTimes pass;
};

Bare BareClient(const std::vector<std::string>& sensor, bool video, bool fourBlocks,
                double seconds) {
    std::vector<std::string> args = sensor;
    args.insert(args.end(), {"--latency-ms", "0", "--noise", "0"});
    tavrik::test::SimProcess sim(args);
    tavrik::test::RawPort port(sim.device());
    std::vector<tavrik::test::Bytes> pass = {tavrik::test::RequestFrame(8)};
    std::vector<std::size_t> lengths = {36};
    if (video && fourBlocks) {
        for (std::uint16_t start : {0, 64, 128, 192}) {
            pass.push_back(tavrik::test::RequestFrame(
                9, {start, start == 192 ? std::uint16_t{1} : std::uint16_t{0}}));
            lengths.push_back(128);
        }
    } else if (video) {
        pass.push_back(tavrik::test::RequestFrame(11));
        lengths.push_back(512);
    }
    const double t0 = Timer();
    long passes = 0;
    std::vector<double> ms;
    while (Timer() - t0 < seconds) {
        const double start = Timer();
        for (std::size_t i = 0; i < pass.size(); ++i) {
            port.Write(pass[i]);
            if (port.Read(lengths[i], 3000).size() != lengths[i]) {
                std::fprintf(stderr, "bare client: reply missing\n");
                return {};
            }
        }
        ms.push_back(1000 * (Timer() - start));
        ++passes;
    }
    return {passes / (Timer() - t0), Stats(ms)};
}

const char* Verdict(bool ok) { return ok ? "ok" : "MISSED"; }

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(2.0, std::atof(argv[1])) : 8.0;
    setenv("TAVRIK_HEADLESS", "1", 1);
    engine::InitHeadless();

    const double runLimit = kLineBytesPerSecond / kRunPassBytes;
    const double video4Limit = kLineBytesPerSecond / kVideoPassBytesFourBlocks;
    const double video1Limit = kLineBytesPerSecond / kVideoPassBytesOneBlock;

    std::printf("live_bench: %.0f s per measurement, paced simulator, headless\n", seconds);

    RunFigures run;
    VideoFigures video4, video1;
    {
        std::printf("sensor 1-78 (board type 0)\n");
        Session s({"--sensor", "1-78"});
        run = MeasureRunMode(seconds);
        video4 = MeasureVideoMode(s, seconds);
    }
    {
        std::printf("sensor 2-250 (board type 200)\n");
        Session s({"--sensor", "2-250"});
        video1 = MeasureVideoMode(s, seconds);
    }
    RunFigures unpaced;
    {
        std::printf("sensor 1-78, unpaced\n");
        Session s({"--sensor", "1-78", "--no-pacing"});
        unpaced = MeasureRunMode(std::min(seconds, 4.0));
    }

    std::printf("bare client, same simulators\n");
    const Bare bareRun = BareClient({"--sensor", "1-78"}, false, false, seconds);
    const Bare bareVideo4 = BareClient({"--sensor", "1-78"}, true, true, seconds);
    const Bare bareVideo1 = BareClient({"--sensor", "2-250"}, true, false, seconds);

    const double cpuMax = std::max({run.cpuShare, video4.cpuShare, video1.cpuShare});

    std::printf("\n%-32s %9s %9s %8s %7s %9s %8s\n", "", "passes/s", "limit/s", "ratio", "target",
                "bare/s", "of bare");
    auto row = [](const char* what, double got, double limit, double target, double bare) {
        std::printf("%-32s %9.3f %9.3f %7.2f%% %5.0f%% %s %9.3f %7.2f%%\n", what, got, limit,
                    100 * got / limit, 100 * target, Verdict(got / limit >= target), bare,
                    100 * got / bare);
    };
    row("run mode", run.passesPerSecond, runLimit, 0.99, bareRun.passesPerSecond);
    row("video mode, board 0 (4 blocks)", video4.passesPerSecond, video4Limit, 0.98,
        bareVideo4.passesPerSecond);
    row("video mode, board 200 (1 block)", video1.passesPerSecond, video1Limit, 0.98,
        bareVideo1.passesPerSecond);
    std::printf("\nrun-mode pass time, wire %.2f ms:\n", 1000 / runLimit);
    std::printf(
        "  program      min %.2f  median %.2f (%.2f%% of the limit)  99%% %.2f  max %.2f ms\n",
        run.pass.minMs, run.pass.medianMs, 100 * (1000 / runLimit) / run.pass.medianMs,
        run.pass.p99Ms, run.pass.maxMs);
    std::printf(
        "  bare client  min %.2f  median %.2f (%.2f%% of the limit)  99%% %.2f  max %.2f ms\n",
        bareRun.pass.minMs, bareRun.pass.medianMs, 100 * (1000 / runLimit) / bareRun.pass.medianMs,
        bareRun.pass.p99Ms, bareRun.pass.maxMs);
    std::printf("\nprocessor time of this process per wall second while live:\n");
    std::printf("  run mode %.2f%%, video board 0 %.2f%%, video board 200 %.2f%%  (<= 3%% %s)\n",
                100 * run.cpuShare, 100 * video4.cpuShare, 100 * video1.cpuShare,
                Verdict(cpuMax <= 0.03));
    std::printf("  waits (voluntary context switches) per second: run %.0f, video board 0 %.0f, "
                "video board 200 %.0f;\n  processor time per wait: %.1f us, %.1f us, %.1f us\n",
                run.sleepsPerSecond, video4.sleepsPerSecond, video1.sleepsPerSecond,
                1e6 * run.cpuShare / run.sleepsPerSecond,
                1e6 * video4.cpuShare / video4.sleepsPerSecond,
                1e6 * video1.cpuShare / video1.sleepsPerSecond);
    std::printf("\nunpaced run mode: %.0f passes/s, %.1f us of processor time per pass, %.1f%% "
                "of one core\n",
                unpaced.passesPerSecond, unpaced.cpuPerPassUs, 100 * unpaced.cpuShare);
    return 0;
}
