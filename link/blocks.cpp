// The CCD video line, read in blocks of raw sample words without frame
// header: four blocks of 64 samples (command 9) or one of 256 (command 11).
// The caller switches the receive callback off around the read-out, so the
// reply stays in the input queue until it is polled here.
#include "com232.h"

#include "com232_detail.h"
#include "engine.h"
#include "frame.h"
#include "globals.h"
#include "panel_ids.h"

#include <cstdint>
#include <cstring>

namespace {

struct Block {
    int code;
    int samples; // sample words in the reply, high byte first
    const char* waiting;
    const char* received;
    const char* timedOut;
};

constexpr Block kBlock64{9, 64, "Waiting for Data[64] ...", "Data[64] block received!",
                         "Timeout-RS-232 while reading 64 data-words!"};
constexpr Block kBlock256{11, 256, "Waiting for Data[256] ...", "Data[256] block received!",
                          "Timeout-RS-232 while reading 256 data-words!"};

void SetStatus(const char* text) {
    std::strncpy(szStatus, text, kTextSize - 1);
    szStatus[kTextSize - 1] = '\0';
}

// Requests one block with the given payload and stores its samples from
// adcbuf[start] on. The samples are decoded even after a time-out: the
// sensor's block then lies only partly in szReadBuf.
int ReadBlock(const Block& block, const unsigned short* payload, int start) {
    const int bytes = 2 * block.samples;

    order = block.code;
    FlushOutQ(com);
    FlushInQ(com);
    FillTxBuf(block.code, payload);
    nBytesW = ComWrt(com, szWriteBuf, kFrameBytes);
    SetCtrlVal(pHandle, PANEL_TEXTStatus, block.waiting);

    int length = 0;
    tstart = Timer();
    for (;;) {
        ProcessSystemEvents();
        length = GetInQLen(com);
        tdiff = Timer() - tstart;
        if (tdiff > TIMEOUT) {
            SetStatus(block.timedOut);
            break;
        }
        if (length >= bytes) break;
    }

    linkdetail::ReadQueued(length);
    if (nBytesR == bytes) SetStatus(block.received);

    // Samples that would fall outside adcbuf are not stored.
    std::uint16_t samples[kVideoSamples] = {};
    tavrik::frame::DecodeWords(reinterpret_cast<const unsigned char*>(szReadBuf), kBufSize, samples,
                               block.samples);
    for (int i = 0; i < block.samples; ++i) {
        const int k = start + i;
        if (k < 0 || k >= kVideoSamples) continue;
        adcbuf[k] = samples[i];
    }

    SetCtrlVal(pHandle, PANEL_TEXTStatus, szStatus);
    return 1;
}

} // namespace

int ReadData64(int start, int flag) {
    unsigned short payload[kPNUM] = {};
    payload[0] = static_cast<unsigned short>(start);
    payload[1] = static_cast<unsigned short>(flag);
    return ReadBlock(kBlock64, payload, start);
}

int ReadData256() {
    const unsigned short payload[kPNUM] = {};
    return ReadBlock(kBlock256, payload, 0);
}
