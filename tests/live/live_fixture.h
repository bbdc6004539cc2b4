// A started program against a simulated sensor: the simulator on a pty as
// COM1, the program's start-up (identification and parameter fetch) run
// headless, and the simulator's request log read back.
#pragma once

#include "TavrikScope231TL.h"
#include "com232.h"
#include "engine.h"
#include "engine_model.h"
#include "gui.h"
#include "model_probe.h"
#include "panel_ids.h"
#include "sim_process.h"
// The program's global `sync` collides with POSIX sync(), which the test
// framework's headers declare; the tests do not use it.
#define sync tavrik_sync_unused
#include "globals.h"
#undef sync

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace live {

using tavrik::test::Bytes;

// The command code of a request frame.
int Code(const Bytes& frame);
std::vector<std::uint16_t> Payload(const Bytes& frame);

using tavrik::test::Ctrl;
using tavrik::test::Dimmed;
using tavrik::test::Num;
using tavrik::test::Text;

class Live : public ::testing::Test {
  protected:
    void TearDown() override;

    // Starts the simulator with these arguments (repeatable replies: no
    // noise) and the program on it. Fails the test when start-up did not
    // identify the sensor.
    void Start(const std::vector<std::string>& simArgs = {});

    // Number of requests the simulator has received, and those after the
    // first `from`, once the line has been quiet for a moment.
    std::size_t RequestCount();
    std::vector<Bytes> RequestsSince(std::size_t from);

    // Delivers queued user actions; a live loop started by one of them runs
    // inside this call until it ends.
    void DeliverUserEvents();

    std::unique_ptr<tavrik::test::SimProcess> sim;
};

// Installs a receive callback that takes in replies as the program's own
// does, and performs `action` once, after the `n`-th reply. Run mode keeps
// the callback installed for its whole run.
void ActAfterReplies(int n, void (*action)());
// Replies taken in by that callback so far.
int RepliesSeen();

} // namespace live
