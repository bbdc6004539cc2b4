// How much the engine's event loop costs when nothing happens, and how soon
// a byte from the serial device reaches the receive callback.
//
//   engine_idle_bench [seconds]     (default 10)
//
// (a) calls ProcessSystemEvents in a loop for the given time with nothing
//     to do and prints the processor time used (user + system) as a
//     percentage of one core;
// (b) runs RunUserInterface for the same time with nothing to do (a byte
//     from another thread ends it through a receive callback that quits)
//     and prints its processor time the same way;
// (c) opens a pseudo-terminal as COM7, lets another thread write single
//     bytes to its master at irregular moments while the loop idles, and
//     prints the median and the largest delay from each write to the start
//     of the receive callback, over 200 bytes.
#include "engine.h"
#include "engine_model.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <pty.h>
#include <random>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPort = 7;
constexpr int kBytes = 200;

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

struct Latency {
    std::atomic<double> sentAt{0};
    double handledAt = 0;
    int handled = 0;
};

void OnByte(int port, int, void* data) {
    auto& latency = *static_cast<Latency*>(data);
    latency.handledAt = Timer();
    ++latency.handled;
    FlushInQ(port);
}

int IdleLoad(double seconds) {
    const double cpu0 = CpuSeconds();
    const double t0 = Timer();
    long turns = 0;
    while (Timer() - t0 < seconds) {
        ProcessSystemEvents();
        ++turns;
    }
    const double wall = Timer() - t0;
    const double cpu = CpuSeconds() - cpu0;
    std::printf("idle loop: %.1f s, %ld calls of ProcessSystemEvents (%.2f ms each), "
                "CPU %.2f%% of one core\n",
                wall, turns, wall * 1000.0 / static_cast<double>(turns), 100.0 * cpu / wall);
    return 0;
}

// Opens a pseudo-terminal pair, points COM port kPort at its slave and opens
// the port. Returns the master side, the device's end, or -1.
int OpenBenchPort() {
    int master = -1, slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return -1;
    }
    setenv("TAVRIK_COM7", name, 1);
    if (const int err = OpenComConfig(kPort, "", 19200, 0, 8, 1, 4096, 4096); err != 0) {
        std::fprintf(stderr, "OpenComConfig: %d\n", err);
        close(master);
        close(slave);
        return -1;
    }
    close(slave);
    return master;
}

void QuitOnByte(int, int, void*) { QuitUserInterface(0); }

int IdleRunUserInterface(double seconds) {
    const int master = OpenBenchPort();
    if (master < 0) return 1;
    InstallComCallback(kPort, kComEventNotify, 1, 0, QuitOnByte, nullptr);
    std::thread device([&] {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const char byte = 'q';
        if (write(master, &byte, 1) != 1) std::perror("write");
    });
    const double cpu0 = CpuSeconds();
    const double t0 = Timer();
    RunUserInterface();
    const double wall = Timer() - t0;
    const double cpu = CpuSeconds() - cpu0;
    device.join();
    CloseCom(kPort);
    close(master);
    std::printf("RunUserInterface idle: %.1f s, CPU %.2f%% of one core\n", wall,
                100.0 * cpu / wall);
    return 0;
}

int CallbackLatency() {
    const int master = OpenBenchPort();
    if (master < 0) return 1;
    Latency latency;
    InstallComCallback(kPort, kComEventNotify, 1, 0, OnByte, &latency);

    std::vector<double> delays;
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pauseUs(2000, 8000);
    for (int i = 0; i < kBytes; ++i) {
        const int before = latency.handled;
        std::thread device([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(random)));
            latency.sentAt = Timer();
            const char byte = 'x';
            if (write(master, &byte, 1) != 1) std::perror("write");
        });
        const double deadline = Timer() + 1.0;
        while (latency.handled == before && Timer() < deadline)
            ProcessSystemEvents();
        device.join();
        if (latency.handled == before) {
            std::fprintf(stderr, "byte %d never reached the callback\n", i);
            return 1;
        }
        delays.push_back(latency.handledAt - latency.sentAt);
    }
    CloseCom(kPort);
    close(master);
    std::sort(delays.begin(), delays.end());
    std::printf("receive callback latency over %d bytes: median %.3f ms, max %.3f ms\n", kBytes,
                delays[delays.size() / 2] * 1000.0, delays.back() * 1000.0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 10.0;
    if (argc > 1) {
        char* end = nullptr;
        seconds = std::strtod(argv[1], &end);
        if (end == argv[1] || *end != '\0' || !(seconds > 0)) {
            std::fprintf(stderr, "usage: %s [seconds]\n", argv[0]);
            return 2;
        }
    }
    engine::InitHeadless();
    if (IdleLoad(seconds) != 0) return 1;
    if (IdleRunUserInterface(seconds) != 0) return 1;
    return CallbackLatency();
}
