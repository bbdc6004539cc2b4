// The engine's headless model of panels, controls and graphs, as the test
// harness, the Qt view and command-line tools see it.
//
// The model is the truth: the program changes it through engine.h, the Qt
// view mirrors it on screen and turns a person's input into the user actions
// below. A test reads every value, attribute, plot and cursor here and acts
// as a user would with the same user actions. Nothing here is for the
// application libraries; they see only engine.h.
#pragma once

#include "engine.h"

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

enum class CtrlKind {
    CommandButton,
    ToggleButton,
    Numeric, // edit or read-out (indicator)
    Ring,    // drop-down list of labelled values
    RadioButton,
    CheckBox,
    Switch, // two-state switch with on and off texts
    TextMessage,
    TextBox, // lines of text, replaceable one by one
    Decoration,
    Picture,
    Graph,
    StripChart,
};

enum class DataType { None, UInt16, Int, Double, Float, String };

// A value in the control's own data type.
using Value = std::variant<std::monostate, std::uint16_t, int, double, float, std::string>;

struct RingItem {
    std::string label;
    double value = 0;
};

enum class PlotKind { XY, Rectangle };

struct Plot {
    int handle = 0;
    PlotKind kind = PlotKind::XY;
    std::vector<double> x, y;              // XY: the points
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // Rectangle: the corners
    int color = 0;                         // line colour (XY) or frame colour
    int fillColor = 0;                     // Rectangle only
    int plotStyle = 0, pointStyle = 0, lineStyle = 0;
};

struct Cursor {
    double x = 0, y = 0;
};

struct Axis {
    int mode = kScaleAuto;
    double min = 0, max = 0;
};

struct Trace {
    int color = 0;
    std::vector<double> points; // oldest first, at most the chart's points per screen
};

struct Control {
    int id = 0;
    std::string name; // the program's name for it, e.g. "PANEL_BTNRun"
    CtrlKind kind = CtrlKind::TextMessage;
    std::string label;                            // what the user reads; also the accessible name
    int left = 0, top = 0, width = 0, height = 0; // pixels on the panel; a text message
                                                  // made by NewCtrl has 0 x 0: sized to fit
    DataType type = DataType::None;
    Value value;
    double min = 0, max = 0; // range of a numeric value
    int precision = 0;       // digits shown after the point (numeric)
    bool indicator = false;  // read-out: the user cannot change it
    std::vector<RingItem> items;
    bool dimmed = false;
    bool visible = true;
    std::string callbackName;
    CtrlCallbackPtr callback = nullptr;
    void* callbackData = nullptr;
    std::string onText, offText; // switch and toggle button texts
    int color = -1;              // -1: the view's default
    int textColor = -1;
    int textBgColor = -1;
    int pointSize = 0; // 0: the view's default
    std::string font;
    std::vector<std::string> lines; // text box
    std::string imageFile;          // picture: the resolved path of the image shown, "" if none
    // Graph:
    std::vector<Plot> plots;
    int nextPlotHandle = 1;
    std::map<int, Cursor> cursors; // by cursor number (1-based)
    Axis xAxis, yAxis;
    std::string xLabel, yLabel;
    // Strip chart:
    int numTraces = 1;
    int pointsPerScreen = 100;
    int scrollMode = 0;
    // traces[0 .. numTraces-1] are plotted. An entry past numTraces only keeps
    // a colour set (SetTraceAttribute) ahead of raising the number of traces;
    // it has no points.
    std::vector<Trace> traces;
    // Bumped on every change, so a view can tell what to redraw.
    std::uint64_t revision = 0;
};

struct Panel {
    int handle = 0;
    int resourceId = 0;
    int parent = 0;   // handle of the parent panel, 0 for a top-level panel
    std::string name; // the program's name for it, e.g. "PANEL"
    std::string title;
    int width = 0, height = 0;
    std::string callbackName;
    PanelCallbackPtr callback = nullptr;
    void* callbackData = nullptr;
    bool visible = false;
    std::map<int, Control> controls; // by control ID
    std::uint64_t revision = 0;      // bumped on every change of the panel or a control
};

// ---------------------------------------------------------------------------
// Reading the model.

// Handles of all loaded panels, in load order.
std::vector<int> PanelHandles();
const Panel* FindPanel(int panelHandle);
const Control* FindControl(int panelHandle, int controlId);
// Finds a control by its name ("PANEL_BTNRun") or, failing that, by its label.
const Control* FindControlByName(int panelHandle, const std::string& nameOrLabel);
// Bumped on every change anywhere in the model (panels loaded, discarded,
// shown, any control changed).
std::uint64_t ModelRevision();

// ---------------------------------------------------------------------------
// Acting as the user. Each call queues the engine events that the action
// raises; they are delivered to the callbacks by the next
// ProcessSystemEvents (or the idle loop of RunUserInterface), in order.
// A dimmed or invisible control, or a hidden panel, takes no user action
// (the call returns false).

// Mouse press and release on a control: command button: EVENT_LEFT_CLICK,
// then EVENT_COMMIT. Toggle button: the value flips, EVENT_VAL_CHANGED, then
// EVENT_COMMIT. Check box, radio button, switch: the value flips,
// EVENT_VAL_CHANGED, EVENT_COMMIT.
bool UserClick(int panelHandle, int controlId);
// Mouse press only (the button held down): EVENT_LEFT_CLICK.
bool UserMousePress(int panelHandle, int controlId);
// Space or Enter on a focused button: EVENT_COMMIT only.
bool UserKeyActivate(int panelHandle, int controlId);
// The user changes a value (types a number and presses Enter, picks a ring
// item, ticks a box): the value is coerced as SetCtrlVal does, then
// EVENT_VAL_CHANGED and EVENT_COMMIT.
bool UserSetValue(int panelHandle, int controlId, double value);
bool UserSetValue(int panelHandle, int controlId, const std::string& text);
// The close box of a panel: EVENT_CLOSE to the panel callback. The panel does
// not close by itself.
bool UserClosePanel(int panelHandle);
// Queues one raw event (control 0: a panel event).
void PostUserEvent(int panelHandle, int controlId, int event, int eventData1 = 0,
                   int eventData2 = 0);
// True while user events wait for delivery.
bool UserEventsPending();

// ---------------------------------------------------------------------------
// File dialogs, headless: each FileSelectPopup takes the next scripted answer;
// with none left it answers kNoFileSelected (cancel).
struct FileDialogAnswer {
    int result = kNoFileSelected; // kNoFileSelected, 1, 2, or a negative error
    std::string path;
};
struct FileDialogCall {
    std::string directory, fileSpec, filter, title;
    int buttonLabel = 0, restrictDirectory = 0, restrictExtension = 0, allowCancel = 0,
        allowMakeDirectory = 0;
};
void ScriptFileDialog(const FileDialogAnswer& answer);
// Every dialog asked for since the last ResetForTests, oldest first.
const std::vector<FileDialogCall>& FileDialogCalls();

// ---------------------------------------------------------------------------
// Running headless.

// Starts the engine without a window, whatever the environment says.
// Returns 1.
int InitHeadless();
// True when the engine runs without a window.
bool IsHeadless();
// Discards every panel, drops queued events, scripted answers and recorded
// dialogs, closes every port, and clears the quit request. For tests.
void ResetForTests();

} // namespace engine
