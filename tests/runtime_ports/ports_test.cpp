// The engine's serial ports, event loop and clock, over real pseudo-terminal
// pairs: the engine opens the slave as COM7, the test plays the device on
// the master.
#include "engine.h"
#include "engine_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Every PtyPort test maps this port number to the slave through TAVRIK_COM7.
constexpr int kPort = 7;

// Adds user and system CPU time of the whole process, in seconds. The timing tests compare it with
// wall time to tell waiting from spinning.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Seconds and microseconds are summed separately, then the microseconds are scaled by 1e-6.
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// What the receive callback saw. Handed to the engine as callback data.
struct Calls {
    // One entry per call, in call order; times runs parallel to masks.
    std::vector<int> masks;
    std::vector<double> times; // Timer() at each call
    // Number of Record frames running at once; maxDepth keeps the highest, so a nested call during
    // body would show 2.
    int depth = 0;
    int maxDepth = 0;
    int port = 0;
    // Runs inside the callback when set (after the call is recorded).
    void (*body)(Calls&) = nullptr;
    // Lets body write to the device side, as NestAndFeed does.
    int masterFd = -1;
};

// Engine receive callback: data must point to a Calls; it records the mask, the time and the port
// before running body.
void Record(int port, int mask, void* data) {
    auto& calls = *static_cast<Calls*>(data);
    calls.masks.push_back(mask);
    calls.times.push_back(Timer());
    calls.port = port;
    ++calls.depth;
    calls.maxDepth = std::max(calls.maxDepth, calls.depth);
    if (calls.body != nullptr) calls.body(calls);
    --calls.depth;
}

void WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t r = write(fd, bytes.data() + done, bytes.size() - done);
        // A write cut short by a signal is retried; a short write just continues from where it
        // stopped.
        if (r < 0 && errno == EINTR) continue;
        // ASSERT in a void helper returns from WriteAll only; the calling test goes on.
        ASSERT_GT(r, 0) << "write to the pseudo-terminal master failed";
        done += static_cast<std::size_t>(r);
    }
}

// Each test gets a fresh pseudo-terminal pair with port 7 open at 19200 baud, 8N1, 4096-byte
// queues and a one-second read limit.
class PtyPort : public ::testing::Test {
  protected:
    // Once per suite; SetUp resets the engine state for each test.
    static void SetUpTestSuite() { engine::InitHeadless(); }

    void SetUp() override {
        engine::ResetForTests();
        int slave = -1;
        char name[256] = {};
        ASSERT_EQ(openpty(&master_, &slave, name, nullptr, nullptr), 0);
        // Points port 7 at the slave's device name, so OpenComConfig opens this terminal.
        setenv("TAVRIK_COM7", name, 1);
        ASSERT_EQ(OpenComConfig(kPort, "", 19200, 0, 8, 1, 4096, 4096), 0);
        close(slave); // the engine holds its own descriptor of the slave
        // ComRd then waits at most one second for missing bytes.
        ASSERT_EQ(SetComTime(kPort, 1.0), 0);
    }

    void TearDown() override {
        CloseCom(kPort);
        CloseMaster();
        engine::ResetForTests();
    }

    void CloseMaster() {
        if (master_ >= 0) close(master_);
        master_ = -1;
    }

    // Fails the test if the master cannot take the bytes.
    void Send(const std::string& bytes) { WriteAll(master_, bytes); }

    // Waits until the engine's input queue holds n bytes. GetInQLen reads the
    // device itself and runs no callback, so this leaves callbacks due.
    void AwaitQueue(int n) {
        // Gives up after two seconds; the assert then reports the actual count, so more than n
        // fails too.
        const double deadline = Timer() + 2.0;
        while (GetInQLen(kPort) < n && Timer() < deadline)
            Delay(0.001);
        ASSERT_EQ(GetInQLen(kPort), n);
    }

    // Runs ProcessSystemEvents until the callback has been called `count`
    // times or a second has passed.
    static void PumpUntil(const Calls& calls, std::size_t count) {
        // Stops after a second so a callback that never fires fails the test instead of hanging
        // it.
        const double deadline = Timer() + 1.0;
        while (calls.masks.size() < count && Timer() < deadline)
            ProcessSystemEvents();
    }

    static void Pump(int turns) {
        for (int i = 0; i < turns; ++i)
            ProcessSystemEvents();
    }

    // Reads n bytes on the master side, waiting up to a second.
    std::string ReceiveAtMaster(std::size_t n) {
        std::string got;
        const double deadline = Timer() + 1.0;
        while (got.size() < n && Timer() < deadline) {
            pollfd f{master_, POLLIN, 0};
            // Polls in 50 ms steps so the one-second deadline is checked even when nothing
            // arrives.
            if (poll(&f, 1, 50) <= 0) continue;
            char buf[256];
            // Reads no more than is still missing, so extra bytes stay for a later call.
            const ssize_t r = read(master_, buf, std::min(sizeof buf, n - got.size()));
            if (r > 0) got.append(buf, static_cast<std::size_t>(r));
        }
        return got;
    }

    int master_ = -1;
    Calls calls_;
};

// --- opening and the error codes ---------------------------------------------

TEST(ComErrors, OpenComConfigReportsEachBadArgumentWithItsCode) {
    // Tests outside the fixture start and reset the engine themselves.
    engine::InitHeadless();
    engine::ResetForTests();
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    setenv("TAVRIK_COM7", name, 1);
    // Ports 9 and 10 name a missing device and a non-terminal; port 13 has no entry at all.
    setenv("TAVRIK_COM9", "/nonexistent/ttyTAVRIK", 1);
    setenv("TAVRIK_COM10", "/dev/null", 1); // exists, but is no terminal
    unsetenv("TAVRIK_COM13");               // beyond the default table

    struct Case {
        const char* what;
        int port;
        long baud;
        int parity, dataBits, stopBits, inQ, outQ;
        int expected;
    };
    const Case cases[] = {
        {"port 0", 0, 19200, 0, 8, 1, 4096, 4096, kComInvalidPortNumber},
        {"negative port", -1, 19200, 0, 8, 1, 4096, 4096, kComInvalidPortNumber},
        {"port 256", 256, 19200, 0, 8, 1, 4096, 4096, kComInvalidPortNumber},
        {"device missing", 9, 19200, 0, 8, 1, 4096, 4096, kComNoSerialPort},
        {"not a terminal", 10, 19200, 0, 8, 1, 4096, 4096, kComNoSerialPort},
        {"no device for the port", 13, 19200, 0, 8, 1, 4096, 4096, kComNoSerialPort},
        {"unsupported rate", 7, 12345, 0, 8, 1, 4096, 4096, kComInvalidParameter},
        {"zero rate", 7, 0, 0, 8, 1, 4096, 4096, kComInvalidParameter},
        {"parity 5", 7, 19200, 5, 8, 1, 4096, 4096, kComInvalidParameter},
        {"parity -1", 7, 19200, -1, 8, 1, 4096, 4096, kComInvalidParameter},
        {"4 data bits", 7, 19200, 0, 4, 1, 4096, 4096, kComInvalidParameter},
        {"9 data bits", 7, 19200, 0, 9, 1, 4096, 4096, kComInvalidParameter},
        {"0 stop bits", 7, 19200, 0, 8, 0, 4096, 4096, kComInvalidParameter},
        {"3 stop bits", 7, 19200, 0, 8, 3, 4096, 4096, kComInvalidParameter},
        {"empty input queue", 7, 19200, 0, 8, 1, 0, 4096, kComInvalidParameter},
        {"empty output queue", 7, 19200, 0, 8, 1, 4096, 0, kComInvalidParameter},
    };
    // Every bad argument must give its own code, and the failed open must leave no port open
    // behind it.
    for (const Case& c : cases) {
        EXPECT_EQ(
            OpenComConfig(c.port, "", c.baud, c.parity, c.dataBits, c.stopBits, c.inQ, c.outQ),
            c.expected)
            << c.what;
        // Ports outside 1 .. 255 are skipped here, as GetInQLen would report an invalid number for
        // them instead.
        if (c.port >= 1 && c.port <= 255) {
            EXPECT_EQ(GetInQLen(c.port), kComPortNotOpen) << c.what << ": port left open";
        }
    }
    // Every other setting the line takes opens the same device.
    EXPECT_EQ(OpenComConfig(7, "", 9600, 2, 7, 2, 16, 16), 0);
    EXPECT_EQ(OpenComConfig(7, "", 115200, 1, 5, 1, 1, 1), 0);
    EXPECT_EQ(CloseCom(7), 0);
    close(master);
    close(slave);
}

TEST(ComDevices, PortNumbersMapToTheDefaultTableUnlessTheEnvironmentSaysOtherwise) {
    struct Case {
        int port;
        const char* device;
    };
    // Ports 1-4 map to ttyS0-3, 5-8 to ttyUSB0-3 and 9-12 to ttyACM0-3; from 13 on there is no
    // device, yet the call returns 0 with an empty name.
    const Case table[] = {
        {1, "/dev/ttyS0"},
        {4, "/dev/ttyS3"},
        {5, "/dev/ttyUSB0"},
        {8, "/dev/ttyUSB3"},
        {9, "/dev/ttyACM0"},
        {12, "/dev/ttyACM3"},
        {13, ""},
        {255, ""},
    };
    char device[64];
    for (const Case& c : table) {
        // Clears any override so the default table is what is checked.
        unsetenv(("TAVRIK_COM" + std::to_string(c.port)).c_str());
        EXPECT_EQ(GetComPortDevice(c.port, device, sizeof device), 0) << c.port;
        EXPECT_STREQ(device, c.device) << c.port;
    }
    setenv("TAVRIK_COM2", "/dev/pts/42", 1);
    EXPECT_EQ(GetComPortDevice(2, device, sizeof device), 0);
    EXPECT_STREQ(device, "/dev/pts/42");
    setenv("TAVRIK_COM2", "", 1); // empty counts as unset
    EXPECT_EQ(GetComPortDevice(2, device, sizeof device), 0);
    EXPECT_STREQ(device, "/dev/ttyS1");
    unsetenv("TAVRIK_COM2");

    EXPECT_EQ(GetComPortDevice(0, device, sizeof device), kComInvalidPortNumber);
    EXPECT_EQ(GetComPortDevice(256, device, sizeof device), kComInvalidPortNumber);
    char small[10] = "untouched";
    // "/dev/ttyUSB0" needs 13 bytes with its terminator, more than 10; the call fails and leaves
    // an empty string.
    EXPECT_LT(GetComPortDevice(5, small, sizeof small), 0) << "/dev/ttyUSB0 does not fit";
    EXPECT_STREQ(small, "");
}

TEST(ComErrors, CallsOnAPortThatIsNotOpenFailWithoutHarm) {
    engine::InitHeadless();
    engine::ResetForTests();
    char buf[8] = {};
    for (const int port : {5, 0, 256}) {
        // Port 5 is valid but was never opened; 0 and 256 are outside 1 .. 255.
        const int expected = port == 5 ? kComPortNotOpen : kComInvalidPortNumber;
        EXPECT_EQ(CloseCom(port), expected) << port;
        EXPECT_EQ(SetComTime(port, 1.0), expected) << port;
        EXPECT_EQ(SetCTSMode(port, 0), expected) << port;
        EXPECT_EQ(ComWrt(port, "x", 1), expected) << port;
        EXPECT_EQ(ComRd(port, buf, 1), expected) << port;
        EXPECT_EQ(FlushInQ(port), expected) << port;
        EXPECT_EQ(FlushOutQ(port), expected) << port;
        EXPECT_EQ(GetInQLen(port), expected) << port;
        EXPECT_EQ(InstallComCallback(port, kComEventNotify, 1, 0, Record, nullptr), expected)
            << port;
        // Even switching the callback off needs an open, valid port.
        EXPECT_EQ(InstallComCallback(port, 0, 0, 0, nullptr, nullptr), expected) << port;
    }
}

TEST_F(PtyPort, ClosingTwiceIsHarmlessAndReopeningStartsAfresh) {
    // "stale" is queued and a callback installed, so the reopen below can be seen to drop both.
    Send("stale");
    AwaitQueue(5);
    ASSERT_EQ(InstallComCallback(kPort, kComEventNotify, 1, 0, Record, &calls_), 0);
    // Opening the open port again closes it first: empty queue, no callback.
    ASSERT_EQ(OpenComConfig(kPort, "", 19200, 0, 8, 1, 4096, 4096), 0);
    EXPECT_EQ(GetInQLen(kPort), 0);
    Send("x");
    AwaitQueue(1);
    // With the old callback still installed, "x" with a notify count of 1 would have called
    // Record.
    Pump(5);
    EXPECT_TRUE(calls_.masks.empty());
    EXPECT_EQ(CloseCom(kPort), 0);
    EXPECT_EQ(CloseCom(kPort), kComPortNotOpen);
    EXPECT_EQ(GetInQLen(kPort), kComPortNotOpen);
}

// The port is open, so only the argument checks can fail here.
TEST_F(PtyPort, ParametersOfTheOtherCallsAreChecked) {
    char buf[4] = {};
    EXPECT_EQ(SetComTime(kPort, -1.0), kComInvalidParameter);
    EXPECT_EQ(SetCTSMode(kPort, 7), kComInvalidParameter);
    EXPECT_EQ(ComWrt(kPort, nullptr, 3), kComInvalidParameter);
    EXPECT_EQ(ComWrt(kPort, "abc", -1), kComInvalidParameter);
    EXPECT_EQ(ComRd(kPort, buf, -1), kComInvalidParameter);
    EXPECT_EQ(ComRd(kPort, nullptr, 2), kComInvalidParameter);
    // A notify count must lie between 1 and the 4096-byte input queue, and the event character
    // must fit in a byte.
    EXPECT_EQ(InstallComCallback(kPort, kComEventNotify, 0, 0, Record, &calls_),
              kComInvalidParameter);
    EXPECT_EQ(InstallComCallback(kPort, kComEventNotify, 4097, 0, Record, &calls_),
              kComInvalidParameter);
    EXPECT_EQ(InstallComCallback(kPort, kComEventChar, 1, 256, Record, &calls_),
              kComInvalidParameter);
    EXPECT_EQ(SetCTSMode(kPort, 0), 0);
    // Zero-length writes and reads succeed and move nothing.
    EXPECT_EQ(ComWrt(kPort, "abc", 0), 0);
    EXPECT_EQ(ComRd(kPort, buf, 0), 0);
}

// --- queue, reads and writes -------------------------------------------------

TEST_F(PtyPort, InputQueueHoldsAtMostItsSizeAndKeepsTheOrder) {
    // Reopening with 16-byte queues replaces the fixture's 4096-byte ones.
    ASSERT_EQ(OpenComConfig(kPort, "", 19200, 0, 8, 1, 16, 16), 0);
    std::string sent;
    for (int i = 0; i < 40; ++i)
        sent.push_back(static_cast<char>('A' + i));
    Send(sent);
    // 16 of the 40 bytes are queued; the other 24 stay with the operating system.
    AwaitQueue(16); // the rest waits in the operating system
    char buf[64] = {};
    // ComRd takes the queued bytes first and never more than asked.
    ASSERT_EQ(ComRd(kPort, buf, 10), 10);
    EXPECT_EQ(std::string(buf, 10), sent.substr(0, 10));
    // After 10 bytes are taken, GetInQLen pulls 10 more of the waiting bytes, filling the queue to
    // 16 again and leaving 14 outside.
    EXPECT_EQ(GetInQLen(kPort), 16);
    // Reads across the queue's wrap-around keep the byte order.
    ASSERT_EQ(ComRd(kPort, buf, 30), 30);
    EXPECT_EQ(std::string(buf, 30), sent.substr(10));
    EXPECT_EQ(GetInQLen(kPort), 0);
}

TEST_F(PtyPort, ComWrtSendsEveryByte) {
    std::string frame(36, '\0');
    for (int i = 0; i < 36; ++i)
        frame[static_cast<std::size_t>(i)] = static_cast<char>(i * 7);
    ASSERT_EQ(ComWrt(kPort, frame.data(), 36), 36);
    EXPECT_EQ(ReceiveAtMaster(36), frame);
}

TEST_F(PtyPort, ComRdReturnsWhatCameWithinTheTimeLimit) {
    char buf[16] = {};
    // Inside the limit: the rest arrives while ComRd waits, and it gets all.
    ASSERT_EQ(SetComTime(kPort, 1.0), 0);
    Send("12345");
    // The second half comes 50 ms after ComRd starts waiting, well inside the one-second limit.
    std::thread late([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        WriteAll(master_, "67890");
    });
    double t0 = Timer();
    EXPECT_EQ(ComRd(kPort, buf, 10), 10);
    EXPECT_LT(Timer() - t0, 0.8);
    late.join();
    EXPECT_EQ(std::string(buf, 10), "1234567890");

    // Outside the limit: the partial count, after about the limit.
    ASSERT_EQ(SetComTime(kPort, 0.2), 0);
    Send("abcde");
    t0 = Timer();
    // Only five bytes ever come, so ComRd returns 5 after about the 0.2 s limit.
    EXPECT_EQ(ComRd(kPort, buf, 10), 5);
    const double waited = Timer() - t0;
    EXPECT_GE(waited, 0.19);
    EXPECT_LT(waited, 0.8);
    EXPECT_EQ(std::string(buf, 5), "abcde");

    // A limit of zero takes what is there and does not wait.
    ASSERT_EQ(SetComTime(kPort, 0.0), 0);
    t0 = Timer();
    // Nothing is queued, so it returns 0 at once.
    EXPECT_EQ(ComRd(kPort, buf, 4), 0);
    EXPECT_LT(Timer() - t0, 0.05);
}

TEST_F(PtyPort, FlushInQDropsQueuedAndWaitingBytesAndThePendingNotify) {
    ASSERT_EQ(OpenComConfig(kPort, "", 19200, 0, 8, 1, 16, 16), 0);
    ASSERT_EQ(InstallComCallback(kPort, kComEventNotify, 10, 0, Record, &calls_), 0);
    Send(std::string(40, 'q'));
    AwaitQueue(16);
    // By now a notify count of 10 is due, with 16 bytes queued and 24 waiting outside the queue.
    Delay(0.05); // the other 24 bytes reach the terminal's own buffer
    EXPECT_EQ(FlushInQ(kPort), 0);
    // GetInQLen reads the device itself, so 0 here means the waiting bytes were dropped too.
    EXPECT_EQ(GetInQLen(kPort), 0);
    Pump(5);
    EXPECT_TRUE(calls_.masks.empty()) << "a flushed queue raised the notify event";
    EXPECT_EQ(FlushOutQ(kPort), 0);
    // The port still works after both flushes.
    Send("ok");
    char buf[4] = {};
    EXPECT_EQ(ComRd(kPort, buf, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "ok");
    ASSERT_EQ(ComWrt(kPort, "back", 4), 4);
    EXPECT_EQ(ReceiveAtMaster(4), "back");
}

// --- the receive callback -----------------------------------------------------

TEST_F(PtyPort, NotifyFiresAtTheCountAndOnlyInsideProcessSystemEvents) {
    // Count 36; 0x55 is set as event character, but only the notify bit is in the mask.
    ASSERT_EQ(InstallComCallback(kPort, kComEventNotify, 36, 0x55, Record, &calls_), 0);
    Send(std::string(35, '\x01'));
    AwaitQueue(35);
    Pump(5);
    EXPECT_TRUE(calls_.masks.empty()) << "fired below the notify count";

    Send("\x01");
    AwaitQueue(36); // GetInQLen takes the byte in but calls nobody
    EXPECT_TRUE(calls_.masks.empty()) << "fired inside GetInQLen";
    ProcessSystemEvents();
    ASSERT_EQ(calls_.masks.size(), 1u);
    EXPECT_EQ(calls_.masks[0], kComEventNotify);
    EXPECT_EQ(calls_.port, kPort);

    Pump(5);
    EXPECT_EQ(calls_.masks.size(), 1u) << "fired again without new bytes";
    // The queue now holds 37 bytes; arriving bytes make the event due again.
    Send("\x01"); // new bytes re-arm the event while the queue holds >= 36
    PumpUntil(calls_, 2);
    EXPECT_EQ(calls_.masks.size(), 2u);

    // Bytes that ComRd takes in do not call the callback either.
    ASSERT_EQ(FlushInQ(kPort), 0);
    // Reinstalling with count 4: of 8 bytes, ComRd takes 2, leaving 6, which is at least 4, so the
    // next loop turn calls back.
    ASSERT_EQ(InstallComCallback(kPort, kComEventNotify, 4, 0x55, Record, &calls_), 0);
    Send("abcdefgh");
    Delay(0.02);
    char buf[2] = {};
    ASSERT_EQ(ComRd(kPort, buf, 2), 2);
    EXPECT_EQ(calls_.masks.size(), 2u) << "fired inside ComRd";
    EXPECT_EQ(GetInQLen(kPort), 6);
    ProcessSystemEvents();
    EXPECT_EQ(calls_.masks.size(), 3u);
}

// Runs inside the first callback and pumps the loop while new bytes arrive; flushing before
// returning leaves nothing that could cause a later call.
void NestAndFeed(Calls& calls) {
    if (calls.masks.size() == 1) {
        // New bytes arrive while the callback runs, and the callback keeps
        // the loop going: the engine must not call it again meanwhile.
        WriteAll(calls.masterFd, "more");
        for (int i = 0; i < 20; ++i)
            ProcessSystemEvents();
    }
    FlushInQ(kPort);
}

TEST_F(PtyPort, CallbackIsNotReenteredForItsPortWhileItRuns) {
    calls_.body = NestAndFeed;
    calls_.masterFd = master_;
    ASSERT_EQ(InstallComCallback(kPort, kComEventNotify, 1, 0, Record, &calls_), 0);
    Send("a");
    PumpUntil(calls_, 1);
    ASSERT_EQ(calls_.masks.size(), 1u);
    // A nested call would have raised depth to 2 while the first was still running.
    EXPECT_EQ(calls_.maxDepth, 1);
}

TEST_F(PtyPort, EventCharacterAndTransmitEmptyReachTheCallbackOnlyWhenInTheMask) {
    // Count 100 keeps the notify event out of reach, so only the other two events can fire.
    ASSERT_EQ(InstallComCallback(kPort, kComEventNotify | kComEventChar | kComEventTxEmpty, 100,
                                 0x55, Record, &calls_),
              0);
    // The third byte is the event character, so the only call has the character bit alone.
    Send("ab\x55");
    PumpUntil(calls_, 1);
    ASSERT_EQ(calls_.masks.size(), 1u);
    EXPECT_EQ(calls_.masks[0], kComEventChar);

    // After the write drains, kComEventTxEmpty is reported in a separate call.
    ASSERT_EQ(ComWrt(kPort, "hello", 5), 5);
    PumpUntil(calls_, 2);
    ASSERT_EQ(calls_.masks.size(), 2u);
    EXPECT_EQ(calls_.masks[1], kComEventTxEmpty);
    EXPECT_EQ(ReceiveAtMaster(5), "hello");

    // Without those bits in the mask, neither event calls back.
    ASSERT_EQ(InstallComCallback(kPort, kComEventNotify, 100, 0x55, Record, &calls_), 0);
    Send("\x55");
    ASSERT_EQ(ComWrt(kPort, "x", 1), 1);
    Pump(10);
    EXPECT_EQ(calls_.masks.size(), 2u);

    // Mask 0 switches the callback off.
    ASSERT_EQ(InstallComCallback(kPort, 0, 36, 0x55, nullptr, nullptr), 0);
    // 200 bytes are over the count of 36 and contain the event character, yet nothing is called.
    Send(std::string(200, '\x55'));
    Pump(10);
    EXPECT_EQ(calls_.masks.size(), 2u);
}

// --- timing ------------------------------------------------------------------

TEST_F(PtyPort, AByteIsHandledWithinAFewMilliseconds) {
    ASSERT_EQ(InstallComCallback(kPort, kComEventNotify, 1, 0, Record, &calls_), 0);
    std::vector<double> latencies;
    // Ten rounds, each measuring from the write to Timer() inside the callback; the median keeps a
    // single slow round from failing the test.
    for (int i = 0; i < 10; ++i) {
        const std::size_t before = calls_.masks.size();
        double sentAt = 0;
        // The byte comes from another thread while the loop is idle.
        std::thread device([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            sentAt = Timer();
            WriteAll(master_, "z");
        });
        const double deadline = Timer() + 1.0;
        while (calls_.masks.size() == before && Timer() < deadline)
            ProcessSystemEvents();
        // sentAt is read only after join, once the thread has written it.
        device.join();
        ASSERT_EQ(calls_.masks.size(), before + 1);
        latencies.push_back(calls_.times.back() - sentAt);
        // Empties the queue so the next byte is the only one counted.
        ASSERT_EQ(FlushInQ(kPort), 0);
    }
    std::sort(latencies.begin(), latencies.end());
    EXPECT_LT(latencies[latencies.size() / 2], 0.010) << "median latency";
}

TEST(Loop, IdleProcessSystemEventsWaitsBrieflyAndCostsLittle) {
    engine::InitHeadless();
    engine::ResetForTests();
    const double cpu0 = CpuSeconds();
    const double t0 = Timer();
    for (int i = 0; i < 100; ++i)
        ProcessSystemEvents();
    const double wall = Timer() - t0;
    const double cpu = CpuSeconds() - cpu0;
    // 100 idle turns taking at least 0.08 s means each waits close to 1 ms, and CPU below half the
    // wall time means they block rather than spin.
    EXPECT_GE(wall, 0.08) << "an idle turn should wait about 1 ms";
    EXPECT_LT(wall, 1.0) << "an idle turn should wait no more than about 1 ms";
    EXPECT_LT(cpu, 0.5 * wall);
}

TEST_F(PtyPort, HangUpClosesThePortWithoutSpinning) {
    ASSERT_EQ(InstallComCallback(kPort, kComEventNotify, 1, 0, Record, &calls_), 0);
    // Closing the master hangs up the slave end the engine holds.
    CloseMaster();
    Pump(3);
    char buf[4] = {};
    // After the hang-up each port call reports kComIoError, and no callback was made for it.
    EXPECT_EQ(GetInQLen(kPort), kComIoError);
    EXPECT_EQ(ComWrt(kPort, "x", 1), kComIoError);
    EXPECT_EQ(ComRd(kPort, buf, 1), kComIoError);
    EXPECT_TRUE(calls_.masks.empty());

    const double cpu0 = CpuSeconds();
    const double t0 = Timer();
    for (int i = 0; i < 100; ++i)
        ProcessSystemEvents();
    const double wall = Timer() - t0;
    // The dead descriptor must not stop the loop from waiting.
    EXPECT_GE(wall, 0.08) << "the loop no longer waits: a dead port keeps it busy";
    EXPECT_LT(CpuSeconds() - cpu0, 0.5 * wall);

    // The port still counts as open until CloseCom, which succeeds only once.
    EXPECT_EQ(CloseCom(kPort), 0);
    EXPECT_EQ(CloseCom(kPort), kComPortNotOpen);
}

TEST_F(PtyPort, AFullQueueDoesNotMakeTheLoopSpin) {
    ASSERT_EQ(OpenComConfig(kPort, "", 19200, 0, 8, 1, 16, 16), 0);
    // The 24 bytes that do not fit keep the descriptor readable; the loop must still wait and read
    // nothing more.
    Send(std::string(40, 'f')); // more than the queue takes; nobody reads
    AwaitQueue(16);
    const double cpu0 = CpuSeconds();
    const double t0 = Timer();
    for (int i = 0; i < 100; ++i)
        ProcessSystemEvents();
    const double wall = Timer() - t0;
    EXPECT_GE(wall, 0.08) << "the loop no longer waits: the waiting bytes keep it busy";
    EXPECT_LT(CpuSeconds() - cpu0, 0.5 * wall);
    // The loop took no bytes, so the queue still holds exactly 16.
    EXPECT_EQ(GetInQLen(kPort), 16);
}

TEST_F(PtyPort, HangUpDuringComRdEndsTheWait) {
    std::thread device([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        CloseMaster();
    });
    char buf[4] = {};
    const double t0 = Timer();
    // The read limit is one second, but the hang-up after 30 ms ends ComRd with kComIoError in
    // under half a second.
    EXPECT_EQ(ComRd(kPort, buf, 4), kComIoError);
    EXPECT_LT(Timer() - t0, 0.5);
    device.join();
}

TEST_F(PtyPort, DelayWaitsWithoutRunningCallbacks) {
    ASSERT_EQ(InstallComCallback(kPort, kComEventNotify, 1, 0, Record, &calls_), 0);
    Send("d");
    AwaitQueue(1);
    const double t0 = Timer();
    // The callback is due, yet Delay only waits.
    Delay(0.05);
    const double waited = Timer() - t0;
    EXPECT_GE(waited, 0.05);
    EXPECT_LT(waited, 0.5);
    EXPECT_TRUE(calls_.masks.empty());
    // The due callback runs on the next loop turn.
    ProcessSystemEvents();
    EXPECT_EQ(calls_.masks.size(), 1u);
}

// Ends RunUserInterface with the code 7.
void QuitFromCallback(Calls&) { QuitUserInterface(7); }

TEST_F(PtyPort, RunUserInterfaceRunsTheCallbackAndReturnsTheQuitCode) {
    calls_.body = QuitFromCallback;
    // Count 3 equals the length of "end", so the delayed write causes one call, whose body stops
    // the loop.
    ASSERT_EQ(InstallComCallback(kPort, kComEventNotify, 3, 0, Record, &calls_), 0);
    std::thread device([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        WriteAll(master_, "end");
    });
    // RunUserInterface returns the code passed to QuitUserInterface.
    EXPECT_EQ(RunUserInterface(), 7);
    device.join();
    EXPECT_EQ(calls_.masks.size(), 1u);
}

} // namespace
