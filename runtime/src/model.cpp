// The panel model: loading, showing and discarding panels, and reading the
// model (engine_model.h).
#include "internal.h"
#include "model_state.h"

#include <climits>
#include <cstdio>
#include <utility>

namespace engine::model {

// A function-local static, so the one State is built on the first call and shared by every model
// file for the rest of the process.
State& S() {
    static State state;
    return state;
}

// nextPanelHandle and revision are left alone, so a handle from before the reset never matches a
// panel loaded after it, and the revision keeps rising.
void ResetModel() {
    State& s = S();
    s.panels.clear();
    s.events.clear();
    s.dialogAnswers.clear();
    s.dialogCalls.clear();
    s.quitRequested = false;
    s.quitCode = 0;
    TouchModel();
}

// The pointer stays valid until that panel is erased, because a std::map keeps its nodes in place
// across later insertions.
Panel* MutablePanel(int panelHandle) {
    auto it = S().panels.find(panelHandle);
    return it == S().panels.end() ? nullptr : &it->second;
}

Control* MutableControl(Panel& panel, int controlId) {
    auto it = panel.controls.find(controlId);
    return it == panel.controls.end() ? nullptr : &it->second;
}

void TouchModel() { ++S().revision; }

// One Touch of a control bumps its own, its panel's and the model's revision by one each;
// observers compare revisions to see what changed.
void Touch(Panel& panel) {
    ++panel.revision;
    TouchModel();
}

void Touch(Panel& panel, Control& control) {
    ++control.revision;
    Touch(panel);
}

namespace {

// Binds the callback names of the panel and its controls to the registered
// functions. A name nobody registered is reported on standard error, one line
// each, and leaves that callback empty.
void BindCallbacks(Panel& panel, const std::string& path) {
    State& s = S();
    if (!panel.callbackName.empty()) {
        auto it = s.panelCallbacks.find(panel.callbackName);
        if (it != s.panelCallbacks.end()) {
            panel.callback = it->second;
        } else {
            std::fprintf(stderr, "LoadPanel: %s: panel %d: callback \"%s\" is not registered\n",
                         path.c_str(), panel.resourceId, panel.callbackName.c_str());
        }
    }
    // Function pointers are copied at load time, so registering or removing a name later does not
    // change this panel.
    for (auto& [id, control] : panel.controls) {
        if (control.callbackName.empty()) continue;
        auto it = s.ctrlCallbacks.find(control.callbackName);
        if (it != s.ctrlCallbacks.end()) {
            control.callback = it->second;
        } else {
            std::fprintf(stderr,
                         "LoadPanel: %s: panel %d control %d (%s): callback \"%s\" is not "
                         "registered\n",
                         path.c_str(), panel.resourceId, id, control.name.c_str(),
                         control.callbackName.c_str());
        }
    }
}

// Pictures that name an image in the resource file show it from the start; a
// missing or damaged image is reported and leaves the picture empty (the
// panel itself still loads).
void LoadPictureImages(Panel& panel, const std::string& path) {
    for (auto& [id, control] : panel.controls) {
        if (control.kind != CtrlKind::Picture || control.imageFile.empty()) continue;
        // The resolved path replaces the resource name, so the view later reads the image from the
        // checked location.
        std::string image = detail::ResolveProjectPath(control.imageFile);
        if (CheckImageFile(image) == 0) {
            control.imageFile = image;
        } else {
            std::fprintf(stderr, "LoadPanel: %s: control %d: image \"%s\" cannot be shown\n",
                         path.c_str(), id, image.c_str());
            control.imageFile.clear();
        }
    }
}

} // namespace
} // namespace engine::model

using namespace engine;
using namespace engine::model;

int LoadPanel(int parentPanel, const char* fileName, int panelResourceId) {
    try {
        State& s = S();
        // InitCVIRTE or engine::InitHeadless must have run first.
        if (!s.started) return kUiNoEngine;
        // Parent 0 loads a top-level panel; any other parent must be a loaded panel.
        if (parentPanel != 0 && !MutablePanel(parentPanel)) return kUiNoSuchPanel;
        if (!fileName || !*fileName) return kUiBadFile;
        // Handles stop before overflow, so the last handle ever issued is INT_MAX - 1.
        if (s.nextPanelHandle == INT_MAX) return kUiNoSuchPanel;

        const std::string path = detail::ResolveProjectPath(fileName);
        Panel panel;
        std::string why;
        // On failure the partly built panel is dropped and the negative code goes back to the
        // caller.
        const int rc = ReadPanelResource(path, panelResourceId, &panel, &why);
        if (rc < 0) {
            std::fprintf(stderr, "LoadPanel: %s: %s\n", path.c_str(), why.c_str());
            return rc;
        }
        BindCallbacks(panel, path);
        LoadPictureImages(panel, path);

        // A handle is taken only after a successful read, so a failed load uses up no handle.
        const int handle = s.nextPanelHandle++;
        panel.handle = handle;
        panel.parent = parentPanel;
        // A panel always starts hidden until DisplayPanel is called.
        panel.visible = false;
        s.panels.emplace(handle, std::move(panel));
        TouchModel();
        return handle;
    } catch (...) {
        // Out of memory while building a panel: the file is as good as unreadable.
        return kUiBadFile;
    }
}

int DisplayPanel(int panel) {
    Panel* p = MutablePanel(panel);
    if (!p) return kUiNoSuchPanel;
    p->visible = true;
    Touch(*p);
    return 0;
}

int HidePanel(int panel) {
    Panel* p = MutablePanel(panel);
    if (!p) return kUiNoSuchPanel;
    p->visible = false;
    Touch(*p);
    return 0;
}

int DiscardPanel(int panel) {
    State& s = S();
    if (!MutablePanel(panel)) return kUiNoSuchPanel;
    // Child panels go with their parent, and their children with them.
    std::vector<int> doomed{panel};
    // The worklist grows while it is walked, so it is indexed rather than iterated. Example:
    // discarding 2, where panel 5 has parent 2 and panel 7 has parent 5, gives {2, 5, 7}. A parent
    // must already exist when a child is loaded, so there are no cycles and no duplicates.
    for (std::size_t i = 0; i < doomed.size(); ++i) {
        for (const auto& [handle, p] : s.panels) {
            if (p.parent == doomed[i]) doomed.push_back(handle);
        }
    }
    // Events still queued for these panels are dropped later, when they come up for dispatch.
    for (int handle : doomed)
        s.panels.erase(handle);
    TouchModel();
    return 0;
}

namespace engine {

// Handles come out in ascending order, which is the load order.
std::vector<int> PanelHandles() {
    std::vector<int> handles;
    for (const auto& [handle, panel] : S().panels)
        handles.push_back(handle);
    return handles;
}

const Panel* FindPanel(int panelHandle) { return MutablePanel(panelHandle); }

const Control* FindControl(int panelHandle, int controlId) {
    Panel* p = MutablePanel(panelHandle);
    return p ? MutableControl(*p, controlId) : nullptr;
}

// A name match anywhere beats a label match, and within each pass the lowest control id wins.
const Control* FindControlByName(int panelHandle, const std::string& nameOrLabel) {
    const Panel* p = FindPanel(panelHandle);
    if (!p || nameOrLabel.empty()) return nullptr;
    for (const auto& [id, control] : p->controls) {
        if (control.name == nameOrLabel) return &control;
    }
    for (const auto& [id, control] : p->controls) {
        if (control.label == nameOrLabel) return &control;
    }
    return nullptr;
}

std::uint64_t ModelRevision() { return S().revision; }

} // namespace engine
