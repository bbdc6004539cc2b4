// The panel model's own state and the helpers its source files share
// (model*.cpp, uir.cpp, init.cpp). Private to runtime/src.
//
// The engine API is a set of free functions on one user-interface thread, so
// the model is one process-wide State. Nothing here is locked; every caller
// runs on the user-interface thread.
#pragma once

#include "engine_model.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine::model {

// One queued engine event, as a user action raised it. control 0 is a panel
// event. The panel and control are looked up again when the event is
// delivered, so an event for something discarded meanwhile is dropped.
struct UserEvent {
    int panel = 0;
    int control = 0;
    int event = EVENT_NONE;
    int data1 = 0, data2 = 0;
};

struct State {
    // Loaded panels by handle. Handles count up from 1 and are never reused,
    // so a stale handle can never reach a panel loaded later; the map's order
    // is therefore the load order.
    std::map<int, Panel> panels;
    int nextPanelHandle = 1;
    std::uint64_t revision = 0;

    std::deque<UserEvent> events; // oldest first

    // Registered callbacks by the name the resource file uses.
    std::map<std::string, CtrlCallbackPtr, std::less<>> ctrlCallbacks;
    std::map<std::string, PanelCallbackPtr, std::less<>> panelCallbacks;

    bool quitRequested = false;
    int quitCode = 0;

    std::deque<FileDialogAnswer> dialogAnswers; // next answer first
    std::vector<FileDialogCall> dialogCalls;    // oldest first

    bool started = false;
    bool headless = true;
};

State& S();

// Drops every panel, queued event, scripted answer, recorded dialog and the
// quit request. Registered callbacks and the started state stay.
void ResetModel();

// Lookups for a call from the program. Null when unknown.
Panel* MutablePanel(int panelHandle);
Control* MutableControl(Panel& panel, int controlId);

// Records a change: bumps the control's, the panel's and the model's
// revision (or only the panel's and the model's).
void Touch(Panel& panel, Control& control);
void Touch(Panel& panel);
void TouchModel();

// --- limits ------------------------------------------------------------------
// Bounds on what one call may ask for, so a wrong argument cannot exhaust
// memory.
constexpr int kMaxTraces = 64;              // traces of a strip chart
constexpr int kMaxPointsPerScreen = 100000; // points kept per strip-chart trace
constexpr int kMaxTextBoxLines = 10000;     // lines of a text box
constexpr int kMaxPlotPoints = 1000000;     // points of one PlotXY or PlotStripChart
constexpr int kMaxCursors = 16;             // cursors of a graph

// A colour 0xRRGGBB, or -1 for the view's default.
inline bool IsColor(long long v) { return v >= -1 && v <= 0xFFFFFF; }

// --- values ------------------------------------------------------------------

// A number as the program or the user hands it in, before it is converted to
// a control's data type: integers exactly, floating values as double.
using Number = std::variant<std::int64_t, double>;

// Lowest and highest value the data type holds (as doubles; exact for every
// type but the 64-bit ones, which the model does not have).
double TypeMin(DataType type);
double TypeMax(DataType type);
bool IsNumericType(DataType type);
// Toggle button, check box, radio button and switch: values 0 and 1 only.
bool IsBinaryKind(CtrlKind kind);

// Converts n to the control's data type and range as the control would hold
// it: toward zero and wrapped to the type's width, then coerced to the nearer
// bound of [min, max]; a binary control takes any non-zero value as 1; a ring
// with items takes only one of its item values. Returns nothing when the
// control holds no number or n is not a number (NaN) or no ring item matches.
std::optional<Value> CoerceNumber(const Control& control, Number n);
// The stored value as a double (0 for a string or no value).
double ValueAsDouble(const Value& value);
// Sets a text box's lines from a text (split on '\n') and its value to match.
void SetTextBoxText(Control& control, const std::string& text);

// --- resource file -----------------------------------------------------------

// Reads a panel resource file (at most kMaxResourceFileBytes) and builds
// panel `resourceId` from it, callbacks unbound. Returns kUiBadFile for a
// missing, unreadable or malformed file, kUiNoSuchPanel when the file has no
// such panel, else 0. `why` receives a one-line reason on failure.
constexpr std::size_t kMaxResourceFileBytes = 4u << 20;
int ReadPanelResource(const std::string& path, int resourceId, Panel* panel, std::string* why);
// Parses resource text; the same results as ReadPanelResource.
int ParsePanelResource(const std::string& text, int resourceId, Panel* panel, std::string* why);

// Checks that path names a readable regular file that starts like a BMP, PNG
// or JPEG image. Returns 0 or a negative file error (kFileNotFound,
// kFileAccessDenied, kFileBadContent).
int CheckImageFile(const std::string& path);

} // namespace engine::model
