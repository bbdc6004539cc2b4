// The engine's array files (ArrayToFile, FileToArray) and Fmt.
#include "engine.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Words = std::array<std::uint32_t, 16>;

// The calls exactly as the parameter file uses them.
int Save(const std::string& path, const std::uint32_t* values, int count = 16) {
    // Writes unsigned 32-bit values as ASCII, one per line, replacing any old file. The layout
    // test shows each value padded to five columns.
    return ArrayToFile(path.c_str(), values, kDataUInt32, count, 1, 0, 0, 0, 5, kFileAscii,
                       kFileTruncate);
}
// Reads back count values in the same type and form that Save writes.
int Load(const std::string& path, std::uint32_t* values, int count = 16) {
    return FileToArray(path.c_str(), values, kDataUInt32, count, 1, 0, 0, kFileAscii);
}

std::string ReadText(const fs::path& path) {
    // Binary mode keeps "\r" and every other byte as written, so text comparisons see the file's
    // exact bytes.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class ArrayFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place and creates a fresh directory, so each
        // test gets its own.
        std::string pattern = (fs::temp_directory_path() / "tavrik-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // Write permission is restored first because one test removes it from the directory, which
        // would make remove_all fail. The error codes keep cleanup from throwing.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    // Names in the directory other than `keep`: leftovers of a save.
    std::vector<std::string> Others(const std::string& keep) const {
        std::vector<std::string> names;
        // Used to check that a save leaves no extra file beside its target.
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.path().filename() != keep) names.push_back(entry.path().filename());
        }
        return names;
    }
    fs::path dir_;
};

TEST_F(ArrayFiles, SavedValuesReadBackUnchanged) {
    // Values up to 4294967295 must survive the text round trip unchanged.
    const Words saved = {0,     65535,  70000,     4294967295u, 500,  1,   9, 10,
                         99999, 100000, 123456789, 30000,       1024, 512, 7, 100};
    const std::string path = (dir_ / "TAVRpara.dat").string();
    ASSERT_EQ(Save(path, saved.data()), 0);
    Words loaded{};
    ASSERT_EQ(Load(path, loaded.data()), 0);
    EXPECT_EQ(loaded, saved);
    EXPECT_TRUE(Others("TAVRpara.dat").empty()) << "the temporary file was left behind";
}

TEST_F(ArrayFiles, TextHasOneRightAlignedValuePerLine) {
    const std::uint32_t values[] = {500, 0, 12345, 70000, 4294967295u, 100};
    const fs::path path = dir_ / "layout.dat";
    ASSERT_EQ(Save(path.string(), values, 6), 0);
    // Values shorter than five digits are right-aligned with spaces, and longer ones are written
    // in full.
    EXPECT_EQ(ReadText(path), "  500\n    0\n12345\n70000\n4294967295\n  100\n");
}

TEST_F(ArrayFiles, SavingReplacesTheWholeFileAndKeepsItsMode) {
    const fs::path path = dir_ / "old.dat";
    // A 1000-byte file replaced by one value must shrink to six bytes, and its 0640 mode must
    // survive the save.
    WriteText(path, std::string(1000, '9'));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const std::uint32_t one[] = {1};
    ASSERT_EQ(Save(path.string(), one, 1), 0);
    EXPECT_EQ(ReadText(path), "    1\n");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ArrayFiles, FailedSaveReturnsAnErrorAndLeavesTheOldFileIntact) {
    const Words values{};
    // A missing parent directory, or /dev/null used as one, gives kFileNotFound. A trailing slash
    // is refused as a bad argument.
    EXPECT_EQ(Save((dir_ / "missing" / "p.dat").string(), values.data()), kFileNotFound);
    EXPECT_EQ(Save("/dev/null/p.dat", values.data()), kFileNotFound);
    fs::create_directory(dir_ / "adir");
    EXPECT_LT(Save((dir_ / "adir").string(), values.data()), 0) << "saved over a directory";
    EXPECT_EQ(Save((dir_ / "trailing/").string(), values.data()), kFileBadArgument);

    const fs::path path = dir_ / "keep.dat";
    WriteText(path, "original\n");
    // Root ignores the mode bits, so the permission case only runs for others.
    if (geteuid() != 0) {
        // With only read and execute permission on the directory, nothing can be created there.
        // The save fails with kFileAccessDenied and the old file stays.
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(Save(path.string(), values.data()), kFileAccessDenied);
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        EXPECT_EQ(ReadText(path), "original\n");
    }
    // A write that fails half way (the file-size limit stands in for a full
    // disk, and applies to root too).
    std::vector<std::uint32_t> many(4000, 4294967295u);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that crossing the limit makes the write fail with an error instead of
    // ending the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = Save(path.string(), many.data(), static_cast<int>(many.size()));
    // The limit and handler are restored before any check, so a failed expectation can't leave
    // them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(result, kFileIoError);
    // The old content is still there and no stray file remains: a failed save must leave the
    // previous file untouched.
    EXPECT_EQ(ReadText(path), "original\n");
    for (const std::string& name : Others("keep.dat")) {
        EXPECT_TRUE(name == "adir") << "left behind: " << name;
    }
}

TEST_F(ArrayFiles, UnsupportedFormsAreRejected) {
    const Words values{};
    const std::string path = (dir_ / "p.dat").string();
    const char* p = path.c_str();
    // Each call changes one argument from the accepted set: data type 2, a value 2 where Save
    // passes 1, format 0, mode 1, count 0 and a null path. All are refused, and none of them
    // creates the file.
    EXPECT_EQ(ArrayToFile(p, values.data(), 2, 16, 1, 0, 0, 0, 5, kFileAscii, kFileTruncate),
              kFileBadArgument);
    EXPECT_EQ(
        ArrayToFile(p, values.data(), kDataUInt32, 16, 2, 0, 0, 0, 5, kFileAscii, kFileTruncate),
        kFileBadArgument);
    EXPECT_EQ(ArrayToFile(p, values.data(), kDataUInt32, 16, 1, 0, 0, 0, 5, 0, kFileTruncate),
              kFileBadArgument);
    EXPECT_EQ(ArrayToFile(p, values.data(), kDataUInt32, 16, 1, 0, 0, 0, 5, kFileAscii, 1),
              kFileBadArgument);
    EXPECT_EQ(
        ArrayToFile(p, values.data(), kDataUInt32, 0, 1, 0, 0, 0, 5, kFileAscii, kFileTruncate),
        kFileBadArgument);
    EXPECT_EQ(ArrayToFile(nullptr, values.data(), kDataUInt32, 16, 1, 0, 0, 0, 5, kFileAscii,
                          kFileTruncate),
              kFileBadArgument);
    EXPECT_FALSE(fs::exists(path));
    Words loaded{};
    EXPECT_EQ(FileToArray(p, loaded.data(), 2, 16, 1, 0, 0, kFileAscii), kFileBadArgument);
}

TEST_F(ArrayFiles, LoadFailuresLeaveTheArrayUnchanged) {
    std::string sixteen;
    for (int i = 1; i <= 16; ++i)
        sixteen += std::to_string(i) + "\n";
    struct Case {
        const char* what;
        std::string content; // written to the file unless `noFile`
        bool noFile;
        int expected;
    };
    // A load must reject the whole file for any of these: fewer than 16 values (the 15-value text
    // is cut just before "16"), a non-digit token, a sign, a value above 4294967295, or values
    // that start beyond the read limit, here after 70 KiB of blanks.
    const Case cases[] = {
        {"missing file", "", true, kFileNotFound},
        {"empty file", "", false, kFileBadContent},
        {"15 values", sixteen.substr(0, sixteen.rfind("16")), false, kFileBadContent},
        {"non-numeric", "12a\n" + sixteen, false, kFileBadContent},
        {"letters only", "power\n" + sixteen, false, kFileBadContent},
        {"negative", "-1\n" + sixteen, false, kFileBadContent},
        {"plus sign", "+1\n" + sixteen, false, kFileBadContent},
        {"above 32 bits", "4294967296\n" + sixteen, false, kFileBadContent},
        {"far above 32 bits", "99999999999999999999999\n" + sixteen, false, kFileBadContent},
        {"binary", std::string("\x01\x02\x03\0\xff", 5), false, kFileBadContent},
        {"values past the read limit", std::string(70 * 1024, ' ') + sixteen, false,
         kFileBadContent},
    };
    for (const Case& c : cases) {
        const fs::path path = dir_ / "load.dat";
        fs::remove(path);
        if (!c.noFile) WriteText(path, c.content);
        Words values;
        // The array is filled with a marker before each load. Any value found changed means a load
        // wrote part of a file before rejecting it.
        values.fill(0xDEADBEEF);
        EXPECT_EQ(Load(path.string(), values.data()), c.expected) << c.what;
        for (std::uint32_t v : values)
            ASSERT_EQ(v, 0xDEADBEEFu) << c.what << ": array changed";
    }
    Words values;
    values.fill(0xDEADBEEF);
    // A directory given as the path must fail with a negative status and leave the array alone.
    EXPECT_LT(Load(dir_.string(), values.data()), 0) << "loaded a directory";
    EXPECT_EQ(values[0], 0xDEADBEEFu);
}

TEST_F(ArrayFiles, LoadAcceptsOtherLineEndsAndIgnoresWhatFollowsTheValues) {
    std::string text;
    for (int i = 1; i <= 16; ++i)
        text += "  " + std::to_string(i * 1000) + "\r\n";
    // CRLF line ends and leading blanks are accepted. Only the first 16 values are taken, so the
    // 17th value, the text and the 200 KiB of trailing bytes are ignored.
    text += "17\nnot a number\n" + std::string(200 * 1024, 'x');
    const fs::path path = dir_ / "crlf.dat";
    WriteText(path, text);
    Words values{};
    ASSERT_EQ(Load(path.string(), values.data()), 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(values[static_cast<std::size_t>(i)], (i + 1) * 1000u);
}

// --- Fmt ---------------------------------------------------------------------

TEST(Fmt, TurnsEachWordIntoItsLowByte) {
    // A firmware reply 00 56 00 31 ... as 36 words, one character in each
    // low byte; a high byte is dropped.
    const std::string text = "V1.23 TAVRIK-104 ............. 2024";
    // The 35 characters plus the word with a high byte make 36 words; with the terminator, 37
    // bytes of target are written.
    ASSERT_EQ(text.size(), 35u);
    int words[36];
    for (int i = 0; i < 35; ++i)
        words[i] = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
    words[35] = 0x1221; // high byte set: only 0x21 '!' is kept
    char target[40];
    std::fill(std::begin(target), std::end(target), '#');
    // "%72c<%36i" is the one format accepted, and the call returns the 36 words converted.
    ASSERT_EQ(Fmt(target, "%72c<%36i", words), 36);
    EXPECT_EQ(std::string(target), text + "!");
    // target[36] holds the terminator, so target[37] must still hold the fill character.
    EXPECT_EQ(target[37], '#') << "wrote past the terminator";
}

TEST(Fmt, RejectsEveryOtherFormat) {
    int words[36] = {};
    // Near variants of the one accepted format are refused with a negative status, and target is
    // left as it was.
    for (const char* format : {"%36i", "", "%72c<%36i ", "%72c<%35i", "%s"}) {
        char target[40] = "untouched";
        EXPECT_LT(Fmt(target, format, words), 0) << format;
        EXPECT_STREQ(target, "untouched") << format;
    }
    char target[40];
    // A null format or a null word array is refused as well.
    EXPECT_LT(Fmt(target, nullptr, words), 0);
    EXPECT_LT(Fmt(target, "%72c<%36i", nullptr), 0);
}

} // namespace
