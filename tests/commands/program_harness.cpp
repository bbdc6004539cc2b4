#include "program_harness.h"

#include "TavrikScope231TL.h"
#include "panel_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace harness {

namespace {

// The hooks alive, oldest first.
std::vector<std::function<void()>*> gHooks;
int gHookPanel = 0;

int HookPanelCallback(int panel, int, void*, int, int) {
    if (gHooks.empty()) return 0;
    // A copy: a hook may end another.
    const auto hooks = gHooks;
    for (auto* h : hooks)
        if (std::find(gHooks.begin(), gHooks.end(), h) != gHooks.end()) (*h)();
    if (!gHooks.empty()) engine::PostUserEvent(panel, 0, EVENT_GOT_FOCUS);
    return 0;
}

void Start() {
    ASSERT_NO_FATAL_FAILURE(tavrik::test::StartProgram());
    RegisterPanelCallback("HARNESS_Turn", HookPanelCallback);
    gHookPanel = LoadPanel(0, HARNESS_PANEL_FILE, 1);
    ASSERT_GT(gHookPanel, 0);
}

} // namespace

void StartWithoutSensor() {
    setenv("TAVRIK_COM1", tavrik::test::kNoDevice, 1);
    Start();
}

void StartWithSensor(const tavrik::test::SimProcess& sim) {
    sim.ExportAsCom(1);
    Start();
}

void Stop() {
    gHooks.clear();
    ShutDown();
    engine::ResetForTests();
    gHookPanel = 0;
}

void DeliverUserEvents() {
    for (int i = 0; i < 1000 && engine::UserEventsPending(); ++i)
        ProcessSystemEvents();
}

bool ProcessUntil(const std::function<bool()>& pred, double seconds) {
    const double end = Timer() + seconds;
    while (!pred()) {
        if (Timer() > end) return pred();
        ProcessSystemEvents();
    }
    return true;
}

TurnHook::TurnHook(std::function<void()> onTurn) : onTurn_(std::move(onTurn)) {
    if (gHookPanel <= 0) throw std::logic_error("start the program first");
    gHooks.push_back(&onTurn_);
    if (gHooks.size() == 1) engine::PostUserEvent(gHookPanel, 0, EVENT_GOT_FOCUS);
}

TurnHook::~TurnHook() {
    gHooks.erase(std::remove(gHooks.begin(), gHooks.end(), &onTurn_), gHooks.end());
}

StatusTrace::StatusTrace()
    : texts_{Status()}, hook_{[this] {
          std::string now = Status();
          if (now != texts_.back()) texts_.push_back(std::move(now));
      }} {}

RunModeStopper::RunModeStopper(int replies)
    : hook_{[this, replies] {
          if (stop_flag == 0) started_ = true;
          if (!started_) return;
          // The receive callback raises graphrefresh; run mode takes it down
          // when it has shown the reply.
          if (graphrefresh == 1) {
              if (!counted_) ++seen_;
              counted_ = true;
          } else {
              counted_ = false;
          }
          if (!pressed_ && seen_ >= replies) {
              pressed_ = true;
              // The stop button, as the user presses it; run mode ends when
              // its loop regains control.
              if (!engine::UserMousePress(pHandle, PANEL_BTNStop)) stop_flag = 1;
          }
      }} {}

ActDuringRunModeRequest::ActDuringRunModeRequest(const tavrik::test::SimProcess& sim, int before,
                                                 std::function<bool()> act, int after)
    : hook_{[this, &sim, before, act = std::move(act), after] {
          if (stop_flag == 0) started_ = true;
          if (!started_) return;
          // A reply raises graphrefresh; whoever takes it in takes it down.
          // Before the act only run mode does; afterwards the command's own
          // wait too, so a count after the act is only a rough one.
          const bool rising = graphrefresh == 1 && !counted_;
          counted_ = graphrefresh == 1;
          if (rising) ++(tried_ ? after_ : before_);
          // Run mode clears rx_flag and stamps tstart with every request; it
          // has sent one request more than it has taken replies.
          if (!tried_ && before_ >= before && stop_flag == 0 && rx_flag == 0 &&
              tstart != lastLooked_) {
              const double since = Timer() - tstart;
              if (since > 0.090) {
                  lastLooked_ = tstart; // missed: the next pass
              } else if (since >= 0.050) {
                  lastLooked_ = tstart;
                  if (RequestsWithCode(sim, 8).size() == static_cast<std::size_t>(before_) + 1) {
                      tried_ = true;
                      acted_ = act();
                  }
              }
          }
          if (tried_ && !pressed_ && after_ >= after) {
              pressed_ = true;
              if (!engine::UserMousePress(pHandle, PANEL_BTNStop)) stop_flag = 1;
          }
      }} {}

void RunModeUntilEnded(double seconds) {
    bool ran = false;
    TurnHook seen([&] { ran = ran || stop_flag == 0; });
    ASSERT_TRUE(engine::UserClick(pHandle, PANEL_BTNRun));
    // The run button's callback returns only when run mode has ended.
    ASSERT_TRUE(ProcessUntil([&] { return ran && stop_flag != 0; }, seconds))
        << "run mode did not end";
}

void RunModeFor(int replies) {
    RunModeStopper stopper(replies);
    ASSERT_TRUE(engine::UserClick(pHandle, PANEL_BTNRun));
    // The run button's callback returns only when run mode has ended.
    ProcessUntil([&] { return stopper.started() && stop_flag != 0; }, 5.0);
    EXPECT_GE(stopper.replies(), replies) << "run-mode replies";
}

std::string Status() { return Text(pHandle, PANEL_TEXTStatus); }

std::vector<tavrik::test::Bytes> RequestsWithCode(const tavrik::test::SimProcess& sim, int code) {
    std::vector<tavrik::test::Bytes> out;
    for (auto& r : sim.Requests())
        if (r.size() >= 4 && r[2] == ((code >> 8) & 0xFF) && r[3] == (code & 0xFF))
            out.push_back(r);
    return out;
}

std::string Hex(const tavrik::test::Bytes& bytes, std::size_t count) {
    std::string s;
    for (std::size_t i = 0; i < bytes.size() && i < count; ++i) {
        char b[4];
        std::snprintf(b, sizeof b, "%02X", bytes[i]);
        if (!s.empty()) s += ' ';
        s += b;
    }
    return s;
}

TempDir::TempDir() {
    char dirTemplate[] = "/tmp/tavrik-commands-test-XXXXXX";
    if (mkdtemp(dirTemplate) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = dirTemplate;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace harness
