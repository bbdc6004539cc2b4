// A simulator and the program's end of its line, for the simulator's tests.
#pragma once

#include "sim_process.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace tavrik::test {

using Words16 = std::array<std::uint16_t, 16>;

// Arguments for a fast, repeatable simulator: replies at once, no noise, no
// drift.
inline std::vector<std::string> Steady(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--no-pacing", "--noise", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// How long a test listens before it decides that no reply is coming; a
// reply without pacing comes within a few milliseconds.
constexpr int kSilenceMs = 300;

struct SimLine {
    SimProcess sim;
    RawPort port;

    explicit SimLine(const std::vector<std::string>& args = Steady())
        : sim(args), port(sim.device()) {}
    // The simulator must still run and end cleanly on SIGTERM (a crash, or a
    // sanitizer report at exit, shows here).
    ~SimLine() {
        const int status = sim.Stop();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    }

    Bytes Ask(std::uint16_t code, const Words16& words = {}, std::size_t expected = 36) {
        return port.Exchange(RequestFrame(code, words), expected);
    }
    // The 16 payload words of a 36-byte reply; empty when none came.
    std::vector<std::uint16_t> AskWords(std::uint16_t code, const Words16& words = {}) {
        const Bytes reply = Ask(code, words);
        return reply.size() == 36 ? PayloadWords(reply) : std::vector<std::uint16_t>{};
    }
    // Sends a request that gets no reply and checks that none comes.
    bool SendSilent(std::uint16_t code, const Words16& words = {}) {
        port.Write(RequestFrame(code, words));
        return port.ReadUntilQuiet(kSilenceMs, kSilenceMs).empty();
    }
    Words16 Ram() {
        Words16 w{};
        const auto got = AskWords(2);
        for (std::size_t i = 0; i < got.size() && i < w.size(); ++i)
            w[i] = got[i];
        return w;
    }
};

} // namespace tavrik::test
