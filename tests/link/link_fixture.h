// The program as start-up leaves it before the port is opened: the headless
// engine, both panels of the resource file and the defaults of InitVars.
#pragma once

#include "TavrikScope231TL.h"
#include "com232.h"
#include "engine.h"
#include "engine_model.h"
// The program's global `sync` collides with POSIX sync(), which the test
// headers declare; the tests use the value 0x55 itself.
#define sync tavrik_sync_unused
#include "globals.h"
#undef sync
#include "model_probe.h"
#include "panel_ids.h"

#include <gtest/gtest.h>

#include <string>

using tavrik::test::Ctrl;

class LinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(tavrik::test::LoadPanels());
        InitVars();
    }

    void TearDown() override {
        CloseCom(com);
        engine::ResetForTests();
    }

    // Opens COM `com` as the port set-up does, with the receive callback on
    // (or off, as the video read-out has it), without identifying the sensor.
    static void OpenPort(bool callbackOn) {
        ASSERT_EQ(OpenComConfig(com, "", 19200, 0, 8, 1, 4096, 4096), 0);
        SetComTime(com, 2.0);
        if (callbackOn)
            InstallComCallback(com, eventMask, kFrameBytes, 0x55, RX_Receive_Function, nullptr);
        else
            InstallComCallback(com, 0, kFrameBytes, 0x55, nullptr, nullptr);
    }

    static std::string StatusBox() {
        char text[256] = {};
        GetCtrlVal(pHandle, PANEL_TEXTStatus, text);
        return text;
    }

    static std::string HardwareLine(int line) {
        const auto& lines = Ctrl(pPopup, POPUP_TEXTHardware).lines;
        return line < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(line)] : "";
    }
};
