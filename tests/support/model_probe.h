// The program's headless panel model as the program's tests read it, and the
// program started (or its panels loaded) on that model as its start-up does.
#pragma once

#include "engine_model.h"

#include <string>

namespace tavrik::test {

// A COM1 device that does not exist: the port set-up fails at once and the
// panels keep their initial values.
constexpr const char* kNoDevice = "/nonexistent/tavrik-no-such-tty";

// The control; a missing one fails the test and reads as an empty control.
const engine::Control& Ctrl(int panel, int id);
// The control's number; a control without one fails the test and reads NaN.
double Num(int panel, int id);
// The control's text; a control without one fails the test and reads "".
std::string Text(int panel, int id);
bool Dimmed(int panel, int id);

// Starts the program headless on a fresh engine, as its start-up does (panels,
// defaults, port set-up on what TAVRIK_COM1 names, main panel shown); fails
// the test (fatally) when start-up fails.
void StartProgram();

// Loads both panels of the resource file as start-up loads them, with the
// program's callbacks, on a fresh headless engine and without a port; fails
// the test (fatally) when a panel does not load.
void LoadPanels();

} // namespace tavrik::test
