// Shared pieces of the panel model tests: the test resource file, a callback
// recorder and a fixture with the main test panel loaded and shown.
#pragma once

#include "engine_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Control IDs of panel resource 1 in test_panels.uir.
enum : int {
    kBtnGo = 1,
    kNumWord = 2,  // u16, full range, 512
    kNumInt = 3,   // int, -100 .. 100
    kNumFloat = 4, // float
    kNumRange = 5, // double, 0 .. 10
    kToggle = 6,
    kCheck = 7,    // starts ticked
    kRing = 8,     // u16 items One 1, Two 2, Four 4; shows Two
    kSwitch = 9,   // u16
    kTextMsg = 10, // "hello"
    kTextBox = 11, // "first", "second"
    kPicture = 12,
    kGraph = 13,   // 3 cursors
    kChart = 14,   // 2 traces, 4 points per screen
    kReadout = 15, // indicator
    kDeco = 16,
    kRadio = 20,
    kBtnNest = 21, // its callback runs ProcessSystemEvents on commit
};

std::string TestResourcePath();

// One call of a callback; control 0 for a panel callback. depth is how many
// callbacks were running when this one started (0: called from the loop).
struct Call {
    int panel, control, event, data1, data2, depth;
    bool operator==(const Call&) const = default;
};
void PrintTo(const Call& c, std::ostream* os);
std::vector<Call>& Calls();

// A directory of its own for files a test writes; removed with the fixture.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string Write(const std::string& name, const std::string& content) const;

  private:
    std::string path_;
};

// Engine started headless and reset, callbacks registered, the recorder
// empty, panel 1 of the test file loaded and shown.
class ModelTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Delivers every queued event, as the event loop does.
    void DeliverAll();

    int main_ = 0;
};
