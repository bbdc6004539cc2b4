// The 36-byte frame of the sensor link, shared by the program and the sensor
// simulator. A frame is a sync word, a command code and kWords payload words;
// every 16-bit value travels high byte first. Requests carry the sync word
// 0x0055, replies 0x00AA with the request's code echoed.
//
// Pure functions on caller-owned buffers: every function is told how many
// bytes it may touch and never reads or writes past them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrik::frame {

constexpr int kWords = 16;                  // payload words per frame
constexpr int kFrameBytes = 4 + 2 * kWords; // 36
constexpr std::uint16_t kRequestSync = 0x0055;
constexpr std::uint16_t kReplySync = 0x00AA;

struct Header {
    std::uint16_t sync = 0;
    std::uint16_t code = 0;
};

// Writes one frame into out[0 .. kFrameBytes - 1]: sync word, code, then
// words[0 .. wordCount - 1]; payload words beyond wordCount (when wordCount
// is below kWords) are sent as 0, words beyond kWords are not sent. Returns
// kFrameBytes, or 0 with nothing written when outSize is below kFrameBytes.
int Encode(std::uint16_t sync, std::uint16_t code, const std::uint16_t* words, int wordCount,
           unsigned char* out, std::size_t outSize);

// Reads the sync word and the code from in[0 .. 3]. Returns false, leaving
// header untouched, when inSize is below 4.
bool DecodeHeader(const unsigned char* in, std::size_t inSize, Header& header);

// Decodes the payload words of a frame (from byte 4 on) into
// words[0 .. n - 1], n = the least of count, kWords and the whole words that
// inSize holds after the header. Returns n.
int DecodePayload(const unsigned char* in, std::size_t inSize, std::uint16_t* words, int count);

// Decodes big-endian words from byte 0 of a header-less block (video samples,
// firmware text) into words[0 .. n - 1], n = the lesser of count and
// inSize / 2. Returns n.
int DecodeWords(const unsigned char* in, std::size_t inSize, std::uint16_t* words, int count);

// Writes words[0 .. n - 1] big-endian from byte 0 of out, n = the lesser of
// count and outSize / 2. Returns the number of bytes written (2 n).
int EncodeWords(const std::uint16_t* words, int count, unsigned char* out, std::size_t outSize);

} // namespace tavrik::frame
