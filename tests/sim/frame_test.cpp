// The frame layout on its own: known byte sequences, and the bounds every
// function keeps.
#include "frame.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

using namespace tavrik::frame;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Pins the frame layout: Encode writes a fixed frame of kFrameBytes (36) holding a big-endian sync
// word, a code word and kWords (16) payload words, and DecodeHeader and DecodePayload read those
// parts back. The table of known frames is checked in both directions, so one wrong byte in either
// coder fails a test. The other tests pin the bounds: output buffers too small, cut input, word
// counts above the frame's, and a round trip of values spread over the whole 16-bit range.
Bytes Concat(Bytes head, std::size_t zeros) {
    head.insert(head.end(), zeros, 0);
    return head;
}

// One table row: what Encode is given and the exact 36 bytes it must produce; the decode test
// reads those same bytes back into these fields.
struct KnownFrame {
    const char* what;
    std::uint16_t sync;
    std::uint16_t code;
    std::array<std::uint16_t, kWords> words;
    Bytes bytes;
};

// Unlisted words are zero, so each row pads with 2 bytes per missing word: the calibration store
// lists 3 words, 4 + 6 = 10 bytes, then 26 zeros.
const KnownFrame kKnownFrames[] = {
    {"line check with an empty packet", kRequestSync, 5, {}, Concat({0x00, 0x55, 0x00, 0x05}, 32)},
    {"first word high byte first",
     kRequestSync,
     5,
     {0x1234},
     Concat({0x00, 0x55, 0x00, 0x05, 0x12, 0x34}, 30)},
    {"last video block",
     kRequestSync,
     9,
     {192, 1},
     Concat({0x00, 0x55, 0x00, 0x09, 0x00, 0xC0, 0x00, 0x01}, 28)},
    {"calibration store",
     kRequestSync,
     12,
     {2, 34052, 29945},
     Concat({0x00, 0x55, 0x00, 0x0C, 0x00, 0x02, 0x85, 0x04, 0x74, 0xF9}, 26)},
    {"hardware reply with the last word set",
     kReplySync,
     10,
     {104, 1536, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xABCD},
     [] {
         Bytes b = Concat({0x00, 0xAA, 0x00, 0x0A, 0x00, 0x68, 0x06, 0x00}, 28);
         // Payload word i sits at bytes 4 + 2i, so word 15 takes bytes 34 and 35, high byte first.
         b[34] = 0xAB;
         b[35] = 0xCD;
         return b;
     }()},
};

TEST(Frame, EncodesTheKnownFrames) {
    for (const KnownFrame& k : kKnownFrames) {
        SCOPED_TRACE(k.what);
        // The buffer is 4 bytes longer than a frame and prefilled with 0xEE as a marker.
        Bytes out(kFrameBytes + 4, 0xEE);
        ASSERT_EQ(Encode(k.sync, k.code, k.words.data(), kWords, out.data(), out.size()),
                  kFrameBytes);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + kFrameBytes), k.bytes);
        // Nothing is written past the frame.
        EXPECT_EQ(Bytes(out.begin() + kFrameBytes, out.end()), Bytes(4, 0xEE));
    }
}

TEST(Frame, DecodesTheKnownFramesBack) {
    for (const KnownFrame& k : kKnownFrames) {
        SCOPED_TRACE(k.what);
        Header h;
        ASSERT_TRUE(DecodeHeader(k.bytes.data(), k.bytes.size(), h));
        EXPECT_EQ(h.sync, k.sync);
        EXPECT_EQ(h.code, k.code);
        std::array<std::uint16_t, kWords> words{};
        ASSERT_EQ(DecodePayload(k.bytes.data(), k.bytes.size(), words.data(), kWords), kWords);
        EXPECT_EQ(words, k.words);
    }
}

TEST(Frame, MissingPayloadWordsAreSentAsZero) {
    const std::uint16_t two[] = {0x0102, 0x0304};
    Bytes out(kFrameBytes, 0xEE);
    ASSERT_EQ(Encode(kRequestSync, 8, two, 2, out.data(), out.size()), kFrameBytes);
    EXPECT_EQ(out, Concat({0x00, 0x55, 0x00, 0x08, 0x01, 0x02, 0x03, 0x04}, 28));
    // A null word array with a nonzero count still gives an all-zero payload.
    ASSERT_EQ(Encode(kRequestSync, 8, nullptr, 16, out.data(), out.size()), kFrameBytes);
    EXPECT_EQ(out, Concat({0x00, 0x55, 0x00, 0x08}, 32));
}

TEST(Frame, TooSmallBuffersAreNeitherWrittenNorOverread) {
    const std::array<std::uint16_t, kWords> words{1, 2, 3};
    Bytes out(kFrameBytes - 1, 0xEE);
    // One byte short of a frame: Encode returns 0 and leaves every byte as it was.
    EXPECT_EQ(Encode(kRequestSync, 5, words.data(), kWords, out.data(), out.size()), 0);
    EXPECT_EQ(out, Bytes(kFrameBytes - 1, 0xEE));

    // h starts with marker values so a failed DecodeHeader is seen to leave it untouched.
    Header h{0x1111, 0x2222};
    const Bytes three = {0x00, 0xAA, 0x00};
    EXPECT_FALSE(DecodeHeader(three.data(), three.size(), h));
    EXPECT_EQ(h.sync, 0x1111);
    EXPECT_EQ(h.code, 0x2222);

    // A frame cut after 3 payload words and one more byte gives 3 words;
    // the words after them keep their values.
    Bytes cut = {0x00, 0xAA, 0x00, 0x08, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00};
    std::array<std::uint16_t, kWords> got;
    got.fill(0x7777);
    EXPECT_EQ(DecodePayload(cut.data(), cut.size(), got.data(), kWords), 3);
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(got[2], 3);
    EXPECT_EQ(got[3], 0x7777);
    // Three bytes do not hold the 4-byte header, so no payload word is read.
    EXPECT_EQ(DecodePayload(cut.data(), 3, got.data(), kWords), 0);
}

TEST(Frame, PayloadDecodingTakesAtMostSixteenWordsAndTheCount) {
    // Each byte holds its own offset, so a decoded word shows which bytes it came from.
    Bytes longer(100);
    for (std::size_t i = 0; i < longer.size(); ++i)
        longer[i] = static_cast<std::uint8_t>(i);
    std::array<std::uint16_t, kWords + 2> got;
    got.fill(0x7777);
    // The input has 100 bytes and the count allows 18, yet only the 16 frame words are read.
    EXPECT_EQ(DecodePayload(longer.data(), longer.size(), got.data(), kWords + 2), kWords);
    EXPECT_EQ(got[kWords - 1], 0x2223); // bytes 34 and 35
    EXPECT_EQ(got[kWords], 0x7777);
    EXPECT_EQ(DecodePayload(longer.data(), longer.size(), got.data(), 2), 2);
}

TEST(Frame, BlocksOfWordsAreBigEndianAndBounded) {
    const Bytes block = {0x01, 0x02, 0x03, 0x04, 0x05};
    std::array<std::uint16_t, 4> got;
    got.fill(0x7777);
    EXPECT_EQ(DecodeWords(block.data(), block.size(), got.data(), 4), 2); // odd byte left over
    EXPECT_EQ(got[0], 0x0102);
    EXPECT_EQ(got[1], 0x0304);
    EXPECT_EQ(got[2], 0x7777);
    EXPECT_EQ(DecodeWords(block.data(), block.size(), got.data(), 1), 1);
    // A negative count reads nothing.
    EXPECT_EQ(DecodeWords(block.data(), block.size(), got.data(), -1), 0);

    const std::uint16_t words[] = {0xA1B2, 0xC3D4, 0xE5F6};
    Bytes out(5, 0xEE);
    // Three words need 6 bytes; the 5-byte buffer takes 2 whole words, so 4 is returned and the
    // last byte keeps 0xEE.
    EXPECT_EQ(EncodeWords(words, 3, out.data(), out.size()), 4);
    EXPECT_EQ(out, (Bytes{0xA1, 0xB2, 0xC3, 0xD4, 0xEE}));
}

TEST(Frame, EveryWordValueSurvivesARoundTrip) {
    std::array<std::uint16_t, kWords> words{};
    // start steps by 4099, giving 16 rounds from 0 to 61485; with 4096 added per word and wrapped
    // to 16 bits, the words spread over the whole range.
    for (std::uint32_t start = 0; start < 65536; start += 4099) {
        for (int i = 0; i < kWords; ++i)
            words[i] = static_cast<std::uint16_t>(start + 4096u * i);
        words[kWords - 1] = 0xFFFF;
        Bytes out(kFrameBytes);
        // Code 0xFFFF checks the header word at its top value as well.
        Encode(kReplySync, 0xFFFF, words.data(), kWords, out.data(), out.size());
        std::array<std::uint16_t, kWords> back{};
        DecodePayload(out.data(), out.size(), back.data(), kWords);
        EXPECT_EQ(back, words);
        Header h;
        DecodeHeader(out.data(), out.size(), h);
        EXPECT_EQ(h.code, 0xFFFF);
    }
}

} // namespace
