// The link against a sensor that the test plays itself on a pseudo-terminal:
// replies of chosen bytes that the simulator does not make.
#include "com232_detail.h"
#include "link_fixture.h"
#include "pty_sensor.h"

#include <algorithm>
#include <cstring>

namespace {

using Bytes = PtySensor::Bytes;

std::uint16_t Code(const Bytes& request) {
    return static_cast<std::uint16_t>(request[2] << 8 | request[3]);
}

std::vector<std::uint16_t> Payload(const Bytes& request) {
    std::vector<std::uint16_t> w(16);
    for (int i = 0; i < 16; ++i)
        w[static_cast<std::size_t>(i)] =
            static_cast<std::uint16_t>(request[4 + 2 * i] << 8 | request[5 + 2 * i]);
    return w;
}

// Bytes 1, 2, 3, ... (wrapping at 256).
Bytes Counting(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(i + 1);
    return b;
}

// A sensor on board type 400 (firmware text as plain 8-bit text) that answers
// the start-up sequence; its firmware text is `firmware`.
PtySensor::Responder Board400Sensor(Bytes firmware) {
    return [firmware](const Bytes& request) -> Bytes {
        switch (Code(request)) {
        case 5:
            return ReplyFrame(5, Payload(request));
        case 10:
            return ReplyFrame(10, {4, 512, 125, 400, 512, 512, 1, 512, 220});
        case 2:
            return ReplyFrame(2, {500, 0, 128, 0, 1, 1, 1, 512, 256, 50, 0, 1, 1024, 30000, 0, 50});
        case 7:
            return firmware;
        default:
            return {};
        }
    };
}

} // namespace

TEST_F(LinkTest, FirmwareTextWithoutTerminatorIsCutToFitTheStatusText) {
    PtySensor sensor(com, Board400Sensor(Bytes(72, 'A')));
    InitRS232(com);

    EXPECT_EQ(pcbtype, 400);
    EXPECT_EQ(std::string(szStatus), std::string(71, 'A'));
    EXPECT_EQ(StatusBox(), std::string(71, 'A'));
    // The board type 0 text is the only one kept in szVersion.
    EXPECT_STREQ(szVersion, "");
}

TEST_F(LinkTest, FirmwareTextOfAnotherBoardEndsAtItsFirstZeroByte) {
    Bytes text(72, 0);
    const char* shown = "V2.20 TAVRIK";
    std::memcpy(text.data(), shown, std::strlen(shown));
    text[40] = 'X'; // after the terminator: not part of the text
    PtySensor sensor(com, Board400Sensor(text));
    InitRS232(com);

    EXPECT_EQ(StatusBox(), "V2.20 TAVRIK");
}

TEST_F(LinkTest, ReplyInThePassThatRunsOutOfTimeStillCounts) {
    PtySensor sensor(com, [](const Bytes& request) { return ReplyFrame(5, Payload(request)); });
    OpenPort(true);

    // A clock that jumps past the time limit in the very pass in which the
    // receive callback takes the reply in.
    const auto clock = [] { return rx_flag != 0 ? Timer() + 10.0 : Timer(); };
    const int result = linkdetail::CheckComLineOnClock(com, clock);

    EXPECT_GT(tdiff, TIMEOUT) << "the wait did not run out of time";
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(szStatus, "Echo Check - Line Ok!");
    EXPECT_EQ(StatusBox(), "Echo Check - Line Ok!");
}

TEST_F(LinkTest, LineCheckReplyWordGoesThroughTheCallbackThenTheSyncWordReplacesIt) {
    // Reply 00 AA 00 05 00 01 ...: the callback decodes word 0 = 1 into pp;
    // the line check then puts the sync word there.
    PtySensor sensor(com, [](const Bytes&) { return ReplyFrame(5, {1, 2, 3}); });
    OpenPort(true);

    EXPECT_EQ(CheckComLine(com), 1);
    EXPECT_EQ(pp[0], 0x00AA);
    EXPECT_EQ(pp[1], 2);
    EXPECT_EQ(pp[2], 3);
    EXPECT_EQ(rx_flag, 1);
    EXPECT_EQ(graphrefresh, 1);
}

TEST_F(LinkTest, Block64DecodesIntoItsQuarterAndLeavesTheRestOfTheLine) {
    PtySensor sensor(
        com, [](const Bytes& request) { return Code(request) == 9 ? Counting(128) : Bytes{}; });
    OpenPort(false);
    std::fill(std::begin(adcbuf), std::end(adcbuf), 0xBEEF);

    EXPECT_EQ(ReadData64(64, 0), 1);

    EXPECT_EQ(adcbuf[64], 0x0102);
    EXPECT_EQ(adcbuf[65], 0x0304);
    EXPECT_EQ(adcbuf[127], 0x7F80);
    for (int k = 0; k < 64; ++k)
        EXPECT_EQ(adcbuf[k], 0xBEEF) << k;
    for (int k = 128; k < 256; ++k)
        EXPECT_EQ(adcbuf[k], 0xBEEF) << k;
    EXPECT_EQ(nBytesR, 128);
    EXPECT_STREQ(szStatus, "Data[64] block received!");
    EXPECT_EQ(StatusBox(), "Data[64] block received!");
}

TEST_F(LinkTest, Block256DecodesTheWholeLine) {
    PtySensor sensor(
        com, [](const Bytes& request) { return Code(request) == 11 ? Counting(512) : Bytes{}; });
    OpenPort(false);

    EXPECT_EQ(ReadData256(), 1);

    EXPECT_EQ(adcbuf[0], 0x0102);
    EXPECT_EQ(adcbuf[127], 0xFF00); // bytes 255 and 256 wrap to 0xFF, 0x00
    EXPECT_EQ(adcbuf[255], 0xFF00);
    EXPECT_EQ(nBytesR, 512);
    EXPECT_STREQ(szStatus, "Data[256] block received!");
}

TEST_F(LinkTest, MoreBytesThanTheReceiveBufferAreReadOnlyUpToItsSize) {
    // 3000 bytes for a 512-byte block: the read stops at the end of
    // szReadBuf and the surplus is dropped.
    PtySensor sensor(com, [](const Bytes& request) {
        return Code(request) == 11 ? Bytes(3000, 0x5A) : Bytes{};
    });
    OpenPort(false);
    std::strcpy(szStatus, "before");

    EXPECT_EQ(ReadData256(), 1);

    EXPECT_GE(nBytesR, 512);
    EXPECT_LE(nBytesR, kBufSize);
    EXPECT_EQ(adcbuf[0], 0x5A5A);
    if (nBytesR != 512) {
        EXPECT_STREQ(szStatus, "before") << "a longer reply is no success";
    }
}

TEST_F(LinkTest, QueuedReadTakesAtMostTheBufferAndDropsTheRest) {
    PtySensor sensor(com, [](const Bytes&) { return Bytes(3000, 0x33); });
    OpenPort(false);
    std::memset(szReadBuf, 0, sizeof szReadBuf);

    ComWrt(com, szWriteBuf, kFrameBytes);
    const double start = Timer();
    while (GetInQLen(com) < 3000 && Timer() - start < 3.0)
        ProcessSystemEvents();
    ASSERT_EQ(GetInQLen(com), 3000);

    EXPECT_EQ(linkdetail::ReadQueued(3000), kBufSize);
    EXPECT_EQ(nBytesR, kBufSize);
    EXPECT_EQ(static_cast<unsigned char>(szReadBuf[kBufSize - 1]), 0x33);
    EXPECT_EQ(GetInQLen(com), 0);
}
