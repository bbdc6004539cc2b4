// The parameter file through the send and get commands with the file target:
// the dialogs, what is written, what a load gives back, and what a failed
// save or load leaves behind.
#include "program_harness.h"

#include "TavrikScope231TL.h"
#include "panel_ids.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace harness;
namespace fs = std::filesystem;

namespace {

using Words = std::array<unsigned short, 16>;

// Collects the sixteen parameter globals in packet order (power first, tTolLO last), the order in
// which a saved file lists them and pp holds them, so a set compares word by word with both.
Words Variables() {
    return {power, rs232Mode, vThd,   anaMode,   polarity, eMode,     eBeg,    eEnd,
            tVal,  tTolUP,    opMode, eHardware, slope,    intersect, average, tTolLO};
}

// Copies the packet array pp into a fixed sixteen-word array, so that whole packets can be
// compared with == and printed on failure.
Words Packet() {
    Words w;
    std::copy(std::begin(pp), std::end(pp), w.begin());
    return w;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Reads whitespace-separated integers until the first token that is not a number, so a garbled
// file yields fewer than sixteen values instead of failing outright.
std::vector<long> Numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<long> v;
    long x;
    while (in >> x)
        v.push_back(x);
    return v;
}

class ParameterFile : public ::testing::Test {
  protected:
    // Every test here runs with the file target: the click on the file radio button makes send and
    // get go through the file dialog rather than the sensor.
    void SetUp() override {
        StartWithoutSensor();
        // The line as a hardware query reports it, so that showing a loaded
        // set repairs nothing of it.
        ccdsubpixel = 1024;
        ASSERT_TRUE(engine::UserClick(pHandle, PANEL_RBTFile));
        DeliverUserEvents();
        ASSERT_EQ(target, DATFILE);
    }
    void TearDown() override { Stop(); }

    // The send button as the user presses it: the mouse press acts.
    void Save(int dialogResult, const std::string& path) {
        // With kNoFileSelected nothing is scripted, so the dialog is still recorded in
        // FileDialogCalls but no file is picked.
        if (dialogResult != kNoFileSelected) engine::ScriptFileDialog({dialogResult, path});
        ASSERT_TRUE(engine::UserClick(pHandle, PANEL_BTNSend));
        DeliverUserEvents();
    }
    void Load(int dialogResult, const std::string& path) {
        if (dialogResult != kNoFileSelected) engine::ScriptFileDialog({dialogResult, path});
        ASSERT_TRUE(engine::UserClick(pHandle, PANEL_BTNGet));
        DeliverUserEvents();
    }

    TempDir dir;
};

TEST_F(ParameterFile, SavedSetLoadsBackAsTheSameSixteenWords) {
    // Hardware mode 0 takes tolerances.
    ASSERT_TRUE(engine::UserSetValue(pHandle, PANEL_DROPHardwareMode, 0));
    DeliverUserEvents();
    ASSERT_TRUE(engine::UserSetValue(pHandle, PANEL_NUMPower, 734));
    ASSERT_TRUE(engine::UserSetValue(pHandle, PANEL_NEDITToleranceLO, 77));
    ASSERT_TRUE(engine::UserSetValue(pHandle, PANEL_NUMSetPoint, 4321));
    DeliverUserEvents();
    const std::string path = dir.path() + "/set.dat";
    Save(kNewFileSelected, path);

    // The save dialog: program directory, default name, only *.dat, cancel
    // and new directories allowed.
    ASSERT_EQ(engine::FileDialogCalls().size(), 1u);
    const engine::FileDialogCall& save = engine::FileDialogCalls()[0];
    EXPECT_EQ(save.directory, proj_dir);
    EXPECT_EQ(save.fileSpec, "TAVRpara.dat");
    EXPECT_EQ(save.filter, "*.dat");
    EXPECT_EQ(save.title, "Tavrik-Series Parameter File");
    EXPECT_EQ(save.buttonLabel, kDialogOkButton);
    EXPECT_EQ(save.restrictDirectory, 0);
    EXPECT_EQ(save.restrictExtension, 1);
    EXPECT_EQ(save.allowCancel, 1);
    EXPECT_EQ(save.allowMakeDirectory, 1);
    EXPECT_EQ(Status(), "Transmit...");

    // Sixteen values, power first and the lower tolerance last.
    const Words saved = Variables();
    // Indexes 0, 8 and 15 are power, tVal and tTolLO in Variables() order, so these check the
    // panel values reached the variables before the file is compared.
    EXPECT_EQ(saved[0], 734);
    EXPECT_EQ(saved[8], 4321);
    EXPECT_EQ(saved[15], 77);
    const std::vector<long> values = Numbers(ReadAll(path));
    ASSERT_EQ(values.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(values[i], saved[i]) << "word " << i;

    // Change everything, then load the file back.
    ASSERT_TRUE(engine::UserSetValue(pHandle, PANEL_NUMPower, 100));
    DeliverUserEvents();
    power = 100;
    tVal = 1;
    tTolLO = 5;
    std::fill(std::begin(pp), std::end(pp), 0);
    Load(kExistingFileSelected, path);

    ASSERT_EQ(engine::FileDialogCalls().size(), 2u);
    const engine::FileDialogCall& load = engine::FileDialogCalls()[1];
    EXPECT_EQ(load.directory, proj_dir);
    EXPECT_EQ(load.fileSpec, "TAVRpara.dat");
    EXPECT_EQ(load.filter, "*.dat");
    EXPECT_EQ(load.title, "Tavrik-Parameter-File");
    EXPECT_EQ(load.buttonLabel, kDialogLoadButton);
    EXPECT_EQ(load.restrictExtension, 1);

    // The loaded set must come back in the packet, in the variables and on the panel controls.
    EXPECT_EQ(Packet(), saved);
    EXPECT_EQ(Variables(), saved);
    EXPECT_EQ(Num(pHandle, PANEL_NUMPower), 734);
    EXPECT_EQ(Num(pHandle, PANEL_NUMSetPoint), 4321);
    EXPECT_EQ(Num(pHandle, PANEL_NEDITToleranceLO), 77);
}

// A cancelled save still opens the dialog once and sets "Transmit...", but no file may appear in
// either the temporary or the program directory.
TEST_F(ParameterFile, CancelledSaveWritesNothingAndLeavesTransmit) {
    Save(kNoFileSelected, "");
    ASSERT_EQ(engine::FileDialogCalls().size(), 1u);
    EXPECT_EQ(Status(), "Transmit...");
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_FALSE(fs::exists(std::string(proj_dir) + "/TAVRpara.dat"));
}

// The cancelled save first puts "Transmit..." in the status box; the cancelled load must then show
// the held szStatus text, which differs from it, and change no variable.
TEST_F(ParameterFile, CancelledLoadRedrawsTheUnchangedSetWithTheHeldStatusText) {
    Save(kNoFileSelected, "");
    ASSERT_EQ(Status(), "Transmit...");
    const Words before = Variables();
    const std::string held = szStatus;
    Load(kNoFileSelected, "");
    EXPECT_EQ(Variables(), before);
    EXPECT_EQ(Status(), held);
    EXPECT_NE(Status(), "Transmit...");
}

// 70000 is 65536 + 4464, so keeping only the low sixteen bits gives 4464 for tVal; the other
// fifteen words are 100, which checks that the wrapped word leaves its neighbours alone.
TEST_F(ParameterFile, ValueAboveSixteenBitsLoadsAsItsLowSixteenBits) {
    const std::string path = dir.path() + "/big.dat";
    std::string text;
    for (int i = 0; i < 16; ++i)
        text += (i == 8 ? "70000" : "  100") + std::string("\n");
    WriteAll(path, text);
    Load(kExistingFileSelected, path);
    EXPECT_EQ(pp[8], 4464);
    EXPECT_EQ(tVal, 4464);
    EXPECT_EQ(Num(pHandle, PANEL_NUMSetPoint), 4464);
    EXPECT_EQ(power, 100);
}

// Both paths fail even as root: one names a directory that does not exist, the other puts a
// regular file where a directory is needed.
TEST_F(ParameterFile, FailedSaveLeavesWhatWasThereAndSaysSo) {
    // As root, permission bits do not stop a write; paths that cannot be
    // created stop it for everyone.
    const std::string regular = dir.path() + "/file";
    WriteAll(regular, "precious\n");
    const std::string paths[] = {
        dir.path() + "/missing/TAVRpara.dat", // directory gone
        regular + "/TAVRpara.dat",            // a regular file where a directory should be
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Save(kNewFileSelected, path);
        EXPECT_EQ(Status(), "Error writing parameter file!");
        EXPECT_FALSE(fs::exists(path));
    }
    EXPECT_EQ(ReadAll(regular), "precious\n");
    // Nothing else was left behind, no temporary file either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(ParameterFile, FailedSaveOverAnExistingFileKeepsIt) {
    // Permission bits do not stop root, so this case cannot be checked when the tests run as root.
    if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
    const std::string sub = dir.path() + "/readonly";
    fs::create_directory(sub);
    const std::string path = sub + "/TAVRpara.dat";
    WriteAll(path, "  500\n");
    // Mode 0555 takes away write permission on the directory, so the save cannot create or replace
    // a file in it; 0755 is restored afterwards so TempDir can remove the directory.
    chmod(sub.c_str(), 0555);
    Save(kExistingFileSelected, path);
    chmod(sub.c_str(), 0755);
    EXPECT_EQ(Status(), "Error writing parameter file!");
    EXPECT_EQ(ReadAll(path), "  500\n");
}

TEST_F(ParameterFile, UnreadableFileChangesNothingAndSaysSo) {
    struct Case {
        const char* name;
        const char* content; // nullptr: no file at all
    };
    // Sixteen lines of "  100\n", six characters each. substr(6) drops the first line, leaving
    // fifteen values. The replace at offset 18 overwrites the fourth line's value with "  abc", so
    // three good values come before a non-number.
    std::string sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen += "  100\n";
    const std::string fifteen = sixteen.substr(6);
    std::string garbled = sixteen;
    garbled.replace(6 * 3, 5, "  abc");
    const Case cases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"fifteen values", fifteen.c_str()},
        {"not a number", garbled.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path() + "/bad.dat";
        fs::remove(path);
        if (c.content) WriteAll(path, c.content);
        // pp is filled with the recognisable values 1000 to 1015 before each load, so a failed
        // load that touched the packet would show.
        for (int i = 0; i < 16; ++i)
            pp[i] = static_cast<unsigned short>(1000 + i);
        const Words packet = Packet();
        const Words variables = Variables();
        const double shownPower = Num(pHandle, PANEL_NUMPower);
        Load(kExistingFileSelected, path);
        EXPECT_EQ(Packet(), packet);
        EXPECT_EQ(Variables(), variables);
        EXPECT_EQ(Num(pHandle, PANEL_NUMPower), shownPower);
        EXPECT_EQ(Status(), "Error reading parameter file!");
        // The failure must reach both the status text box and the held szStatus string.
        EXPECT_STREQ(szStatus, "Error reading parameter file!");
    }

    // A good file afterwards loads and no longer reports the failure.
    const std::string good = dir.path() + "/good.dat";
    WriteAll(good, sixteen);
    Load(kExistingFileSelected, good);
    EXPECT_EQ(power, 100);
    EXPECT_EQ(Status(), "Parameter file loaded!");
}

} // namespace
