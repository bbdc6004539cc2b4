// Loading panels from the resource file, and the engine's start and reset.
#include "model_test_support.h"

#include "internal.h"

#include <cstdlib>
#include <string>

namespace {

// Wraps a JSON list of controls in a file of the accepted format and version with one panel,
// resource 1.
std::string Controls(const std::string& controls) {
    return R"({"format": "tavrik-panels", "version": 1, "panels": [
      {"resource": 1, "controls": [)" +
           controls + "]}]}";
}

// main_ comes from the shared test file. Every value checked here, including typed initial values,
// ring items, text lines, cursors, axes, traces and colours, is read from that file.
TEST_F(ModelTest, LoadedPanelHoldsEveryControlAsTheFileDescribesIt) {
    const engine::Panel* p = engine::FindPanel(main_);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name, "MAIN");
    EXPECT_EQ(p->title, "Model test");
    EXPECT_EQ(p->resourceId, 1);
    EXPECT_NE(p->callback, nullptr);

    // The lookup matches the control's name; the last check shows that it falls back to the label.
    const engine::Control* word = engine::FindControlByName(main_, "MAIN_NUMWord");
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->id, kNumWord);
    EXPECT_EQ(word->kind, engine::CtrlKind::Numeric);
    EXPECT_EQ(word->value, engine::Value{std::uint16_t{512}});
    EXPECT_EQ(word->max, 65535);
    EXPECT_NE(word->callback, nullptr);

    EXPECT_EQ(engine::FindControl(main_, kNumRange)->value, engine::Value{5.0});
    EXPECT_EQ(engine::FindControl(main_, kNumFloat)->value, engine::Value{1.5f});
    EXPECT_EQ(engine::FindControl(main_, kToggle)->value, engine::Value{0});
    EXPECT_EQ(engine::FindControl(main_, kRing)->items.size(), 3u);
    EXPECT_EQ(engine::FindControl(main_, kSwitch)->onText, "Fast");
    EXPECT_EQ(engine::FindControl(main_, kTextBox)->lines,
              (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(engine::FindControl(main_, kGraph)->cursors.size(), 3u);
    EXPECT_EQ(engine::FindControl(main_, kGraph)->xAxis.mode, kScaleManual);
    EXPECT_EQ(engine::FindControl(main_, kGraph)->xAxis.max, 1024);
    EXPECT_EQ(engine::FindControl(main_, kChart)->traces.size(), 2u);
    EXPECT_EQ(engine::FindControl(main_, kChart)->pointsPerScreen, 4);
    EXPECT_EQ(engine::FindControl(main_, kDeco)->color, 0x112233);
    // Found by label when no name matches.
    EXPECT_EQ(engine::FindControlByName(main_, "Go")->id, kBtnGo);
}

// A second load gets a larger handle and starts hidden. After a discard, every call on the old
// handle fails, and the next load gets a new handle.
TEST_F(ModelTest, PanelsAreHiddenUntilDisplayedAndHandlesAreNeverReused) {
    const int second = LoadPanel(0, TestResourcePath().c_str(), 2);
    ASSERT_GT(second, main_);
    EXPECT_FALSE(engine::FindPanel(second)->visible);
    EXPECT_EQ(DisplayPanel(second), 0);
    EXPECT_TRUE(engine::FindPanel(second)->visible);
    EXPECT_EQ(HidePanel(second), 0);
    EXPECT_FALSE(engine::FindPanel(second)->visible);
    EXPECT_EQ(engine::PanelHandles(), (std::vector<int>{main_, second}));

    EXPECT_EQ(DiscardPanel(second), 0);
    EXPECT_EQ(engine::FindPanel(second), nullptr);
    EXPECT_LT(DiscardPanel(second), 0);
    EXPECT_LT(DisplayPanel(second), 0);
    EXPECT_LT(HidePanel(second), 0);
    const int third = LoadPanel(0, TestResourcePath().c_str(), 2);
    EXPECT_NE(third, second);
}

// Loading with main_ as parent links the child, and a parent handle that does not exist is
// refused. Discarding the parent takes the child with it.
TEST_F(ModelTest, ChildPanelsAreDiscardedWithTheirParent) {
    const int child = LoadPanel(main_, TestResourcePath().c_str(), 2);
    ASSERT_GT(child, 0);
    EXPECT_EQ(engine::FindPanel(child)->parent, main_);
    EXPECT_EQ(LoadPanel(9999, TestResourcePath().c_str(), 2), kUiNoSuchPanel);
    EXPECT_EQ(DiscardPanel(main_), 0);
    EXPECT_EQ(engine::FindPanel(child), nullptr);
}

// Each case is written to its own file and loaded as resource 1. Each must return its error and
// write a message naming LoadPanel to stderr, so no failure is silent.
TEST_F(ModelTest, MalformedResourceFilesGiveANegativeHandle) {
    TempDir dir;
    std::string randomBytes;
    // A fixed-seed linear congruential sequence makes the bytes the same on each run. Bits 16 to
    // 23 of each state become one byte.
    unsigned x = 12345;
    for (int i = 0; i < 4096; ++i) {
        x = x * 1103515245u + 12345u;
        randomBytes += static_cast<char>(x >> 16);
    }
    // Each case names the fault, the file content and the handle expected. Only the last case, a
    // valid file lacking the requested resource, expects kUiNoSuchPanel.
    const struct {
        const char* what;
        std::string content;
        int expected;
    } cases[] = {
        {"empty", "", kUiBadFile},
        {"not JSON", "panels: 1, 2", kUiBadFile},
        {"random bytes", randomBytes, kUiBadFile},
        {"truncated", Controls("").substr(0, 40), kUiBadFile},
        {"an array", "[1, 2]", kUiBadFile},
        {"wrong format tag", R"({"format": "panels", "version": 1, "panels": []})", kUiBadFile},
        {"wrong version", R"({"format": "tavrik-panels", "version": 2, "panels": []})", kUiBadFile},
        {"panels not an array",
         R"({"format": "tavrik-panels", "version": 1, "panels": {"resource": 1}})", kUiBadFile},
        {"panel without resource",
         R"({"format": "tavrik-panels", "version": 1, "panels": [{"name": "X"}]})", kUiBadFile},
        {"repeated resource",
         R"({"format": "tavrik-panels", "version": 1, "panels": [{"resource": 1},
             {"resource": 1}]})",
         kUiBadFile},
        {"id as text", Controls(R"({"id": "5", "kind": "numeric"})"), kUiBadFile},
        {"id out of range", Controls(R"({"id": 0, "kind": "numeric"})"), kUiBadFile},
        {"huge id", Controls(R"({"id": 99999999999999999999, "kind": "numeric"})"), kUiBadFile},
        {"huge number", Controls(R"({"id": 1, "kind": "numeric", "value": 1e400})"), kUiBadFile},
        {"fractional left", Controls(R"({"id": 1, "kind": "numeric", "left": 1.5})"), kUiBadFile},
        {"label as number", Controls(R"({"id": 1, "kind": "numeric", "label": 7})"), kUiBadFile},
        {"dimmed as number", Controls(R"({"id": 1, "kind": "numeric", "dimmed": 1})"), kUiBadFile},
        {"duplicate ID",
         Controls(R"({"id": 3, "kind": "numeric"}, {"id": 3, "kind": "command_button"})"),
         kUiBadFile},
        {"duplicate key", Controls(R"({"id": 3, "id": 4, "kind": "numeric"})"), kUiBadFile},
        {"unknown kind", Controls(R"({"id": 1, "kind": "slider"})"), kUiBadFile},
        {"misspelt field", Controls(R"({"id": 1, "kind": "numeric", "calback": "X"})"), kUiBadFile},
        {"field of another kind", Controls(R"({"id": 1, "kind": "numeric", "cursors": 2})"),
         kUiBadFile},
        {"text value in a number", Controls(R"({"id": 1, "kind": "numeric", "value": "12"})"),
         kUiBadFile},
        {"type the kind cannot hold", Controls(R"({"id": 1, "kind": "text_box", "type": "u16"})"),
         kUiBadFile},
        {"min above max", Controls(R"({"id": 1, "kind": "numeric", "min": 5, "max": 4})"),
         kUiBadFile},
        {"range beyond the type",
         Controls(R"({"id": 1, "kind": "numeric", "type": "u16", "max": 70000})"), kUiBadFile},
        {"ring value not an item",
         Controls(R"({"id": 1, "kind": "ring", "items": [["A", 1]], "value": 2})"), kUiBadFile},
        {"malformed ring item", Controls(R"({"id": 1, "kind": "ring", "items": [["A"]]})"),
         kUiBadFile},
        {"colour out of range", Controls(R"({"id": 1, "kind": "decoration", "color": 16777216})"),
         kUiBadFile},
        {"manual axis without bounds",
         Controls(R"({"id": 1, "kind": "graph", "x_axis": {"mode": "manual"}})"), kUiBadFile},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']'), kUiBadFile},
        {"larger than 4 MiB",
         std::string(5u << 20, ' ') + R"({"format": "tavrik-panels", "version": 1,
             "panels": [{"resource": 1}]})",
         kUiBadFile},
        {"panel resource not in the file",
         R"({"format": "tavrik-panels", "version": 1, "panels": [{"resource": 2}]})",
         kUiNoSuchPanel},
    };
    // n gives each case a distinct file name.
    int n = 0;
    for (const auto& c : cases) {
        const std::string file = dir.Write("case" + std::to_string(n++) + ".uir", c.content);
        // Stderr is captured around the load alone, so the message checked belongs to this case.
        testing::internal::CaptureStderr();
        const int handle = LoadPanel(0, file.c_str(), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(handle, c.expected) << c.what;
        EXPECT_NE(err.find("LoadPanel"), std::string::npos) << c.what << ": no reason given";
    }
    // A missing file, a directory and a null name are bad files. A resource absent from the good
    // test file is reported as no such panel.
    EXPECT_EQ(LoadPanel(0, (dir.path() + "/missing.uir").c_str(), 1), kUiBadFile);
    EXPECT_EQ(LoadPanel(0, dir.path().c_str(), 1), kUiBadFile); // a directory
    EXPECT_EQ(LoadPanel(0, nullptr, 1), kUiBadFile);
    EXPECT_EQ(LoadPanel(0, TestResourcePath().c_str(), 7), kUiNoSuchPanel);
    // Nothing half-loaded stays behind.
    EXPECT_EQ(engine::PanelHandles(), (std::vector<int>{main_}));
}

// Line and block comments in the file are accepted, and fields left out take defaults.
TEST_F(ModelTest, CommentsAndDefaultsAreAccepted) {
    TempDir dir;
    const std::string file = dir.Write("ok.uir", R"(// a comment
      { /* block */ "format": "tavrik-panels", "version": 1, "panels": [
        {"resource": 5, "controls": [
          {"id": 1, "kind": "numeric", "type": "u16", "min": 950, "max": 1000},
          {"id": 2, "kind": "ring", "items": [["A", 3], ["B", 7]]},
          {"id": 3, "kind": "text_box", "value": "a\nb"},
          {"id": 4, "kind": "numeric", "type": "int", "value": 1e12}
        ]}]})");
    // Resource 5 is the only panel in this file.
    const int handle = LoadPanel(0, file.c_str(), 5);
    ASSERT_GT(handle, 0);
    // Initial values obey the range: the default 0 is raised to 950; a ring
    // without a value shows its first item; an int keeps the low 32 bits.
    EXPECT_EQ(engine::FindControl(handle, 1)->value, engine::Value{std::uint16_t{950}});
    EXPECT_EQ(engine::FindControl(handle, 2)->value, engine::Value{3});
    EXPECT_EQ(engine::FindControl(handle, 3)->lines, (std::vector<std::string>{"a", "b"}));
    // 1e12 mod 2^32 is 3567587328, which as a signed 32-bit int is 3567587328 − 4294967296 =
    // −727379968.
    EXPECT_EQ(engine::FindControl(handle, 4)->value,
              engine::Value{static_cast<int>(1000000000000LL)});
    // With width and height left out, the control gets 100 and 24.
    EXPECT_EQ(engine::FindControl(handle, 4)->width, 100);
    EXPECT_EQ(engine::FindControl(handle, 4)->height, 24);
}

// The trailing slash given in TAVRIK_PROJECT_DIR is dropped, and relative names resolve against
// that directory. Absolute paths pass through unchanged.
TEST_F(ModelTest, RelativeFileNamesAreTakenFromTheProjectDirectory) {
    setenv("TAVRIK_PROJECT_DIR", TAVRIK_MODEL_TEST_DIR "/", 1);
    EXPECT_EQ(engine::detail::ProjectDir(), TAVRIK_MODEL_TEST_DIR);
    char dir[kMaxPathLen];
    EXPECT_EQ(GetProjectDir(dir), 0);
    EXPECT_STREQ(dir, TAVRIK_MODEL_TEST_DIR);
    EXPECT_GT(LoadPanel(0, "test_panels.uir", 2), 0);
    EXPECT_EQ(engine::detail::ResolveProjectPath("/abs/x.uir"), "/abs/x.uir");
    unsetenv("TAVRIK_PROJECT_DIR");
    // Without the override: the directory the test program lies in.
    EXPECT_EQ(GetProjectDir(dir), 0);
    EXPECT_STREQ(dir, TAVRIK_MODEL_TEST_BIN_DIR);
    // A null buffer is refused with kFileBadArgument.
    EXPECT_EQ(GetProjectDir(nullptr), kFileBadArgument);
}

// Panel 3 names callbacks that were never registered. The load still succeeds, quotes each missing
// name on stderr and leaves those callbacks null, while control 5 stays bound.
TEST_F(ModelTest, UnregisteredCallbackNamesAreReportedAndLeftUnbound) {
    testing::internal::CaptureStderr();
    const int handle = LoadPanel(0, TestResourcePath().c_str(), 3);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_GT(handle, 0);
    EXPECT_NE(err.find("\"NoSuchCtrlCallback\""), std::string::npos) << err;
    EXPECT_NE(err.find("\"NoSuchPanelCallback\""), std::string::npos) << err;
    EXPECT_EQ(engine::FindControl(handle, 4)->callback, nullptr);
    EXPECT_NE(engine::FindControl(handle, 5)->callback, nullptr);
    EXPECT_EQ(engine::FindPanel(handle)->callback, nullptr);

    // Acting on the unbound control and panel is harmless.
    ASSERT_EQ(DisplayPanel(handle), 0);
    // The actions are still taken and return true, but delivery finds no callback, so nothing is
    // recorded.
    EXPECT_TRUE(engine::UserClick(handle, 4));
    EXPECT_TRUE(engine::UserClosePanel(handle));
    DeliverAll();
    EXPECT_TRUE(Calls().empty());
}

// State is first built in every area: a queued click, a quit request, a recorded dialog and an
// unused scripted answer.
TEST_F(ModelTest, ResetForTestsClearsEverythingAndCanRepeat) {
    engine::UserClick(main_, kBtnGo);
    QuitUserInterface(4);
    engine::ScriptFileDialog({kExistingFileSelected, "/tmp/a.dat"});
    char path[kMaxPathLen];
    FileSelectPopup("", "", "", "t", 0, 0, 0, 1, 0, path);
    engine::ScriptFileDialog({kExistingFileSelected, "/tmp/b.dat"});

    // The second call checks that a reset on an already empty state does no harm.
    engine::ResetForTests();
    engine::ResetForTests();
    EXPECT_TRUE(engine::PanelHandles().empty());
    EXPECT_FALSE(engine::UserEventsPending());
    EXPECT_FALSE(engine::detail::QuitRequested());
    EXPECT_TRUE(engine::FileDialogCalls().empty());
    // The reset dropped the scripted /tmp/b.dat, so the popup returns no file selected.
    EXPECT_EQ(FileSelectPopup("", "", "", "t", 0, 0, 0, 1, 0, path), kNoFileSelected);
    // The engine stays started and the registry stays filled.
    EXPECT_GT(LoadPanel(0, TestResourcePath().c_str(), 1), 0);
}

// The start-up decision reads the environment; each case runs in a fresh
// process so that the engine starts there for the first time.
TEST(EngineStart, HeadlessWhenForcedOrWhenNoDisplayIsThere) {
    // The threadsafe style re-runs the test program for each child, so every block below starts
    // with an engine that has never been started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // TAVRIK_HEADLESS=1 forces headless mode even with a platform named. Each child reports
    // through its exit code, 0 when all its checks hold.
    EXPECT_EXIT(
        {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            setenv("TAVRIK_HEADLESS", "1", 1);
            const int started = InitCVIRTE(nullptr, nullptr, 0);
            std::exit(started == 1 && engine::IsHeadless() && engine::detail::EngineStarted() ? 0
                                                                                              : 1);
        },
        testing::ExitedWithCode(0), "");
    // With no display variables and no override, InitCVIRTE still returns 1 and chooses headless
    // mode.
    EXPECT_EXIT(
        {
            unsetenv("QT_QPA_PLATFORM");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("TAVRIK_HEADLESS");
            const int started = InitCVIRTE(nullptr, nullptr, 0);
            std::exit(started == 1 && engine::IsHeadless() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // Without InitCVIRTE, LoadPanel returns kUiNoEngine.
    EXPECT_EXIT(
        {
            // Nothing loads before the engine is started.
            std::exit(LoadPanel(0, TestResourcePath().c_str(), 1) == kUiNoEngine ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
