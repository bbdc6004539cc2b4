// The application shell: start-up with and without its resource file, the
// defaults a sensor-less start leaves on the panels, the brand display, the
// second panel's toggle and close box, and the end of the program.
#include "TavrikScope231TL.h"
#include "com232.h"
#include "engine_model.h"
#include "logo.h"
#include "model_probe.h"
#include "panel_ids.h"
// The program's global `sync` collides with POSIX sync(), which the test
// framework's headers declare; these tests do not use it.
#define sync tavrik_sync_unused
#include "globals.h"
#undef sync

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using tavrik::test::Ctrl;
using tavrik::test::kNoDevice;
using tavrik::test::Num;
using tavrik::test::Text;

// Each test starts the program through the test harness with TAVRIK_COM1 set to a non-device, then
// reads the engine's panel model: control values, graph cursors and plots, panel visibility and
// the labels the brand display adds. SetUp sets the port before Start, and TearDown calls
// engine::ResetForTests, so each fixture test begins from a fresh start. User actions are queued
// with UserClick or UserClosePanel and are followed by DeliverUserEvents or RunUserInterface
// before their effects are checked. The last test instead forks and execs the built program and
// judges it by its exit status alone.
bool Visible(int panel) {
    const engine::Panel* p = engine::FindPanel(panel);
    return p && p->visible;
}

void DeliverUserEvents() {
    // Capped at 100 rounds, so a callback that keeps posting user events cannot hang a test; the
    // loop stops as soon as nothing is pending.
    for (int i = 0; i < 100 && engine::UserEventsPending(); ++i)
        ProcessSystemEvents();
}

// The labels the brand display created: the text messages without a label
// (every text message of the resource file has one), in creation order.
std::vector<const engine::Control*> BrandLabels() {
    std::vector<const engine::Control*> labels;
    // Called only after Start, since the main panel must already exist for FindPanel to return it.
    for (const auto& [id, c] : engine::FindPanel(pHandle)->controls)
        if (c.kind == engine::CtrlKind::TextMessage && c.label.empty()) labels.push_back(&c);
    return labels;
}

class Shell : public ::testing::Test {
  protected:
    // Set before each Start so the port set-up cannot reach a sensor; the third argument
    // overwrites any value already in the environment.
    void SetUp() override { setenv("TAVRIK_COM1", kNoDevice, 1); }
    void TearDown() override { engine::ResetForTests(); }

    void Start() { tavrik::test::StartProgram(); }
};

TEST_F(Shell, NoSensorLeavesTheInitialValuesAndShowsThePortFailure) {
    Start();
    EXPECT_TRUE(Visible(pHandle));
    EXPECT_FALSE(Visible(pPopup));

    // The parameter set is what the panels start with.
    const struct {
        const char* name;
        unsigned short value;
        unsigned short want;
        int control;
    } params[] = {
        {"power", power, 500, PANEL_NUMPower},
        {"rs232Mode", rs232Mode, 0, PANEL_SELRs232Mode},
        {"vThd", vThd, 512, PANEL_NUMVideoThreshold},
        {"anaMode", anaMode, 0, PANEL_SELAnaMode},
        {"polarity", polarity, 1, PANEL_SELPolarity},
        {"eMode", eMode, 1, PANEL_SELEdgeMode},
        {"eBeg", eBeg, 1, PANEL_NEDITEdgeLeft},
        {"eEnd", eEnd, 1024, PANEL_NEDITEdgeRight},
        {"tVal", tVal, 512, PANEL_NUMSetPoint},
        {"tTolUP", tTolUP, 100, PANEL_NEDITToleranceUP},
        {"tTolLO", tTolLO, 100, PANEL_NEDITToleranceLO},
        {"eHardware", eHardware, 1, PANEL_DROPHardwareMode},
        {"average", average, 0, PANEL_NUMAverage},
        {"opMode", opMode, 0, PANEL_SELOpMode},
    };
    // Each row is checked twice, once for the global and once for the control that shows it; the
    // name tags a failure with its row.
    for (const auto& p : params) {
        EXPECT_EQ(p.value, p.want) << p.name;
        EXPECT_EQ(Num(pHandle, p.control), p.want) << p.name;
    }
    // The stored calibration pair and the popup's shown slope and offset are pinned separately;
    // the test does not relate one to the other.
    EXPECT_EQ(slope, 1024);
    EXPECT_EQ(intersect, 30000);
    EXPECT_EQ(Num(pPopup, POPUP_NUMSlope), 1.0);
    EXPECT_EQ(Num(pPopup, POPUP_NUMOffset), 0.0);
    EXPECT_EQ(Num(pHandle, PANEL_RBTRam), 1);
    EXPECT_EQ(Num(pHandle, PANEL_DropDCom), 1);
    EXPECT_EQ(target, RAM);
    EXPECT_EQ(stop_flag, 1);

    // The port set-up replaced "InitVars" with its reason.
    const std::string status = Text(pHandle, PANEL_TEXTStatus);
    bool portMessage = false;
    // The text of any of these codes is accepted: the test does not pin which step of the port
    // set-up fails on the missing device.
    for (int code : {-1, -2, -3, -4, -5, -6, -7, -13, -99})
        portMessage = portMessage || status == ComErrorText(code);
    EXPECT_TRUE(portMessage) << "status: " << status;
}

TEST_F(Shell, NoSensorBarGraphShowsTheWindowSetPointAndToleranceBand) {
    Start();
    const auto& bar = Ctrl(pHandle, PANEL_GRAPHBar);
    ASSERT_EQ(bar.cursors.size(), 3u);
    // The cursor positions match the start values: 512 is the set-point tVal, and 1 and 1024 are
    // the edge window eBeg and eEnd.
    EXPECT_EQ(bar.cursors.at(1).x, 512.0);
    EXPECT_EQ(bar.cursors.at(2).x, 1.0);
    EXPECT_EQ(bar.cursors.at(3).x, 1024.0);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(bar.cursors.at(n).y, 1.0) << n;
    ASSERT_EQ(bar.plots.size(), 1u);
    const engine::Plot& band = bar.plots[0];
    EXPECT_EQ(band.kind, engine::PlotKind::Rectangle);
    // The band spans set-point minus lower tolerance to set-point plus upper tolerance: 512 - 100
    // = 412 and 512 + 100 = 612.
    EXPECT_EQ(band.x1, 412.0);
    EXPECT_EQ(band.y1, 0.0);
    EXPECT_EQ(band.x2, 612.0);
    EXPECT_EQ(band.y2, 0.25);
    EXPECT_EQ(band.color, 0x00FF00);
    EXPECT_EQ(band.fillColor, 0x00FF00);

    // x steps by 4 per sample and the threshold trace holds vThd (512) everywhere; ASSERT stops at
    // the first bad index instead of flooding the log.
    for (int i = 0; i < kVideoSamples; ++i) {
        ASSERT_EQ(xArray[i], 4.0 * i) << i;
        ASSERT_EQ(thdArray[i], 512) << i;
    }

    // A set-point closer to 0 than its tolerance: the band starts left of 0,
    // and only the new band is left on the graph.
    SetCtrlVal(pHandle, PANEL_NUMSetPoint, 50);
    // InitVars rereads the set-point from its control: 50 - 100 = -50 and 50 + 100 = 150.
    InitVars();
    const auto& again = Ctrl(pHandle, PANEL_GRAPHBar);
    ASSERT_EQ(again.plots.size(), 1u);
    EXPECT_EQ(again.plots[0].x1, -50.0);
    EXPECT_EQ(again.plots[0].x2, 150.0);
    EXPECT_EQ(again.cursors.at(1).x, 50.0);
}

TEST_F(Shell, BrandDisplayColoursTheBannerAndAddsItsLabelsEachTime) {
    Start();
    EXPECT_EQ(Ctrl(pHandle, PANEL_DECOBanner).color, 0x0080FF);
    const auto& logo = Ctrl(pHandle, PANEL_PICTLogo);
    EXPECT_EQ(logo.left, 300);
    EXPECT_EQ(logo.top, 10);
    EXPECT_NE(logo.imageFile.find("ov.bmp"), std::string::npos) << logo.imageFile;

    auto labels = BrandLabels();
    ASSERT_EQ(labels.size(), 5u);
    const struct {
        const char* text;
        int left, top, size;
    } want[] = {
        {"Orvane GmbH", 15, 10, 11},   {nullptr, 15, 25, 11},           {nullptr, 15, 40, 11},
        {"Tavrik-Scope", 300, 35, 18}, {"Version 2.31DE", 450, 40, 11},
    };
    for (int i = 0; i < 5; ++i) {
        const engine::Control& c = *labels[i];
        // Rows with no text check only placement and style; their text is not pinned.
        if (want[i].text) {
            EXPECT_EQ(std::get<std::string>(c.value), want[i].text);
        }
        EXPECT_EQ(c.left, want[i].left) << i;
        EXPECT_EQ(c.top, want[i].top) << i;
        EXPECT_EQ(c.pointSize, want[i].size) << i;
        EXPECT_EQ(c.textColor, 0xFFFFFF) << i;
        EXPECT_EQ(c.textBgColor, 0x0080FF) << i;
        EXPECT_EQ(c.font, "NIApp") << i;
    }

    ShowLogo(1); // not a variant of this program: nothing changes
    EXPECT_EQ(BrandLabels().size(), 5u);
    // A call with 2 adds a second set of five labels beside the first, giving 10.
    ShowLogo(2);
    EXPECT_EQ(BrandLabels().size(), 10u);
}

TEST_F(Shell, ToggleAndCloseBoxShowAndHideTheSecondPanel) {
    Start();
    ASSERT_TRUE(engine::UserClick(pHandle, PANEL_TOGGBTN_ParaII));
    // The click goes through the event queue, so visibility and the toggle value are read only
    // after the pending events have run.
    DeliverUserEvents();
    EXPECT_TRUE(Visible(pPopup));
    EXPECT_EQ(Num(pHandle, PANEL_TOGGBTN_ParaII), 1);

    ASSERT_TRUE(engine::UserClosePanel(pPopup));
    DeliverUserEvents();
    EXPECT_FALSE(Visible(pPopup));
    // Closing by the close box also clears the toggle, which is why the next click shows the panel
    // again instead of hiding it.
    EXPECT_EQ(Num(pHandle, PANEL_TOGGBTN_ParaII), 0);
    EXPECT_NE(engine::FindPanel(pPopup), nullptr); // hidden, not discarded

    ASSERT_TRUE(engine::UserClick(pHandle, PANEL_TOGGBTN_ParaII));
    DeliverUserEvents();
    EXPECT_TRUE(Visible(pPopup));
    ASSERT_TRUE(engine::UserClick(pHandle, PANEL_TOGGBTN_ParaII));
    DeliverUserEvents();
    EXPECT_FALSE(Visible(pPopup));
}

TEST_F(Shell, ClosingTheMainPanelEndsTheEventLoop) {
    Start();
    stop_flag = 0; // as if a live loop ran
    ASSERT_TRUE(engine::UserClosePanel(pHandle));
    // The close request is already queued, so the loop returns at once with 0 and sets stop_flag
    // back to 1.
    EXPECT_EQ(RunUserInterface(), 0);
    EXPECT_EQ(stop_flag, 1);
    // The handles are copied before ShutDown so the lookups after it use the same ids whatever
    // ShutDown does to the globals.
    const int main = pHandle, second = pPopup;
    ShutDown();
    EXPECT_EQ(engine::FindPanel(main), nullptr);
    EXPECT_EQ(engine::FindPanel(second), nullptr);
}

TEST_F(Shell, PopupStartsWithTheCalibrationStepsClosed) {
    Start();
    for (int id : {POPUP_CheckStep1, POPUP_CheckStep2, POPUP_ButtonAcceptObject1,
                   POPUP_ButtonAcceptObject2, POPUP_ButtonDoFit, POPUP_ButtonSaveCalValues})
        EXPECT_TRUE(Ctrl(pPopup, id).dimmed) << id;
    EXPECT_EQ(Num(pPopup, POPUP_CheckStep1), 0);
    EXPECT_EQ(Num(pPopup, POPUP_CheckStep2), 0);
}

// The real program, started without its resource file: it ends at once with
// status 255 (start-up failure).
TEST(ShellProcess, MissingResourceFileEndsWithStatus255) {
    // mkdtemp replaces the X's in place, so dir then names a new empty directory that holds no
    // resource file.
    char dir[] = "/tmp/tavrik-empty-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("TAVRIK_HEADLESS", "1", 1);
        setenv("TAVRIK_PROJECT_DIR", dir, 1);
        setenv("TAVRIK_COM1", kNoDevice, 1);
        execl(TAVRIK_SCOPE_BINARY, "tavrik-scope", static_cast<char*>(nullptr));
        // Reached only if execl fails; _exit ends the child without running the parent's exit
        // handlers, and 127 differs from the 255 being checked.
        _exit(127);
    }
    int status = 0;
    pid_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls with WNOHANG every 10 ms for up to 10 seconds, so a program that never ends fails the
    // test instead of hanging it.
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
        // The child is killed and reaped and the directory removed before FAIL returns from the
        // test.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        rmdir(dir);
        FAIL() << "the program kept running without its resource file";
    }
    rmdir(dir);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
}

} // namespace
