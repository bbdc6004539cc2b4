// How the engine's pieces meet inside runtime/: the panel model
// (model*.cpp), the event loop, ports and clock (loop.cpp, com*.cpp,
// clock.cpp), and the Qt window (runtime/view). Not seen outside runtime/.
#pragma once

#include <string>

namespace engine::detail {

// --- panel model -----------------------------------------------------------
// Delivers the oldest queued user event to its callback. Returns true when
// one was delivered. The event is taken off the queue before its callback
// runs, so a callback may nest ProcessSystemEvents safely.
bool DispatchOneUserEvent();
bool HaveUserEvents();
bool EngineStarted();
// The quit request of QuitUserInterface, consumed by RunUserInterface.
bool QuitRequested();
int QuitCode();
void ClearQuit();

// --- ports -----------------------------------------------------------------
// Reads whatever the open ports have ready into their input queues (as far as
// the queues have room), notices hang-ups, and runs the receive callbacks
// whose condition holds. waitMs > 0 waits up to that long for a port to
// become readable when nothing is ready. Returns true when a callback ran or
// bytes arrived.
bool PumpPorts(int waitMs);
// Closes every open port (engine reset).
void CloseAllPorts();

// --- project directory -----------------------------------------------------
// Directory of the executable, without trailing slash.
std::string ProjectDir();
// A relative name resolved against ProjectDir(); an absolute one unchanged.
std::string ResolveProjectPath(const std::string& name);

// --- window ----------------------------------------------------------------
// Implemented by runtime/view. StartView creates the Qt application and the
// view that mirrors the model; it returns false when no window system can be
// started. The hooks below are no-ops when no view was started.
bool StartView(char** argv);
bool ViewActive();
// Runs the window system's pending events (input, timers, repaints) without
// waiting. User input becomes queued user events in the model.
void ViewProcessEvents();
// Shows a real file dialog; same contract as FileSelectPopup.
int ViewFileSelect(const std::string& directory, const std::string& fileSpec,
                   const std::string& filter, const std::string& title, int buttonLabel,
                   int restrictExtension, int allowMakeDirectory, std::string* chosen);
void StopView();

} // namespace engine::detail
