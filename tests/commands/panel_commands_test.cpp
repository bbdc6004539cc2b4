// Main panel commands that do not talk to the sensor: the target radio
// buttons, the edge search window with its cursors, the hardware mode, the
// threshold line and the labels of the COM port ring. The program starts on
// a COM port that does not exist.
#include "program_harness.h"

#include "TavrikScope231TL.h"
#include "panel_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace harness;

namespace {

class PanelCommands : public ::testing::Test {
  protected:
    void SetUp() override { StartWithoutSensor(); }
    void TearDown() override { Stop(); }
};

TEST_F(PanelCommands, TargetRadioButtonsActAsOneGroupWithRamAsFallback) {
    struct Step {
        int click;
        int target;
        int ram, eeprom, file;
    };
    // Each click flips the radio button it hits, as the user's click does.
    const Step steps[] = {
        {PANEL_RBTFile, DATFILE, 0, 0, 1},  // file on: the others off
        {PANEL_RBTFile, RAM, 1, 0, 0},      // file off: back to RAM
        {PANEL_RBTEeprom, EEPROM, 0, 1, 0}, // EEPROM on
        {PANEL_RBTFile, DATFILE, 0, 0, 1},  // file on turns EEPROM off
        {PANEL_RBTRam, RAM, 1, 0, 0},       // RAM on turns file off
        {PANEL_RBTRam, RAM, 1, 0, 0},       // RAM off switches straight back on
        {PANEL_RBTEeprom, EEPROM, 0, 1, 0}, //
        {PANEL_RBTEeprom, RAM, 1, 0, 0},    // EEPROM off: back to RAM
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        ASSERT_TRUE(engine::UserClick(pHandle, s.click));
        DeliverUserEvents();
        EXPECT_EQ(target, s.target);
        EXPECT_EQ(Num(pHandle, PANEL_RBTRam), s.ram);
        EXPECT_EQ(Num(pHandle, PANEL_RBTEeprom), s.eeprom);
        EXPECT_EQ(Num(pHandle, PANEL_RBTFile), s.file);
    }
}

TEST_F(PanelCommands, EdgeWindowLimitsAreCorrectedAndMoveTheirCursors) {
    ASSERT_EQ(pixB, 1);
    ASSERT_EQ(pixE, 1024);
    constexpr unsigned short kUntouched = 777;
    struct Case {
        int control;
        double entered;
        double shown;
        bool corrected; // the variable takes the value only when it was corrected
    };
    const Case cases[] = {
        {PANEL_NEDITEdgeLeft, 0, 1, true},        {PANEL_NEDITEdgeLeft, 2000, 1023, true},
        {PANEL_NEDITEdgeLeft, 500, 500, false},   {PANEL_NEDITEdgeLeft, 1024, 1024, false},
        {PANEL_NEDITEdgeRight, 2000, 1024, true}, {PANEL_NEDITEdgeRight, 0, 2, true},
        {PANEL_NEDITEdgeRight, 800, 800, false},  {PANEL_NEDITEdgeRight, 1, 1, false},
    };
    for (const Case& c : cases) {
        const bool left = c.control == PANEL_NEDITEdgeLeft;
        SCOPED_TRACE(std::string(left ? "start " : "end ") + std::to_string(c.entered));
        eBeg = kUntouched;
        eEnd = kUntouched;
        ASSERT_TRUE(engine::UserSetValue(pHandle, c.control, c.entered));
        DeliverUserEvents();
        EXPECT_EQ(Num(pHandle, c.control), c.shown);
        const unsigned short variable = left ? eBeg : eEnd;
        EXPECT_EQ(variable, c.corrected ? c.shown : kUntouched);
        EXPECT_EQ(left ? eEnd : eBeg, kUntouched);
        const auto& cursors = Ctrl(pHandle, PANEL_GRAPHBar).cursors;
        const auto it = cursors.find(left ? 2 : 3);
        ASSERT_NE(it, cursors.end());
        EXPECT_EQ(it->second.x, c.shown);
        EXPECT_EQ(it->second.y, 1.0);
    }
}

TEST_F(PanelCommands, HardwareModesOneAndThreeDimTheToleranceInputs) {
    const unsigned short before = eHardware;
    for (int mode : {3, 2, 1, 0}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        ASSERT_TRUE(engine::UserSetValue(pHandle, PANEL_DROPHardwareMode, mode));
        DeliverUserEvents();
        const bool dim = mode == 1 || mode == 3;
        EXPECT_EQ(Dimmed(pHandle, PANEL_NEDITToleranceUP), dim);
        EXPECT_EQ(Dimmed(pHandle, PANEL_NEDITToleranceLO), dim);
    }
    EXPECT_EQ(eHardware, before); // taken with the next panel read
}

TEST_F(PanelCommands, ThresholdRedrawsTheLineAtTheNewValueWithoutTouchingVThd) {
    const unsigned short before = vThd;
    ASSERT_NE(before, 300);
    ASSERT_TRUE(engine::UserSetValue(pHandle, PANEL_NUMVideoThreshold, 300));
    DeliverUserEvents();
    EXPECT_EQ(vThd, before);
    EXPECT_TRUE(std::all_of(std::begin(thdArray), std::end(thdArray),
                            [](unsigned short t) { return t == 300; }));
    // The threshold line: 256 points at 300, at the pixel positions.
    const auto& plots = Ctrl(pHandle, PANEL_GRAPHVideo).plots;
    const auto line = std::find_if(plots.begin(), plots.end(), [](const engine::Plot& p) {
        return p.y.size() == 256 &&
               std::all_of(p.y.begin(), p.y.end(), [](double y) { return y == 300.0; });
    });
    ASSERT_NE(line, plots.end());
    EXPECT_EQ(line->x[1], xArray[1]);
    EXPECT_EQ(line->x[255], xArray[255]);
}

TEST_F(PanelCommands, ComRingNamesTheDeviceOfEachPort) {
    // COM1 is the missing device the fixture chose; COM2 takes what its
    // environment variable says.
    setenv("TAVRIK_COM2", "/dev/pts/77", 1);
    ShowComDevices();
    unsetenv("TAVRIK_COM2");
    const auto& items = Ctrl(pHandle, PANEL_DropDCom).items;
    ASSERT_GE(items.size(), 8u);
    EXPECT_EQ(items[0].label, "COM1  /nonexistent/tavrik-no-such-tty");
    EXPECT_EQ(items[1].label, "COM2  /dev/pts/77");
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(items[n - 1].value, n);
        EXPECT_EQ(items[n - 1].label.rfind("COM" + std::to_string(n), 0), 0u) << items[n - 1].label;
    }
    // The ring still selects by port number.
    EXPECT_EQ(Num(pHandle, PANEL_DropDCom), 1);
}

} // namespace
