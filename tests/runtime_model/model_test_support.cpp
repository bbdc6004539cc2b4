/*
 * Backs the panel-model tests. SetUp resets the headless engine, registers three named callbacks
 * that append a Call to the static list from Calls(), empties that list and loads and shows panel
 * 1. NestCtrl, on commit, raises depth and pumps events until none are pending, so calls made
 * meanwhile record depth 1. TempDir gives a test its own directory, removed with its contents.
 */
#include "model_test_support.h"

#include "internal.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <unistd.h>

namespace {

int depth = 0;

int RecordCtrl(int panel, int control, int event, void*, int d1, int d2) {
    Calls().push_back(Call{panel, control, event, d1, d2, depth});
    return 0;
}

int RecordPanel(int panel, int event, void*, int d1, int d2) {
    Calls().push_back(Call{panel, 0, event, d1, d2, depth});
    return 0;
}

// On commit keeps the interface alive the way the program's waits do, until
// nothing is left to deliver.
int NestCtrl(int panel, int control, int event, void* data, int d1, int d2) {
    RecordCtrl(panel, control, event, data, d1, d2);
    if (event == EVENT_COMMIT) {
        ++depth;
        while (engine::UserEventsPending())
            ProcessSystemEvents();
        --depth;
    }
    return 0;
}

} // namespace

std::string TestResourcePath() { return TAVRIK_MODEL_TEST_DIR "/test_panels.uir"; }

std::vector<Call>& Calls() {
    static std::vector<Call> calls;
    return calls;
}

void PrintTo(const Call& c, std::ostream* os) {
    *os << "{panel " << c.panel << ", control " << c.control << ", event " << c.event << ", data "
        << c.data1 << "/" << c.data2 << ", depth " << c.depth << "}";
}

TempDir::TempDir() {
    char pattern[] = "/tmp/tavrik-model-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    // If mkdtemp fails the path stays empty and the destructor then removes nothing.
    path_ = made ? made : "";
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& content) const {
    const std::string file = path_ + "/" + name;
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

void ModelTest::SetUp() {
    engine::InitHeadless();
    engine::ResetForTests();
    RegisterCtrlCallback("RecordCtrl", RecordCtrl);
    RegisterCtrlCallback("NestCtrl", NestCtrl);
    RegisterPanelCallback("RecordPanel", RecordPanel);
    Calls().clear();
    // Reset together with the recorder so each test counts nesting from the loop level.
    depth = 0;
    main_ = LoadPanel(0, TestResourcePath().c_str(), 1);
    ASSERT_GT(main_, 0);
    ASSERT_EQ(DisplayPanel(main_), 0);
}

void ModelTest::TearDown() { engine::ResetForTests(); }

void ModelTest::DeliverAll() {
    // Keeps dispatching until DispatchOneUserEvent returns false; unlike NestCtrl it does not go
    // through ProcessSystemEvents.
    while (engine::detail::DispatchOneUserEvent()) {
    }
}
