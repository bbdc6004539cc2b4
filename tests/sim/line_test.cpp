// The simulator's line: the pseudo-terminal, request framing, the request
// log, faults, hang-up, standard-input commands and the pacing at 19200 baud.
#include "sim_line.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace tavrik::test;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// Runs the sensor simulator in a child process behind a pseudo-terminal and talks to it as the
// program would, through a RawPort and requests built by RequestFrame. SimLine pairs a simulator
// with an open port and offers Ask, AskWords and SendSilent for one request at a time, while
// Command and Ok send text commands to the simulator's standard input. Faults, set by command or
// by --fault at start, change the replies to given codes for a given count or until cleared, and
// the tests compare each faulty reply with a good one from the same simulator. Timing checks
// measure with steady_clock and leave a margin around each bound.
double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SimLine, TheDeviceIsRaw19200Baud8N1) {
    SimProcess sim(Steady());
    // rfind at position 0 is a prefix test: the device must be a pseudo-terminal slave.
    ASSERT_EQ(sim.device().rfind("/dev/pts/", 0), 0u);
    const int fd = open(sim.device().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios tio{};
    ASSERT_EQ(tcgetattr(fd, &tio), 0);
    EXPECT_EQ(cfgetispeed(&tio), B19200);
    EXPECT_EQ(cfgetospeed(&tio), B19200);
    // 8 data bits, no parity and one stop bit, with neither line editing nor echo, so bytes pass
    // through unchanged.
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
    close(fd);
}

TEST(SimLine, ClosingAndReopeningTheDeviceKeepsTheSensorThere) {
    SimProcess sim(Steady());
    // Three open-and-close rounds each get a full reply, and the WaitHangup afterwards shows the
    // closes left no hang-up behind.
    for (int round = 0; round < 3; ++round) {
        RawPort port(sim.device());
        EXPECT_EQ(port.Exchange(RequestFrame(5), 36).size(), 36u) << "round " << round;
    }
    RawPort port(sim.device());
    EXPECT_FALSE(port.WaitHangup(100));
}

TEST(SimLine, TheLogHoldsEveryRequestExactly) {
    SimLine s;
    const Bytes a = RequestFrame(5, {0x1234});
    const Bytes b = RequestFrame(9, {192, 1});
    const Bytes c =
        RequestFrame(0x0177, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0xFFFF});
    s.port.Exchange(a, 36);
    // Reply lengths depend on the code: 36 bytes for code 5, 128 for code 9.
    s.port.Exchange(b, 128);
    s.port.Write(c); // unknown code: logged, not answered
    // Waits for the line to go quiet so the unanswered request has been taken in before the log is
    // read.
    s.port.ReadUntilQuiet(100, 100);
    EXPECT_EQ(s.sim.Requests(), (std::vector<Bytes>{a, b, c}));
}

TEST(SimLine, GarbageBeforeARequestIsSkipped) {
    SimLine s;
    const Bytes request = RequestFrame(10);
    // The last junk starts like a reply header (sync bytes 0x00 0xAA and code 5), so the simulator
    // must not take it for a request.
    for (const Bytes& junk : {Bytes{0xFF}, Bytes{0x00}, Bytes{0x55, 0xAA, 0x00, 0x00},
                              Bytes{0x00, 0xAA, 0x00, 0x05, 0x13}}) {
        const Bytes reply = s.port.Exchange(Concat(junk, request), 36);
        ASSERT_EQ(reply.size(), 36u);
        // Byte 3 is the low byte of the code echoed back in the reply.
        EXPECT_EQ(reply[3], 10);
    }
    for (const Bytes& logged : s.sim.Requests())
        EXPECT_EQ(logged, request);
}

TEST(SimLine, ARequestArrivingInPiecesIsAnswered) {
    SimLine s;
    const Bytes request = RequestFrame(5, {7});
    // Pieces of 1, 5 and 18 bytes, 2 ms apart; 18 cuts the 36-byte request into two halves.
    for (std::size_t piece : {1u, 5u, 18u}) {
        SCOPED_TRACE(piece);
        for (std::size_t at = 0; at < request.size(); at += piece) {
            s.port.Write(Bytes(request.begin() + at,
                               request.begin() + std::min(request.size(), at + piece)));
            std::this_thread::sleep_for(2ms);
        }
        const Bytes reply = s.port.Read(36, 3000);
        ASSERT_EQ(reply.size(), 36u);
        // For code 5 the first payload word comes back as sent.
        EXPECT_EQ(PayloadWords(reply)[0], 7);
    }
}

TEST(SimLine, AHalfRequestIsDroppedAfterAPause) {
    SimLine s;
    const Bytes request = RequestFrame(5, {9});
    s.port.Write(Bytes(request.begin(), request.begin() + 20));
    // The pause drops the 20 bytes already sent, so the full request that follows is answered and
    // is the only one logged.
    std::this_thread::sleep_for(400ms);
    const Bytes reply = s.port.Exchange(request, 36);
    ASSERT_EQ(reply.size(), 36u);
    EXPECT_EQ(PayloadWords(reply)[0], 9);
    EXPECT_EQ(s.sim.Requests(), std::vector<Bytes>{request});
}

// One row: the fault name, the request, and the reply length before and after the fault; check,
// when set, compares the faulty reply with the good one.
struct FaultCase {
    const char* fault;
    std::uint16_t code;
    Words16 payload;
    std::size_t normal;   // reply length without the fault
    std::size_t expected; // with it
    std::function<void(const Bytes& faulty, const Bytes& good)> check;
};

TEST(SimLine, EachFaultDoesWhatItSays) {
    // Normal lengths differ by code: 72 bytes for code 7, 128 for code 9 with payload 64, and 512
    // for code 11.
    const FaultCase cases[] = {
        {"noreply", 5, {}, 36, 0, nullptr},
        {"badsync",
         10,
         {},
         36,
         36,
         [](const Bytes& f, const Bytes& g) {
             EXPECT_EQ(f[0], 0x00);
             EXPECT_EQ(f[1], 0xAB);
             EXPECT_EQ(Bytes(f.begin() + 2, f.end()), Bytes(g.begin() + 2, g.end()));
         }},
        {"badecho",
         10,
         {},
         36,
         36,
         [](const Bytes& f, const Bytes& g) {
             EXPECT_EQ(f[2], 0x00);
             EXPECT_EQ(f[3], 11);
             EXPECT_EQ(PayloadWords(f), PayloadWords(g));
         }},
        {"short",
         8,
         {},
         36,
         35,
         [](const Bytes& f, const Bytes& g) { EXPECT_EQ(f, Bytes(g.begin(), g.end() - 1)); }},
        {"long",
         2,
         {},
         36,
         37,
         [](const Bytes& f, const Bytes& g) { EXPECT_EQ(f, Concat(g, {0x00})); }},
        {"garbage",
         5,
         {},
         36,
         39,
         [](const Bytes& f, const Bytes& g) {
             EXPECT_EQ(f, Concat({0xE5, 0x3C, 0xFF}, g));
         }},
        {"fw71",
         7,
         {},
         72,
         71,
         [](const Bytes& f, const Bytes& g) { EXPECT_EQ(f, Bytes(g.begin(), g.end() - 1)); }},
        {"fw73", 7, {}, 72, 73, nullptr},
        {"block-short", 9, {64}, 128, 127, nullptr},
        {"block-short", 11, {}, 512, 511, nullptr},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + " on code " + std::to_string(c.code));
        SimLine s;
        // The good reply is taken before the fault is set, so check has a reference from the same
        // simulator.
        const Bytes good = s.Ask(c.code, c.payload, c.normal);
        ASSERT_EQ(good.size(), c.normal);
        ASSERT_EQ(s.sim.Command(std::string("fault ") + c.fault), "ok");
        auto ask = [&] {
            // With an expected length of 0 there is nothing to wait for, so the request is written
            // and the line read until it stays silent.
            if (c.expected > 0) return s.Ask(c.code, c.payload, c.expected);
            s.port.Write(RequestFrame(c.code, c.payload));
            return s.port.ReadUntilQuiet(kSilenceMs, kSilenceMs);
        };
        const Bytes faulty = ask();
        ASSERT_EQ(faulty.size(), c.expected);
        if (c.check) c.check(faulty, good);
        // The fault stays until cleared.
        EXPECT_EQ(ask().size(), c.expected);
        ASSERT_TRUE(s.sim.Ok("fault clear"));
        EXPECT_EQ(s.Ask(c.code, c.payload, c.normal).size(), c.normal);
    }
}

TEST(SimLine, DelayedRepliesComeLate) {
    SimLine s;
    // The delay applies only to code 5; 390 rather than 400 leaves room for timer slack.
    ASSERT_TRUE(s.sim.Ok("fault delay=400@5"));
    auto t = Clock::now();
    EXPECT_EQ(s.Ask(5).size(), 36u);
    EXPECT_GE(MsSince(t), 390.0);
    t = Clock::now();
    EXPECT_EQ(s.Ask(10).size(), 36u);
    EXPECT_LT(MsSince(t), 300.0) << "other codes are not delayed";
}

TEST(SimLine, FaultsKeepToTheirCodeAndCount) {
    SimLine s;
    // Counts: code 8 stays silent twice and code 10 echoes a wrong code once; other codes and
    // later requests are answered as usual.
    ASSERT_TRUE(s.sim.Ok("fault noreply@8x2"));
    ASSERT_TRUE(s.sim.Ok("fault badecho@10x1"));
    EXPECT_EQ(s.Ask(5).size(), 36u);
    EXPECT_TRUE(s.SendSilent(8));
    // badecho raises the echoed code from 10 to 11 for its single use.
    EXPECT_EQ(s.Ask(10)[3], 11);
    EXPECT_EQ(s.Ask(10)[3], 10);
    EXPECT_TRUE(s.SendSilent(8));
    EXPECT_EQ(s.Ask(8).size(), 36u);
    // Header faults pass over replies without a header and wait for a frame.
    ASSERT_TRUE(s.sim.Ok("fault badsyncx1"));
    // The 72-byte code-7 reply passes unchanged, so the single badsync is still pending for the
    // next code-5 reply.
    EXPECT_EQ(s.Ask(7, {}, 72).size(), 72u);
    EXPECT_EQ(s.Ask(5)[1], 0xAB);
    EXPECT_EQ(s.Ask(5)[1], 0xAA);
}

TEST(SimLine, FaultsCanBeGivenAtStart) {
    // Both spellings, --fault value and --fault=value, are accepted.
    SimLine s(Steady({"--fault", "noreply@10x1", "--fault=short@5"}));
    EXPECT_TRUE(s.SendSilent(10));
    EXPECT_EQ(s.Ask(10).size(), 36u);
    EXPECT_EQ(s.Ask(5, {}, 35).size(), 35u);
}

TEST(SimLine, BadCommandsAreAnsweredWithAnError) {
    SimProcess sim(Steady());
    for (const char* bad :
         {"fault nosuch", "fault delay", "fault delay=x", "fault noreply=3", "fault fw71@7",
          "fault noreply@", "fault noreplyx0", "fault short@8y", "fault hangup-after=2x1", "object",
          "object -5", "object big", "position", "in0 70000", "dance"}) {
        const std::string answer = sim.Command(bad);
        // Every malformed command must get an answer that starts with "error ".
        EXPECT_EQ(answer.rfind("error ", 0), 0u) << bad << " -> " << answer;
    }
    EXPECT_TRUE(sim.Ok("  object   1234.5  "));
    // A bad --fault at start makes the constructor throw instead of leaving a running simulator.
    EXPECT_THROW(SimProcess(Steady({"--fault", "bogus"}), 2000), std::runtime_error)
        << "a bad --fault stops the start";
}

TEST(SimLine, In0IsReportedInRunMode) {
    SimLine s;
    ASSERT_TRUE(s.sim.Ok("in0 1"));
    // in0 shows up as payload word 13 of the code 8 reply.
    EXPECT_EQ(s.AskWords(8)[13], 1);
}

TEST(SimLine, HangupAfterClosesTheLineBehindTheLastReply) {
    SimLine s;
    // After two replies the line hangs up: the first (code 5) leaves it open, and the second (code
    // 9) is sent in full before the hang-up.
    ASSERT_TRUE(s.sim.Ok("fault hangup-after=2"));
    EXPECT_EQ(s.Ask(5).size(), 36u);
    EXPECT_FALSE(s.port.WaitHangup(50));
    s.port.Write(RequestFrame(9, {0, 0}));
    EXPECT_EQ(s.port.Read(128, 3000).size(), 128u) << "the last reply still goes out";
    EXPECT_TRUE(s.port.WaitHangup(2000));
    // The simulator itself is still there and answers commands.
    EXPECT_TRUE(s.sim.Ok("object 100"));
}

TEST(SimLine, HangupAfterZeroClosesAtOnce) {
    SimLine s;
    // With 0 the line closes without any request.
    ASSERT_TRUE(s.sim.Ok("fault hangup-after=0"));
    EXPECT_TRUE(s.port.WaitHangup(2000));
}

TEST(SimLine, TheLinkPointsAtTheDeviceUntilTheSimulatorEnds) {
    TempDir dir;
    const std::string link = dir.File("ttyTAVRIK");
    ASSERT_EQ(symlink("/nonexistent", link.c_str()), 0); // a stale link is replaced
    {
        SimProcess sim(Steady({"--link", link}));
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), sim.device());
        RawPort port(link);
        EXPECT_EQ(port.Exchange(RequestFrame(5), 36).size(), 36u);
        // Stop gives the wait status; a normal exit removes the link, as checked after the block.
        EXPECT_TRUE(WIFEXITED(sim.Stop()));
    }
    EXPECT_FALSE(std::filesystem::is_symlink(link));

    // A file that is not a link is not replaced.
    { std::ofstream(dir.File("plain")) << "x"; }
    // A regular file at the link path stops the start with an exception.
    EXPECT_THROW(SimProcess(Steady({"--link", dir.File("plain")}), 2000), std::runtime_error);
}

TEST(SimLine, QuitEndsTheSimulator) {
    SimProcess sim(Steady());
    EXPECT_TRUE(sim.Ok("quit"));
    const int status = sim.WaitExit(3000);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Paced replies: the request's 36 bytes cross the line first (18.75 ms),
// then the latency, then the reply at 1920 bytes per second.
TEST(SimLine, PacedRepliesTakeTheirTimeOnTheLine) {
    SimLine s({"--noise", "0", "--latency-ms", "1"});
    s.port.Exchange(RequestFrame(5), 36); // wake everything up once

    auto t = Clock::now();
    // 36 request bytes take 18.75 ms at 19200 baud, plus 1 ms latency, plus 18.75 ms for the
    // 36-byte reply: about 38.5 ms in all.
    ASSERT_EQ(s.port.Exchange(RequestFrame(5), 36, 3000, 0).size(), 36u);
    const double frameMs = MsSince(t);
    EXPECT_GE(frameMs, 38.0);
    EXPECT_LT(frameMs, 100.0);

    t = Clock::now();
    s.port.Write(RequestFrame(11));
    // The 512-byte reply of code 11 needs 266.67 ms on the line, so reading for 150 ms catches it
    // partway.
    const Bytes early = s.port.Read(512, 150);
    // After 150 ms about 250 bytes have crossed the line.
    EXPECT_GT(early.size(), 30u) << "bytes arrive while the reply is going out";
    EXPECT_LT(early.size(), 450u);
    const Bytes rest = s.port.Read(512 - early.size(), 3000);
    const double blockMs = MsSince(t);
    EXPECT_EQ(early.size() + rest.size(), 512u);
    EXPECT_GE(blockMs, 285.0); // 18.75 + 1 + 266.67
    EXPECT_LT(blockMs, 400.0);
}

} // namespace
