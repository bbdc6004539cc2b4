/*
 * Reads controls of the headless engine's panel model for the program's tests, and brings the
 * program up on that model. Each reader looks the control up in the engine and turns a missing
 * control, or a value of the wrong kind, into a recorded test failure plus a fallback value, so a
 * test continues and reports all its mismatches. StartProgram and LoadPanels both force headless
 * mode and reset the engine first, so every test starts from a fresh model. StartProgram runs the
 * program's own StartUp. LoadPanels only registers callbacks and loads both panels into the
 * program's globals pHandle and pPopup.
 */
#include "model_probe.h"

#include "TavrikScope231TL.h"
#include "engine.h"
#include "panel_ids.h"
// The program's global `sync` collides with POSIX sync(), which the test
// framework's headers declare; this file does not use it.
#define sync tavrik_sync_unused
#include "globals.h"
#undef sync

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <variant>

namespace tavrik::test {

const engine::Control& Ctrl(int panel, int id) {
    const engine::Control* c = engine::FindControl(panel, id);
    EXPECT_NE(c, nullptr) << "control " << id;
    // One shared empty control returned for every missing id, so the returned reference always
    // stays valid.
    static const engine::Control none;
    return c ? *c : none;
}

double Num(int panel, int id) {
    const engine::Value& v = Ctrl(panel, id).value;
    // The number kinds are tried in order: uint16, int, double, float. Each is widened to double.
    if (auto* u = std::get_if<std::uint16_t>(&v)) return *u;
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* f = std::get_if<float>(&v)) return *f;
    ADD_FAILURE() << "control " << id << " holds no number";
    return std::nan("");
}

std::string Text(int panel, int id) {
    const engine::Value& v = Ctrl(panel, id).value;
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    ADD_FAILURE() << "control " << id << " holds no text";
    return {};
}

bool Dimmed(int panel, int id) { return Ctrl(panel, id).dimmed; }

void StartProgram() {
    setenv("TAVRIK_HEADLESS", "1", 1);
    engine::InitHeadless();
    engine::ResetForTests();
    char arg0[] = "tavrik-scope";
    char* argv[] = {arg0, nullptr};
    // An ASSERT in a void function ends only this function. The calling test has to check for a
    // fatal failure itself.
    ASSERT_EQ(StartUp(argv), 0);
}

void LoadPanels() {
    setenv("TAVRIK_HEADLESS", "1", 1);
    engine::InitHeadless();
    engine::ResetForTests();
    RegisterCallbacks();
    pHandle = LoadPanel(0, "TavrikScope231TL.uir", PANEL);
    pPopup = LoadPanel(0, "TavrikScope231TL.uir", POPUP);
    ASSERT_GT(pHandle, 0);
    ASSERT_GT(pPopup, 0);
}

} // namespace tavrik::test
