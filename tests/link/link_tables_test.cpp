// The parts of the link that need no port: the request frame, the decoding of
// a reply into pp, the port error texts and the tables the hardware record is
// looked up in.
#include "com232.h"
#include "engine.h"
// The program's global `sync` collides with POSIX sync(), which the test
// headers declare; the request sync value stays as loaded (0x55).
#define sync tavrik_sync_unused
#include "globals.h"
#undef sync
#include "ident_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Copies the first kFrameBytes of szWriteBuf, where FillTxBuf builds its frame, so a whole frame
// can be compared with ==.
std::vector<unsigned char> WrittenFrame() {
    const auto* b = reinterpret_cast<const unsigned char*>(szWriteBuf);
    return {b, b + kFrameBytes};
}

// Zeroing the whole receive buffer first keeps bytes from an earlier test from showing through; a
// reply longer than the buffer is cut off at its size.
void PutReply(const std::vector<unsigned char>& bytes) {
    std::memset(szReadBuf, 0, sizeof szReadBuf);
    std::memcpy(szReadBuf, bytes.data(), std::min(bytes.size(), sizeof szReadBuf));
}

} // namespace

TEST(RequestFrame, LineCheckOfZeroWordsIsSyncCodeAndThirtyTwoZeroBytes) {
    const unsigned short words[kPNUM] = {};
    FillTxBuf(5, words);
    // Expected frame: byte 0 zero, byte 1 the sync 0x55, bytes 2 and 3 the code high byte first (5
    // gives 00 05), then the sixteen words as 32 bytes.
    std::vector<unsigned char> want(kFrameBytes, 0);
    want[1] = 0x55;
    want[3] = 0x05;
    EXPECT_EQ(WrittenFrame(), want);
}

// Word i sits in bytes 4+2i and 5+2i, high byte first, so word 0 lands in bytes 4 and 5 and word
// 15 in bytes 34 and 35.
TEST(RequestFrame, WordsTravelHighByteFirstInPacketOrder) {
    unsigned short words[kPNUM] = {};
    words[0] = 0x1234;
    words[15] = 0xABCD;
    FillTxBuf(2, words);
    const auto f = WrittenFrame();
    EXPECT_EQ(f[4], 0x12);
    EXPECT_EQ(f[5], 0x34);
    EXPECT_EQ(f[34], 0xAB);
    EXPECT_EQ(f[35], 0xCD);
}

// 0x3000B keeps only its low sixteen bits, 0x000B, so byte 2 is 0x00 and byte 3 is 0x0B.
TEST(RequestFrame, CodeIsTakenAsItsLowSixteenBits) {
    const unsigned short words[kPNUM] = {};
    FillTxBuf(0x3000B, words);
    const auto f = WrittenFrame();
    EXPECT_EQ(f[2], 0x00);
    EXPECT_EQ(f[3], 0x0B);
}

TEST(ReplyDecoding, WordsAfterTheFourHeaderBytesLandInPp) {
    std::vector<unsigned char> reply(kFrameBytes, 0);
    reply[0] = 0x00;
    reply[1] = 0xAA;
    reply[3] = 0x05;
    // Word i gets high byte i and low byte 0xF0+i, so word 1 must decode as 0x01F1 and word 15 as
    // 0x0FFF.
    for (int i = 0; i < kPNUM; ++i) {
        reply[4 + 2 * i] = static_cast<unsigned char>(i);
        reply[5 + 2 * i] = static_cast<unsigned char>(0xF0 + i);
    }
    PutReply(reply);
    // The 0xEEEE fill makes any word the decoder did not write stand out.
    std::fill(std::begin(pp), std::end(pp), 0xEEEE);
    GetRxBuf(PNUM);
    for (int i = 0; i < kPNUM; ++i)
        EXPECT_EQ(pp[i], 256 * i + 0xF0 + i) << "word " << i;
}

TEST(ReplyDecoding, CountBelowSixteenLeavesTheOtherWords) {
    std::vector<unsigned char> reply(kFrameBytes, 0x11);
    PutReply(reply);
    std::fill(std::begin(pp), std::end(pp), 0xEEEE);
    // Each byte is 0x11, so a decoded word is 0x1111; with a count of 2, only pp[0] and pp[1]
    // change and pp[2] keeps 0xEEEE.
    GetRxBuf(2);
    EXPECT_EQ(pp[0], 0x1111);
    EXPECT_EQ(pp[1], 0x1111);
    EXPECT_EQ(pp[2], 0xEEEE);
}

TEST(ReceiveCallback, EventCharacterAndEmptyTransmitQueueAreIgnored) {
    // No port is open: a callback that tried to read would fail, and one
    // that decoded anyway would overwrite pp from the stale buffer.
    PutReply(std::vector<unsigned char>(kFrameBytes, 0x22));
    std::fill(std::begin(pp), std::end(pp), 7);
    rx_flag = 0;
    graphrefresh = 0;
    // The mask holds only the event-character and transmit-empty bits, so rx_flag, graphrefresh
    // and pp must all stay as set above.
    RX_Receive_Function(1, kComEventChar | kComEventTxEmpty, nullptr);
    EXPECT_EQ(rx_flag, 0);
    EXPECT_EQ(graphrefresh, 0);
    EXPECT_EQ(pp[0], 7);
}

// Only codes -1 to -4, -6, -7, -13 and -99 have texts of their own; every other code tried here,
// near or far, falls back to "RS-232 error!".
TEST(PortErrors, EveryOpenErrorCodeHasItsText) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {-1, "Unknown system error"}, {-2, "Invalid port number"},
        {-3, "Port is not open"},     {-4, "Unknown I/0 error"},
        {-6, "No serial port found"}, {-7, "Cannot open port"},
        {-13, "Invalid parameter"},   {-99, "Timeout"},
        {-5, "RS-232 error!"},        {-8, "RS-232 error!"},
        {-12, "RS-232 error!"},       {-14, "RS-232 error!"},
        {-98, "RS-232 error!"},       {-100, "RS-232 error!"},
        {-5001, "RS-232 error!"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(ComErrorText(c.code), c.text) << "code " << c.code;
}

// For the six counts from 512 to 2048 listed, the step is the count divided by 256; every other
// count here, 256 and 0 included, gives 0.
TEST(StepTables, PixelStepByPixelCount) {
    const struct {
        unsigned short pixels;
        int step;
    } cases[] = {{512, 2},  {768, 3}, {1024, 4}, {1280, 5}, {1536, 6}, {2048, 8},
                 {1000, 0}, {256, 0}, {0, 0},    {1180, 0}, {8192, 0}, {65535, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ident::PixelStep(c.pixels), c.step) << c.pixels;
}

// Uneven line lengths round up: 1180 gives 5 where 1180/256 is about 4.6, and 2360 gives 10.
// Counts not in the table, 4096 and 0 among them, give 1.
TEST(StepTables, SubpixelStepBySubpixelCountRoundsUpForUnevenLines) {
    const struct {
        unsigned short subpixels;
        int step;
    } cases[] = {{512, 2},  {768, 3},  {1024, 4},  {1180, 5},  {1280, 5},
                 {1536, 6}, {2048, 8}, {2360, 10}, {2560, 10}, {8192, 32},
                 {256, 1},  {4096, 1}, {0, 1},     {1181, 1},  {65535, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ident::SubpixelStep(c.subpixels), c.step) << c.subpixels;
}

// Word 0 is the reply sync 0x00AA. The record takes words 1 to 10, from echo through softversion,
// and none of the 0xFF fill after word 10 reaches a checked field.
TEST(HardwareRecord, FieldsAreTheNineWordsAfterTheEcho) {
    std::vector<unsigned char> reply(kFrameBytes, 0xFF);
    const unsigned short words[] = {0x00AA, 10, 104, 1536, 0, 100, 12288, 8192, 1, 1536, 230};
    for (int i = 0; i < 11; ++i) {
        reply[2 * i] = static_cast<unsigned char>(words[i] >> 8);
        reply[2 * i + 1] = static_cast<unsigned char>(words[i] & 0xFF);
    }
    const ident::HardwareRecord r = ident::DecodeHardwareRecord(reply.data());
    EXPECT_EQ(r.echo, 10);
    EXPECT_EQ(r.ccdtype, 104);
    EXPECT_EQ(r.maxpixel, 1536);
    EXPECT_EQ(r.resolution, 0);
    EXPECT_EQ(r.pcbtype, 100);
    EXPECT_EQ(r.maxpixelX8, 12288);
    EXPECT_EQ(r.subpixel, 8192);
    EXPECT_EQ(r.pixB, 1);
    EXPECT_EQ(r.pixE, 1536);
    EXPECT_EQ(r.softversion, 230);
}

// The end-to-end suite checks every row on the panels; these are the
// decisions inside a row that hang on the firmware number.
TEST(SensorTable, NewerFirmwareStartsAt220) {
    // For type 3 the firmware boundary is 220: 219 gives a y axis up to 1024 and 220 gives one up
    // to 256.
    ident::HardwareRecord r;
    r.ccdtype = 3;
    r.softversion = 219;
    EXPECT_EQ(ident::SensorRowFor(r).yAxisMax, 1024);
    r.softversion = 220;
    EXPECT_EQ(ident::SensorRowFor(r).yAxisMax, 256);
    r.ccdtype = 1; // type 1 never counts as newer firmware
    r.softversion = 1001;
    EXPECT_EQ(ident::SensorRowFor(r).yAxisMax, 1024);
}

// For type 102, firmware 220 brings the "ADC-CNV" label without the offset, 230 the offset without
// the label, and 231 neither.
TEST(SensorTable, Type102LabelsItsSwitchOnlyForFirmware220AndTurnsOffsetFor230) {
    ident::HardwareRecord r;
    r.ccdtype = 102;
    r.softversion = 220;
    ident::SensorRow row = ident::SensorRowFor(r);
    ASSERT_NE(row.onText, nullptr);
    EXPECT_STREQ(row.onText, "ADC-CNV");
    EXPECT_FALSE(row.lowerToleranceAsOffset);

    r.softversion = 230;
    row = ident::SensorRowFor(r);
    EXPECT_EQ(row.onText, nullptr);
    EXPECT_TRUE(row.lowerToleranceAsOffset);

    r.softversion = 231;
    row = ident::SensorRowFor(r);
    EXPECT_EQ(row.onText, nullptr);
    EXPECT_FALSE(row.lowerToleranceAsOffset);
}

// Resolution 30 matches no row, so every checked field keeps its default even at firmware 300.
TEST(SensorTable, Type2WithAnUnknownResolutionChangesNothing) {
    ident::HardwareRecord r;
    r.ccdtype = 2;
    r.resolution = 30;
    r.softversion = 300;
    const ident::SensorRow row = ident::SensorRowFor(r);
    EXPECT_EQ(row.line0, nullptr);
    EXPECT_EQ(row.onText, nullptr);
    EXPECT_FALSE(row.setsPixRange);
    EXPECT_EQ(row.yAxisMax, 1024);
    EXPECT_EQ(row.length, ident::LengthReadout::Unchanged);
}

TEST(SensorTable, Type103TakesItsLastPixelFromTheRecord) {
    ident::HardwareRecord r;
    r.ccdtype = 103;
    r.pixE = 1177;
    // Type 103 copies pixE from the record into the row and sets setsPixRange.
    const ident::SensorRow row = ident::SensorRowFor(r);
    EXPECT_TRUE(row.setsPixRange);
    EXPECT_EQ(row.pixE, 1177);
}

TEST(SensorTable, MicroSignIsStoredAsUtf8) {
    ident::HardwareRecord r;
    r.ccdtype = 104;
    const std::string line0 = ident::SensorRowFor(r).line0;
    // The two bytes C2 B5 are the UTF-8 form of the micro sign, so a single-byte Latin-1 encoding
    // would not match.
    EXPECT_NE(line0.find("63.5\xC2\xB5m"), std::string::npos);
}
