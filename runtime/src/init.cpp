// Starting the engine, with or without a window, and resetting it for tests.
#include "internal.h"
#include "model_state.h"

#include <cstdlib>
#include <cstring>

namespace {

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

} // namespace

// A window when a display is there (or a Qt platform is named, as the widget
// tests do with "offscreen") and TAVRIK_HEADLESS is not "1"; headless when the
// window system cannot start. Starting twice changes nothing.
int InitCVIRTE(void* /*hInstance*/, char** argv, int /*reserved*/) {
    engine::model::State& s = engine::model::S();
    if (s.started) return 1;
    s.started = true;
    s.headless = true;
    const char* headless = std::getenv("TAVRIK_HEADLESS");
    const bool forcedHeadless = headless && std::strcmp(headless, "1") == 0;
    const bool display =
        EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") || EnvSet("QT_QPA_PLATFORM");
    if (display && !forcedHeadless && engine::detail::StartView(argv)) s.headless = false;
    return 1;
}

namespace engine {

int InitHeadless() {
    model::S().started = true;
    model::S().headless = !detail::ViewActive();
    return 1;
}

bool IsHeadless() { return model::S().headless; }

void ResetForTests() {
    detail::CloseAllPorts();
    model::ResetModel();
}

} // namespace engine

namespace engine::detail {

bool EngineStarted() { return model::S().started; }

} // namespace engine::detail
