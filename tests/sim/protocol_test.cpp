// The simulator answers every command of the sensor protocol with the reply
// a sensor sends: lengths, headers, records and memories.
#include "sim_line.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

using namespace tavrik::test;

namespace {

// One row of the command table, with the reply it must produce.
struct CommandCase {
    std::uint16_t code;
    Words16 payload;
    std::size_t length; // bytes of the reply
    bool framed;        // sync 0x00AA and echoed code in front
};

// A framed reply starts with bytes 00 AA 00 code: the sync word and the echoed code, each high
// byte first. Every code here fits in one byte.
TEST(SimProtocol, ReplyLengthsAndHeadersFollowTheCommandTable) {
    // Command 11 answers with the 512-byte video block only when its payload is all zero. The last
    // payload word 1 turns it into a 36-byte framed reply, the reset used by the analog-extremes
    // test.
    const CommandCase cases[] = {
        {2, {}, 36, true},
        {4, {}, 36, true},
        {5, {}, 36, true},
        {6, {}, 36, true},
        {7, {}, 72, false},
        {8, {}, 36, true},
        {9, {0, 0}, 128, false},
        {9, {192, 1}, 128, false},
        {10, {}, 36, true},
        {11, {}, 512, false},
        {11, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 36, true},
        {12, {1}, 36, true},
        {12, {0}, 36, true},
    };
    SimLine s;
    for (const CommandCase& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        // Ask reads the expected length and then keeps collecting until the line is quiet, so an
        // overlong reply shows up as a size mismatch.
        const Bytes reply = s.Ask(c.code, c.payload, c.length);
        ASSERT_EQ(reply.size(), c.length);
        if (c.framed) {
            EXPECT_EQ(reply[0], 0x00);
            EXPECT_EQ(reply[1], 0xAA);
            EXPECT_EQ(reply[2], 0x00);
            EXPECT_EQ(reply[3], c.code);
        }
    }
}

// Each silent request waits the full kSilenceMs, about 300 ms.
TEST(SimProtocol, WritesAndUnknownCodesGetNoReply) {
    SimLine s;
    const Words16 ram = s.Ram();
    EXPECT_TRUE(s.SendSilent(1, ram));
    EXPECT_TRUE(s.SendSilent(3, ram));
    // 0x0108 has low byte 8, the run command, yet must stay silent, so codes are matched on all 16
    // bits.
    for (std::uint16_t unknown : {0, 13, 0x0108, 0xFFFF})
        EXPECT_TRUE(s.SendSilent(unknown)) << "code " << unknown;
    // The sensor still answers afterwards.
    EXPECT_EQ(s.Ask(5).size(), 36u);
}

// Every word is echoed, including 0x00AA and 0xFFFF in payload positions.
TEST(SimProtocol, LineCheckEchoesTheRequestWords) {
    SimLine s;
    const Words16 words = {0x00AA, 1, 2, 3, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1234};
    const auto reply = s.AskWords(5, words);
    EXPECT_EQ(std::vector<std::uint16_t>(words.begin(), words.end()), reply);
}

struct RecordCase {
    const char* sensor;
    std::vector<std::uint16_t> record; // words 0 to 8
};

// Words 9 to 15 of every record must read zero.
TEST(SimProtocol, HardwareRecordOfEveryModel) {
    const RecordCase cases[] = {
        {"1-30", {1, 1024, 30, 0, 1024, 1024, 1, 1024, 210}},
        {"1-78", {1, 1024, 78, 0, 1024, 1024, 1, 1024, 210}},
        {"2-750", {2, 1024, 750, 100, 8192, 8192, 1, 8192, 210}},
        {"2-350", {2, 1024, 350, 100, 8192, 8192, 1, 8192, 220}},
        {"2-250", {2, 1024, 250, 200, 2048, 2048, 1, 2048, 221}},
        {"3", {3, 512, 250, 200, 512, 512, 1, 512, 220}},
        {"4", {4, 512, 125, 400, 512, 512, 1, 512, 220}},
        {"101", {101, 256, 3175, 400, 512, 512, 1, 512, 220}},
        {"102", {102, 768, 3175, 200, 1536, 1536, 1, 1536, 220}},
        {"103", {103, 1180, 3175, 200, 2360, 2360, 1, 2360, 230}},
        {"104", {104, 1536, 6350, 200, 1536, 1536, 1, 1536, 230}},
        {"unknown", {7, 1024, 0, 0, 1024, 1024, 1, 1024, 200}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.sensor);
        SimLine s(Steady({"--sensor", c.sensor}));
        const auto words = s.AskWords(10);
        ASSERT_EQ(words.size(), 16u);
        EXPECT_EQ(std::vector<std::uint16_t>(words.begin(), words.begin() + 9), c.record);
        EXPECT_EQ(std::vector<std::uint16_t>(words.begin() + 9, words.end()),
                  std::vector<std::uint16_t>(7, 0));
    }
}

TEST(SimProtocol, OverridesReplaceSingleRecordFields) {
    SimLine s(Steady({"--sensor", "103", "--board", "100", "--firmware", "1001", "--pixels", "1000",
                      "--last-pixel=2000", "--ccdtype", "9", "--resolution", "5", "--fullscale",
                      "4000", "--subpixels", "4096", "--first-pixel", "3"}));
    const auto words = s.AskWords(10);
    ASSERT_EQ(words.size(), 16u);
    // The expected order gives the record layout: ccdtype, pixels, resolution, board, fullscale,
    // subpixels, first pixel, last pixel, firmware. The --last-pixel=2000 form shows that an
    // option written with '=' is accepted.
    EXPECT_EQ(std::vector<std::uint16_t>(words.begin(), words.begin() + 9),
              (std::vector<std::uint16_t>{9, 1000, 5, 100, 4000, 4096, 3, 2000, 1001}));
    // The window of the factory set-up follows the sub-pixel count.
    EXPECT_EQ(s.Ram()[7], 4096);
}

TEST(SimProtocol, FirmwareTextIsOneCharacterPerWordOnBoardZero) {
    SimLine s; // default: board type 0, firmware 210
    // 72 bytes are 36 words. Each character sits in a low byte with a zero high byte, and zero low
    // bytes are skipped when decoding.
    const Bytes text = s.Ask(7, {}, 72);
    ASSERT_EQ(text.size(), 72u);
    std::string decoded;
    for (int i = 0; i < 36; ++i) {
        EXPECT_EQ(text[2 * i], 0) << "high byte of word " << i;
        if (text[2 * i + 1] != 0) decoded += static_cast<char>(text[2 * i + 1]);
    }
    EXPECT_EQ(decoded.rfind("V2.10 ", 0), 0u) << decoded;
}

TEST(SimProtocol, FirmwareTextIsPlainNulPaddedTextOnOtherBoards) {
    SimLine s(Steady({"--sensor", "104"})); // board type 200, firmware 230
    const Bytes text = s.Ask(7, {}, 72);
    ASSERT_EQ(text.size(), 72u);
    // The string ends at the first NUL byte. Everything from there to byte 72 must also be NUL.
    const std::string str(reinterpret_cast<const char*>(text.data()));
    EXPECT_EQ(str.rfind("V2.30 ", 0), 0u) << str;
    EXPECT_GT(str.size(), 20u);
    for (std::size_t i = str.size(); i < 72; ++i)
        EXPECT_EQ(text[i], 0) << "byte " << i;
}

TEST(SimProtocol, RamWriteThenReadRoundTripsAndLeavesTheEepromAlone) {
    SimLine s;
    // Command 4 reads the EEPROM. It is taken before the RAM write, to compare against afterwards.
    const auto factory = s.AskWords(4);
    const Words16 set = {1000, 1, 300, 7, 0, 2, 10, 900, 400, 25, 1, 3, 2048, 29000, 16, 30};
    EXPECT_TRUE(s.SendSilent(1, set));
    EXPECT_EQ(s.Ram(), set);
    EXPECT_EQ(s.AskWords(4), factory);
}

TEST(SimProtocol, EepromWriteThenReadRoundTripsAndLeavesTheRamAlone) {
    SimLine s;
    const Words16 ram = s.Ram();
    const Words16 set = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 65535};
    // Command 3 writes the EEPROM. The RAM read-back must still show the factory set-up.
    EXPECT_TRUE(s.SendSilent(3, set));
    const auto back = s.AskWords(4);
    EXPECT_EQ(back, std::vector<std::uint16_t>(set.begin(), set.end()));
    EXPECT_EQ(s.Ram(), ram);
}

TEST(SimProtocol, EepromFileKeepsTheSetUpAcrossARestart) {
    const Words16 set = {400, 1, 600, 2, 0, 0, 5, 1000, 700, 40, 1, 0, 1111, 30100, 4, 41};
    TempDir dir;
    const std::string file = dir.File("eeprom.txt");
    {
        SimLine s(Steady({"--eeprom", file}));
        EXPECT_TRUE(s.SendSilent(3, set));
    }
    std::ifstream in(file);
    std::vector<std::uint16_t> numbers;
    unsigned v;
    // Stops at the first token that is not an unsigned number.
    while (in >> v)
        numbers.push_back(static_cast<std::uint16_t>(v));
    EXPECT_EQ(numbers, std::vector<std::uint16_t>(set.begin(), set.end()));

    // A new sensor on the same file starts with that set-up in EEPROM and
    // RAM.
    SimLine again(Steady({"--eeprom", file}));
    EXPECT_EQ(again.AskWords(4), std::vector<std::uint16_t>(set.begin(), set.end()));
    EXPECT_EQ(again.Ram(), set);
}

TEST(SimProtocol, AMalformedEepromFileStopsTheStart) {
    TempDir dir;
    const std::string file = dir.File("eeprom.txt");
    // Too few numbers, a value above 16 bits, a non-number and too many numbers. SimProcess throws
    // std::runtime_error when the simulator does not print its PTY line.
    for (const char* content : {"1 2 3\n", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 65536\n",
                                "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 x\n",
                                "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n"}) {
        std::ofstream(file) << content;
        EXPECT_THROW(SimProcess sim(Steady({"--eeprom", file})), std::runtime_error) << content;
    }
}

TEST(SimProtocol, CalibrationStoresSlopeAndOffsetAndReportsThem) {
    SimLine s;
    const Words16 factory = s.Ram();

    // Payload {1} switches calibration on. Words 0 and 1 of the reply report RAM words 12 and 13.
    auto on = s.AskWords(12, {1});
    ASSERT_EQ(on.size(), 16u);
    EXPECT_EQ(on[0], factory[12]);
    EXPECT_EQ(on[1], factory[13]);

    // Payload {2, slope, offset} stores both into RAM only.
    auto stored = s.AskWords(12, {2, 34052, 29945});
    ASSERT_EQ(stored.size(), 16u);
    EXPECT_EQ(stored[0], 34052);
    EXPECT_EQ(stored[1], 29945);
    const Words16 ram = s.Ram();
    EXPECT_EQ(ram[12], 34052);
    EXPECT_EQ(ram[13], 29945);
    EXPECT_EQ(s.AskWords(4)[12], factory[12]) << "the EEPROM keeps its calibration";

    // Payload {0} switches calibration off and still reports the stored pair.
    auto off = s.AskWords(12, {0});
    EXPECT_EQ(off[0], 34052);
    EXPECT_EQ(off[1], 29945);
}

TEST(SimProtocol, CalibrationModeMeasuresTheWidth) {
    SimLine s; // factory evaluation mode 1: the right edge
    const auto normal = s.AskWords(8);
    ASSERT_EQ(normal.size(), 16u);
    // In mode 1 the measured value (word 2) equals the right edge (word 1).
    EXPECT_EQ(normal[2], normal[1]);

    s.AskWords(12, {1});
    const auto calibrating = s.AskWords(8);
    // In calibration the value becomes the width, right edge minus left edge.
    EXPECT_EQ(calibrating[2], calibrating[1] - calibrating[0]);

    s.AskWords(12, {0});
    EXPECT_EQ(s.AskWords(8)[2], normal[2]);
}

TEST(SimProtocol, TeachSetsTheSetPointToTheMeasuredValue) {
    SimLine s;
    ASSERT_TRUE(s.sim.Ok("object 3000"));
    const auto run = s.AskWords(8);
    ASSERT_EQ(run.size(), 16u);
    // Ensures the set-point differs beforehand, so the later checks cannot pass by chance.
    ASSERT_NE(run[2], s.Ram()[8]);
    // Command 6 answers with the RAM words, where word 8 is now the measured value.
    const auto taught = s.AskWords(6);
    ASSERT_EQ(taught.size(), 16u);
    EXPECT_EQ(taught[8], run[2]);
    EXPECT_EQ(s.Ram()[8], run[2]);
    EXPECT_EQ(s.AskWords(8)[5], run[2]) << "run mode reports the new set-point";
}

TEST(SimProtocol, AnalogExtremesAreHeldUntilReset) {
    SimLine s;
    ASSERT_TRUE(s.sim.Ok("object 3000"));
    // Word 2 of the run reply is the measured value. Words 11 and 12 hold its largest and smallest
    // values seen.
    const std::uint16_t small = s.AskWords(8)[2];
    ASSERT_TRUE(s.sim.Ok("object 5000"));
    const std::uint16_t large = s.AskWords(8)[2];
    ASSERT_LT(small, large);
    // 4000 lies between the earlier objects, so neither held extreme moves.
    ASSERT_TRUE(s.sim.Ok("object 4000"));
    auto run = s.AskWords(8);
    EXPECT_EQ(run[11], large);
    EXPECT_EQ(run[12], small);

    // Reset (command 11 with a payload that is not all zero); afterwards only
    // the present value is held.
    const auto reset = s.AskWords(11, {1});
    ASSERT_EQ(reset.size(), 16u);
    run = s.AskWords(8);
    EXPECT_EQ(run[11], run[2]);
    EXPECT_EQ(run[12], run[2]);
}

} // namespace
