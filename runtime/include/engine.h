// The run-time engine as the program's code calls it: panels and controls,
// graphs, the event loop, serial ports, the clock and files.
//
// This header is all that the application libraries (app, link, panel,
// calibration, branding) see of the engine. It includes no Qt and no
// operating-system header; the engine's inner working lives in runtime/src
// (headless model, ports, clock, files) and runtime/view (the Qt window).
//
// Threading: everything runs on the one user-interface thread. Callbacks
// (control, panel and serial receive callbacks) run only from
// RunUserInterface's idle loop or from inside ProcessSystemEvents, so a
// callback that waits in a ProcessSystemEvents loop can have other callbacks
// run nested inside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------
// Event codes passed to control and panel callbacks.
enum : int {
    EVENT_NONE = 0,
    EVENT_COMMIT = 1,
    EVENT_VAL_CHANGED = 2,
    EVENT_LEFT_CLICK = 3,
    EVENT_GOT_FOCUS = 8,
    EVENT_LOST_FOCUS = 9,
    EVENT_CLOSE = 11,
};

// Control callback: panel handle, control ID, event code, callback data,
// two event data words. Returns 0.
using CtrlCallbackPtr = int (*)(int panel, int control, int event, void* callbackData,
                                int eventData1, int eventData2);
// Panel callback: the same without the control ID.
using PanelCallbackPtr = int (*)(int panel, int event, void* callbackData, int eventData1,
                                 int eventData2);
// Serial receive callback: port number, the event bits that fired, callback data.
using ComCallbackPtr = void (*)(int portNumber, int eventMask, void* callbackData);

// ---------------------------------------------------------------------------
// Callback registry. The resource file names callbacks; the program registers
// its functions under those names before it loads a panel. A name in the
// resource file that nobody registered is reported on standard error and the
// control simply has no callback.
void RegisterCtrlCallback(const char* name, CtrlCallbackPtr fn);
void RegisterPanelCallback(const char* name, PanelCallbackPtr fn);

// ---------------------------------------------------------------------------
// Start and event loop.

// Starts the engine. Returns 1 on success, 0 on failure. The engine opens a
// window when a display is available (DISPLAY or WAYLAND_DISPLAY set, or
// QT_QPA_PLATFORM given) and TAVRIK_HEADLESS is not set to 1; otherwise it
// runs headless (the panel model without a window). argv may be null.
int InitCVIRTE(void* hInstance, char** argv, int reserved);

// Loads panel resource `panelResourceId` from a panel resource file. A
// relative file name is taken relative to the project directory (see
// GetProjectDir). parentPanel 0 makes a top-level panel. Returns a positive
// panel handle, or a negative error for a missing, unreadable or malformed
// file or an unknown panel resource.
int LoadPanel(int parentPanel, const char* fileName, int panelResourceId);
int DisplayPanel(int panel);
int HidePanel(int panel);
int DiscardPanel(int panel);

// Runs the event loop until QuitUserInterface is called and control returns
// to the loop. Returns the value passed to QuitUserInterface.
int RunUserInterface();
int QuitUserInterface(int returnCode);

// Handles whatever is pending (user events, serial callbacks, window
// repaints) and returns. When nothing is pending it waits at most about
// 1 ms for the next event. Returns 0.
int ProcessSystemEvents();

// Writes the directory of the program's executable (no trailing slash) into
// dir, which holds at least kMaxPathLen bytes. Returns 0, or a negative
// error when the directory cannot be found (dir is then "").
constexpr int kMaxPathLen = 260;
int GetProjectDir(char* dir);

// ---------------------------------------------------------------------------
// Controls.

// Attribute codes used with SetCtrlAttribute / GetCtrlAttribute.
enum : int {
    kAttrDimmed = 500,
    kAttrVisible = 530,
    kAttrLeft = 531,
    kAttrTop = 532,
    kAttrColor = 550,
    kAttrLabelText = 641,
    kAttrTextColor = 680,
    kAttrTextFont = 682,
    kAttrTextPointSize = 686,
    kAttrTextBgColor = 690,
    kAttrMaxValue = 730,
    kAttrMinValue = 731,
    kAttrOnText = 940,
    kAttrOffText = 941,
    kAttrChartScrollMode = 1088,
    kAttrNumTraces = 1170,
    kAttrPointsPerScreen = 1171,
    kAttrTraceColor = 1230,
};

// Control styles for NewCtrl.
enum : int {
    kCtrlTextMessage = 160,
};

// Values are kept in the control's own data type (unsigned 16-bit, int,
// double, float or string). A value of another numeric type is converted as
// C++ converts it (toward zero, integers wrapped to the control's width) and
// then held within the control's range [min, max]: a value outside the range
// is coerced to the nearer bound. Setting a number into a string control, or
// a string into a numeric one, fails with a negative result and changes
// nothing. SetCtrlVal from the program raises no event. Results: 0, or a
// negative error (unknown panel or control, wrong kind).
int SetCtrlVal(int panel, int control, int value);
int SetCtrlVal(int panel, int control, unsigned int value);
int SetCtrlVal(int panel, int control, unsigned short value);
int SetCtrlVal(int panel, int control, double value);
int SetCtrlVal(int panel, int control, float value);
int SetCtrlVal(int panel, int control, const char* text);

int GetCtrlVal(int panel, int control, int* value);
int GetCtrlVal(int panel, int control, unsigned int* value);
int GetCtrlVal(int panel, int control, unsigned short* value);
int GetCtrlVal(int panel, int control, double* value);
int GetCtrlVal(int panel, int control, float* value);
// Copies at most size - 1 characters and always terminates the text.
int GetCtrlVal(int panel, int control, char* text, std::size_t size);
template <std::size_t N> int GetCtrlVal(int panel, int control, char (&text)[N]) {
    return GetCtrlVal(panel, control, text, N);
}

int SetCtrlAttribute(int panel, int control, int attribute, int value);
int SetCtrlAttribute(int panel, int control, int attribute, double value);
int SetCtrlAttribute(int panel, int control, int attribute, const char* text);
int GetCtrlAttribute(int panel, int control, int attribute, int* value);
int GetCtrlAttribute(int panel, int control, int attribute, double* value);

// Creates a control of the given style at (top, left) on the panel. Returns
// the new control's ID (chosen by the engine, above every ID the panel has),
// or a negative error.
int NewCtrl(int panel, int controlStyle, const char* label, int top, int left);

// Replaces the label and value of item `index` (0-based) of a ring; an index
// one past the end appends an item. Returns 0 or a negative error.
int ReplaceListItem(int panel, int control, int index, const char* label, double value);

// Replaces line `line` (0-based) of a text box. A line past the end adds
// empty lines up to it. Returns 0 or a negative error.
int ReplaceTextBoxLine(int panel, int control, int line, const char* text);

// Shows an image file in a picture control. A relative name is taken
// relative to the project directory. Returns 0, or a negative error for a
// missing or unreadable file (the picture then stays empty).
int DisplayImageFile(int panel, int control, const char* fileName);

// ---------------------------------------------------------------------------
// Graphs and strip charts.

enum : int {
    kAxisX = 0,
    kAxisLeftY = 1,
};
enum : int {
    kScaleManual = 0,
    kScaleAuto = 1,
};
enum : int {
    kDrawDelayed = 0,
    kDrawImmediate = 1,
};

// Plot handles are positive; negative results are errors.
int PlotXY(int panel, int control, const double* x, const unsigned short* y, int numberOfPoints,
           int plotStyle, int pointStyle, int lineStyle, int pointFrequency, int color);
int PlotXY(int panel, int control, const double* x, const double* y, int numberOfPoints,
           int plotStyle, int pointStyle, int lineStyle, int pointFrequency, int color);
int PlotRectangle(int panel, int control, double x1, double y1, double x2, double y2,
                  int frameColor, int fillColor);
// plotHandle -1 deletes every plot of the graph.
int DeleteGraphPlot(int panel, int control, int plotHandle, int drawMode);
int SetGraphCursor(int panel, int control, int cursorNumber, double x, double y);
int SetAxisScalingMode(int panel, int control, int axis, int mode, double min, double max);

// Appends numberOfPoints values to a strip chart. The values are interleaved
// over the chart's traces (kAttrNumTraces): value k belongs to trace
// k % traces. startIndex and skip select values from the array as usual
// (start at startIndex, then step skip + 1).
int PlotStripChart(int panel, int control, const double* values, int numberOfPoints, int startIndex,
                   int skip);
int SetTraceAttribute(int panel, int control, int trace, int attribute, int value);

// ---------------------------------------------------------------------------
// Serial ports. COM port n is the device named by the environment variable
// TAVRIK_COM<n> when it is set, else the engine's default table (see the
// README). Negative results are errors:
enum : int {
    kComUnknownSystemError = -1,
    kComInvalidPortNumber = -2,
    kComPortNotOpen = -3,
    kComIoError = -4,
    kComNoSerialPort = -6,
    kComCannotOpenPort = -7,
    kComInvalidParameter = -13,
    kComTimeout = -99,
};
// Event bits of the receive callback.
enum : int {
    kComEventAnyChar = 0x0001,
    kComEventChar = 0x0002,    // the event character was received
    kComEventTxEmpty = 0x0004, // the transmit queue became empty
    kComEventNotify = 0x8000,  // the input queue reached the notify count
};

int OpenComConfig(int portNumber, const char* deviceName, long baudRate, int parity, int dataBits,
                  int stopBits, int inputQueueSize, int outputQueueSize);
int CloseCom(int portNumber);
int SetComTime(int portNumber, double timeoutSeconds);
int SetCTSMode(int portNumber, int mode);
// Writes count bytes; returns the number written or a negative error.
int ComWrt(int portNumber, const char* buffer, int count);
// Waits up to the SetComTime limit for count bytes; returns how many it got
// (possibly fewer) or a negative error.
int ComRd(int portNumber, char* buffer, int count);
int FlushInQ(int portNumber);
int FlushOutQ(int portNumber);
// Bytes waiting in the input queue, or a negative error.
int GetInQLen(int portNumber);
// Writes the device that COM port portNumber maps to into device (at most
// size - 1 characters, terminated). Returns 0, or a negative error for an
// invalid port number or a name that does not fit.
int GetComPortDevice(int portNumber, char* device, std::size_t size);
// eventMask 0 with a null function switches the callback off.
int InstallComCallback(int portNumber, int eventMask, int notifyCount, int eventCharacter,
                       ComCallbackPtr callbackFunction, void* callbackData);

// ---------------------------------------------------------------------------
// Time.

// Seconds since the engine started, from a monotonic clock.
double Timer();
// Waits the given number of seconds without handling events.
void Delay(double seconds);

// ---------------------------------------------------------------------------
// Files and text.

enum : int {
    kDialogOkButton = 0,
    kDialogSaveButton = 1,
    kDialogSelectButton = 2,
    kDialogLoadButton = 3,
};
enum : int {
    kNoFileSelected = 0,
    kExistingFileSelected = 1,
    kNewFileSelected = 2,
};
// Shows a file dialog. pathName receives the chosen path (kMaxPathLen
// bytes). Returns kNoFileSelected when cancelled, 1 or 2 when a file was
// chosen, or a negative error. Headless, the answers come from a script set
// by the test harness (cancel when none is scripted).
int FileSelectPopup(const char* defaultDirectory, const char* defaultFileSpec,
                    const char* fileTypeList, const char* title, int buttonLabel,
                    int restrictDirectory, int restrictExtension, int allowCancel,
                    int allowMakeDirectory, char* pathName);

enum : int {
    kDataUInt32 = 7, // unsigned 32-bit
};
enum : int {
    kFileAscii = 1,
};
enum : int {
    kFileTruncate = 0,
};
// Writes numberOfElements values, one per line, each right-aligned in a field
// of fieldWidth characters (at least wide enough for the value), as text.
// The file is written to a temporary file in the same directory and renamed
// over the target, so a failed save leaves an existing file intact. Only the
// forms the program uses are supported (data type kDataUInt32, one
// group, kFileAscii); others fail with a negative result. Returns 0 or a
// negative error.
int ArrayToFile(const char* fileName, const void* array, int dataType, int numberOfElements,
                int numberOfGroups, int arrayDataOrder, int fileLayout, int colSepStyle,
                int fieldWidth, int fileType, int fileAction);
// Reads numberOfElements values written by ArrayToFile. Returns 0, or a
// negative error for a missing or unreadable file, fewer values than asked,
// or text that is not a number in range; the array is then left unchanged.
int FileToArray(const char* fileName, void* array, int dataType, int numberOfElements,
                int numberOfGroups, int arrayDataOrder, int fileLayout, int fileType);

// The one format the program uses: "%72c<%36i" makes a text of 36 characters,
// each the low byte of one of 36 integers, and terminates it (the target
// holds at least 37 bytes). Returns the number of characters written or a
// negative error for any other format.
int Fmt(char* target, const char* format, const int* values);

// File error codes (negative).
enum : int {
    kFileNotFound = -5001,
    kFileAccessDenied = -5002,
    kFileIoError = -5003,
    kFileBadContent = -5004,
    kFileBadArgument = -5005,
};

// Engine error codes for panels and controls (negative).
enum : int {
    kUiBadFile = -1,      // resource file missing, unreadable or malformed
    kUiNoSuchPanel = -2,  // unknown panel handle or panel resource
    kUiNoSuchCtrl = -3,   // unknown control ID
    kUiBadType = -4,      // value of the wrong kind for the control
    kUiBadAttribute = -5, // attribute not known for the control
    kUiNoEngine = -6,     // InitCVIRTE was not called
};
