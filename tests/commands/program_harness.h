// The program as the command tests drive it: start-up on the headless panel
// model, with or without the sensor simulator on COM1, a hook that runs on
// every turn of the event loop (so a test can act while a command waits
// inside it), and small readers of the panel model.
#pragma once

#include "engine.h"
#include "engine_model.h"
#include "model_probe.h"
#include "sim_process.h"

// The program's global `sync` collides with POSIX sync(), which the test
// framework's headers declare; these tests reach it as tavrik_sync.
#define sync tavrik_sync
#include "globals.h"
#undef sync

#include <functional>
#include <string>
#include <vector>

namespace harness {

// Starts the program as its start-up does (panels, defaults, port set-up,
// main panel shown) with COM1 on a device that does not exist: the port set-up
// fails at once and the panels keep their initial values.
void StartWithoutSensor();
// The same with COM1 on the simulator's pseudo-terminal: the sensor is
// identified and its parameter set fetched.
void StartWithSensor(const tavrik::test::SimProcess& sim);
// Shuts the program down and resets the engine.
void Stop();

// Delivers the queued user events (and whatever their callbacks wait for).
void DeliverUserEvents();
// Processes events until pred() holds or `seconds` have passed; returns pred().
bool ProcessUntil(const std::function<bool()>& pred, double seconds);

// Runs a function on every turn of the event loop while it lives, also inside
// the waits of a callback (several times per turn; keep it cheap). Hooks run
// oldest first.
class TurnHook {
  public:
    explicit TurnHook(std::function<void()> onTurn);
    ~TurnHook();
    TurnHook(const TurnHook&) = delete;
    TurnHook& operator=(const TurnHook&) = delete;

  private:
    std::function<void()> onTurn_;
};

// Records every change of the status text box while it lives.
class StatusTrace {
  public:
    StatusTrace();
    const std::vector<std::string>& texts() const { return texts_; }

  private:
    std::vector<std::string> texts_;
    TurnHook hook_;
};

// While it lives: once run mode has started (by any command) and shown
// `replies` replies, presses the stop button.
class RunModeStopper {
  public:
    explicit RunModeStopper(int replies);
    bool started() const { return started_; }
    int replies() const { return seen_; }

  private:
    bool started_ = false;
    bool counted_ = false;
    bool pressed_ = false;
    int seen_ = 0;
    TurnHook hook_;
};

// The simulator's processing time, in milliseconds, that
// ActDuringRunModeRequest needs (--latency-ms): a request has crossed the
// line 18.75 ms after it was written, and its reply begins 100 ms later.
constexpr const char* kSlowSensorLatencyMs = "100";
// A simulator fault, followed by "@<code>", that holds the reply to a command
// back by 300 ms.
constexpr const char* kCommandReplyDelay = "delay=300";

// While it lives: once run mode has shown `before` replies, runs `act` once
// while run mode's next request is under way: 50 to 90 ms after it was
// written, when the sensor has taken it (the simulator has logged it) and its
// reply is still more than 28 ms away. A command that `act` gives is then sent
// while that reply is still to come. A pass whose window the hook misses is
// skipped. Once `after` more replies have come in (the command's own among
// them), presses the stop button. `act` returns whether it acted (a click on
// a dimmed control does not); a refusal is not tried again. The simulator
// must have been started with --latency-ms kSlowSensorLatencyMs and have had
// no command 8 before.
//
// The receive callback empties the input queue behind each reply it takes in,
// so a reply that has arrived right behind another one is lost when the
// program takes the first in late (a busy machine). Tests give the command's
// own reply a delay (kCommandReplyDelay) so that the two arrive far apart.
class ActDuringRunModeRequest {
  public:
    ActDuringRunModeRequest(const tavrik::test::SimProcess& sim, int before,
                            std::function<bool()> act, int after);
    bool acted() const { return acted_; }

  private:
    bool started_ = false;
    bool counted_ = false;
    bool tried_ = false;
    bool acted_ = false;
    bool pressed_ = false;
    double lastLooked_ = -1;
    int before_ = 0;
    int after_ = 0;
    TurnHook hook_;
};

// Clicks the run button and returns when run mode has ended (at most
// `seconds` later).
void RunModeUntilEnded(double seconds = 10.0);

// Runs run mode until `replies` replies have arrived (or 5 s passed), then
// presses stop. The run-mode globals hold the last reply.
void RunModeFor(int replies);

// Panel model readers.
using tavrik::test::Ctrl;
using tavrik::test::Dimmed;
using tavrik::test::Num;
using tavrik::test::Text;
std::string Status();

// The requests in a simulator log with the given command code.
std::vector<tavrik::test::Bytes> RequestsWithCode(const tavrik::test::SimProcess& sim, int code);
// Bytes as "00 55 00 0C ...".
std::string Hex(const tavrik::test::Bytes& bytes, std::size_t count = 36);

// A fresh temporary directory, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

} // namespace harness
