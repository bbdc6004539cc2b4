/*
 * Packs and unpacks the link's frames and header-less word blocks, every 16-bit value high byte
 * first. Encode and EncodeWords write through PutWord, while DecodeHeader, DecodePayload and
 * DecodeWords read through GetWord. DecodePayload hands DecodeWords the bytes after the 4-byte
 * header.
 */
#include "frame.h"

namespace tavrik::frame {

namespace {

void PutWord(unsigned char* at, std::uint16_t w) {
    at[0] = static_cast<unsigned char>(w >> 8);
    at[1] = static_cast<unsigned char>(w & 0xFF);
}

std::uint16_t GetWord(const unsigned char* at) {
    // at[0] is promoted to int before the shift, so bytes 0x12 and 0x34 give 0x1234.
    return static_cast<std::uint16_t>((at[0] << 8) | at[1]);
}

} // namespace

int Encode(std::uint16_t sync, std::uint16_t code, const std::uint16_t* words, int wordCount,
           unsigned char* out, std::size_t outSize) {
    if (out == nullptr || outSize < static_cast<std::size_t>(kFrameBytes)) return 0;
    // A null or negative word list still yields a full frame with an all-zero payload.
    if (words == nullptr || wordCount < 0) wordCount = 0;
    PutWord(out, sync);
    PutWord(out + 2, code);
    for (int i = 0; i < kWords; ++i)
        PutWord(out + 4 + 2 * i, i < wordCount ? words[i] : 0);
    return kFrameBytes;
}

bool DecodeHeader(const unsigned char* in, std::size_t inSize, Header& header) {
    if (in == nullptr || inSize < 4) return false;
    header.sync = GetWord(in);
    header.code = GetWord(in + 2);
    return true;
}

int DecodePayload(const unsigned char* in, std::size_t inSize, std::uint16_t* words, int count) {
    if (in == nullptr || inSize < 4) return 0;
    if (count > kWords) count = kWords;
    // inSize - 4 cannot wrap, since inSize is at least 4 here.
    return DecodeWords(in + 4, inSize - 4, words, count);
}

int DecodeWords(const unsigned char* in, std::size_t inSize, std::uint16_t* words, int count) {
    if (in == nullptr || words == nullptr || count <= 0) return 0;
    std::size_t n = inSize / 2;
    // Example: inSize 5 and count 4 give n = 2, and the odd last byte is not read.
    if (static_cast<std::size_t>(count) < n) n = static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < n; ++i)
        words[i] = GetWord(in + 2 * i);
    return static_cast<int>(n);
}

int EncodeWords(const std::uint16_t* words, int count, unsigned char* out, std::size_t outSize) {
    if (words == nullptr || out == nullptr || count <= 0) return 0;
    std::size_t n = outSize / 2;
    if (static_cast<std::size_t>(count) < n) n = static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < n; ++i)
        PutWord(out + 2 * i, words[i]);
    return static_cast<int>(2 * n);
}

} // namespace tavrik::frame
