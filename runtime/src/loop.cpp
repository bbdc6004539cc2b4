// The engine's event loop: ProcessSystemEvents and RunUserInterface.
//
// One turn of the loop, on the user-interface thread:
//   1. the window system's pending input, timers and repaints (nothing
//      headless);
//   2. the serial ports: bytes that arrived, hang-ups, receive callbacks;
//   3. the user events that are queued, each taken off the queue before its
//      callback runs, so a callback may nest ProcessSystemEvents;
//   when no user event is queued, step 2 waits for a port to become readable
//   (about 1 ms in ProcessSystemEvents, up to 5 ms in RunUserInterface).
// The wait keeps a program that polls in a tight loop around
// ProcessSystemEvents cheap on the processor, while a byte that arrives
// during the wait is handled at once.
#include "engine.h"
#include "internal.h"

namespace {

// Waits in milliseconds when a turn found nothing to do.
constexpr int kProcessWaitMs = 1;
constexpr int kIdleWaitMs = 5;

// User events delivered in one turn at most. Callbacks can queue new events
// while they run; the bound makes every turn end and lets the ports have
// their say between long bursts.
constexpr int kMaxUserEventsPerTurn = 64;

// One turn. The ports are waited for (up to waitMs) only when no user event
// is queued; a poll with a time limit returns at once when a port is ready,
// so one poll per turn serves both the look and the wait.
void Turn(int waitMs) {
    engine::detail::ViewProcessEvents();
    engine::detail::PumpPorts(engine::detail::HaveUserEvents() ? 0 : waitMs);
    for (int i = 0; i < kMaxUserEventsPerTurn && engine::detail::DispatchOneUserEvent(); ++i) {
    }
}

} // namespace

int ProcessSystemEvents() {
    Turn(kProcessWaitMs);
    return 0;
}

int RunUserInterface() {
    while (!engine::detail::QuitRequested()) {
        Turn(kIdleWaitMs);
    }
    const int code = engine::detail::QuitCode();
    engine::detail::ClearQuit();
    return code;
}
