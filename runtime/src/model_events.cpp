// Callbacks and events: the callback registry, the quit request, the user
// actions that a test or the Qt view performs, the queue that carries their
// events to the callbacks, and the file dialog.
#include "internal.h"
#include "model_state.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace engine;
using namespace engine::model;

// A null name is ignored; registering a name again replaces the function, and
// a null function removes the name. Panels loaded earlier keep what they were
// bound to.
void RegisterCtrlCallback(const char* name, CtrlCallbackPtr fn) {
    if (!name) return;
    if (fn) {
        S().ctrlCallbacks[name] = fn;
    } else {
        S().ctrlCallbacks.erase(std::string(name));
    }
}

void RegisterPanelCallback(const char* name, PanelCallbackPtr fn) {
    if (!name) return;
    if (fn) {
        S().panelCallbacks[name] = fn;
    } else {
        S().panelCallbacks.erase(std::string(name));
    }
}

int QuitUserInterface(int returnCode) {
    S().quitRequested = true;
    S().quitCode = returnCode;
    return 0;
}

namespace engine::detail {

bool QuitRequested() { return S().quitRequested; }
int QuitCode() { return S().quitCode; }
void ClearQuit() {
    S().quitRequested = false;
    S().quitCode = 0;
}

bool HaveUserEvents() { return !S().events.empty(); }

bool DispatchOneUserEvent() {
    State& s = S();
    while (!s.events.empty()) {
        // Taken off the queue first: the callback may run ProcessSystemEvents,
        // which delivers the next events from inside it.
        const UserEvent e = s.events.front();
        s.events.pop_front();
        Panel* panel = MutablePanel(e.panel);
        if (!panel) continue; // discarded since the action: dropped
        if (e.control == 0) {
            // Copies: the callback may discard the panel.
            const PanelCallbackPtr fn = panel->callback;
            void* const data = panel->callbackData;
            if (fn) fn(e.panel, e.event, data, e.data1, e.data2);
            return true;
        }
        const Control* control = MutableControl(*panel, e.control);
        if (!control) continue;
        const CtrlCallbackPtr fn = control->callback;
        void* const data = control->callbackData;
        if (fn) fn(e.panel, e.control, e.event, data, e.data1, e.data2);
        return true;
    }
    return false;
}

} // namespace engine::detail

namespace {

// The panel and control that a user action addresses, when the user can act
// on it: the panel is shown, the control visible and not dimmed.
struct Actionable {
    Panel* panel = nullptr;
    Control* control = nullptr;
};

Actionable FindActionable(int panelHandle, int controlId) {
    Actionable a;
    Panel* panel = MutablePanel(panelHandle);
    if (!panel || !panel->visible) return a;
    Control* control = MutableControl(*panel, controlId);
    if (!control || !control->visible || control->dimmed) return a;
    a.panel = panel;
    a.control = control;
    return a;
}

void Queue(int panel, int control, std::initializer_list<int> events) {
    for (int event : events)
        S().events.push_back(UserEvent{panel, control, event, 0, 0});
}

// Stores a value the user entered, as the widget would show it at once, and
// queues EVENT_VAL_CHANGED then EVENT_COMMIT.
bool UserStores(const Actionable& a, const Value& value) {
    a.control->value = value;
    Touch(*a.panel, *a.control);
    Queue(a.panel->handle, a.control->id, {EVENT_VAL_CHANGED, EVENT_COMMIT});
    return true;
}

} // namespace

namespace engine {

bool UserClick(int panelHandle, int controlId) {
    Actionable a = FindActionable(panelHandle, controlId);
    if (!a.control) return false;
    Control& c = *a.control;
    if (c.kind == CtrlKind::CommandButton) {
        Queue(panelHandle, controlId, {EVENT_LEFT_CLICK, EVENT_COMMIT});
        return true;
    }
    if (IsBinaryKind(c.kind)) {
        if (c.indicator) return false;
        std::optional<Value> flipped =
            CoerceNumber(c, std::int64_t{ValueAsDouble(c.value) != 0 ? 0 : 1});
        if (!flipped) return false;
        return UserStores(a, *flipped);
    }
    // Any other control only notices the click.
    Queue(panelHandle, controlId, {EVENT_LEFT_CLICK});
    return true;
}

bool UserMousePress(int panelHandle, int controlId) {
    Actionable a = FindActionable(panelHandle, controlId);
    if (!a.control) return false;
    Queue(panelHandle, controlId, {EVENT_LEFT_CLICK});
    return true;
}

bool UserKeyActivate(int panelHandle, int controlId) {
    Actionable a = FindActionable(panelHandle, controlId);
    if (!a.control) return false;
    Queue(panelHandle, controlId, {EVENT_COMMIT});
    return true;
}

bool UserSetValue(int panelHandle, int controlId, double value) {
    Actionable a = FindActionable(panelHandle, controlId);
    if (!a.control || a.control->indicator || !IsNumericType(a.control->type)) return false;
    std::optional<Value> v = CoerceNumber(*a.control, value);
    return v && UserStores(a, *v);
}

// Text for a text control; for a ring the label of the item picked; for a
// numeric control the number typed (the whole text must be a number).
bool UserSetValue(int panelHandle, int controlId, const std::string& text) {
    Actionable a = FindActionable(panelHandle, controlId);
    if (!a.control || a.control->indicator) return false;
    Control& c = *a.control;
    if (c.type == DataType::String) {
        if (c.kind == CtrlKind::TextBox) {
            SetTextBoxText(c, text);
        } else {
            c.value = text;
        }
        Touch(*a.panel, c);
        Queue(panelHandle, controlId, {EVENT_VAL_CHANGED, EVENT_COMMIT});
        return true;
    }
    if (!IsNumericType(c.type)) return false;
    if (c.kind == CtrlKind::Ring) {
        auto it = std::find_if(c.items.begin(), c.items.end(),
                               [&](const RingItem& item) { return item.label == text; });
        if (it == c.items.end()) return false;
        std::optional<Value> v = CoerceNumber(c, it->value);
        return v && UserStores(a, *v);
    }
    if (text.empty() || text.find('\0') != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    if (errno == ERANGE || !end || *end != '\0' || !std::isfinite(number)) return false;
    std::optional<Value> v = CoerceNumber(c, number);
    return v && UserStores(a, *v);
}

bool UserClosePanel(int panelHandle) {
    Panel* panel = MutablePanel(panelHandle);
    if (!panel || !panel->visible) return false;
    Queue(panelHandle, 0, {EVENT_CLOSE});
    return true;
}

void PostUserEvent(int panelHandle, int controlId, int event, int eventData1, int eventData2) {
    S().events.push_back(UserEvent{panelHandle, controlId, event, eventData1, eventData2});
}

bool UserEventsPending() { return detail::HaveUserEvents(); }

void ScriptFileDialog(const FileDialogAnswer& answer) { S().dialogAnswers.push_back(answer); }

const std::vector<FileDialogCall>& FileDialogCalls() { return S().dialogCalls; }

} // namespace engine

int FileSelectPopup(const char* defaultDirectory, const char* defaultFileSpec,
                    const char* fileTypeList, const char* title, int buttonLabel,
                    int restrictDirectory, int restrictExtension, int allowCancel,
                    int allowMakeDirectory, char* pathName) {
    if (!pathName) return kFileBadArgument;
    State& s = S();
    FileDialogCall call;
    call.directory = defaultDirectory ? defaultDirectory : "";
    call.fileSpec = defaultFileSpec ? defaultFileSpec : "";
    call.filter = fileTypeList ? fileTypeList : "";
    call.title = title ? title : "";
    call.buttonLabel = buttonLabel;
    call.restrictDirectory = restrictDirectory;
    call.restrictExtension = restrictExtension;
    call.allowCancel = allowCancel;
    call.allowMakeDirectory = allowMakeDirectory;
    s.dialogCalls.push_back(call);

    FileDialogAnswer answer;
    if (!s.dialogAnswers.empty()) {
        answer = s.dialogAnswers.front();
        s.dialogAnswers.pop_front();
    } else if (detail::ViewActive()) {
        answer.result = detail::ViewFileSelect(call.directory, call.fileSpec, call.filter,
                                               call.title, buttonLabel, restrictExtension,
                                               allowMakeDirectory, &answer.path);
    }
    // Cancelled or failed: no path.
    pathName[0] = '\0';
    if (answer.result <= 0) return answer.result;
    if (answer.path.size() >= static_cast<std::size_t>(kMaxPathLen) ||
        answer.path.find('\0') != std::string::npos) {
        return kFileBadArgument; // the path does not fit the caller's buffer
    }
    std::memcpy(pathName, answer.path.c_str(), answer.path.size() + 1);
    return answer.result;
}
