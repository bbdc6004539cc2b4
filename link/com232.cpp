// The serial link to the sensor: port set-up and the start-up
// identification, the 36-byte request frame, the receive callback that takes
// in 36-byte replies, and the line check.
//
// A request is 36 bytes: sync word 0x0055, the command code, then the sixteen
// words of the parameter packet, every word high byte first. A 36-byte reply
// has the same shape with sync word 0x00AA and the code echoed; the receive
// callback decodes its words into pp and raises rx_flag, which the waiting
// caller polls around ProcessSystemEvents; a caller that waits for the answer
// to its own command takes only a reply that echoes it (ReplyEchoes).
#include "com232.h"

#include "com232_detail.h"
#include "engine.h"
#include "frame.h"
#include "globals.h"
#include "gui.h"
#include "panel_ids.h"

#include <cstdint>
#include <cstring>

namespace {

void SetStatus(const char* text) {
    std::strncpy(szStatus, text, kTextSize - 1);
    szStatus[kTextSize - 1] = '\0';
}

void ShowStatus() { SetCtrlVal(pHandle, PANEL_TEXTStatus, szStatus); }

} // namespace

namespace linkdetail {

void AwaitReply(Clock clock) {
    for (;;) {
        ProcessSystemEvents();
        tdiff = clock() - tstart;
        if (tdiff > TIMEOUT) {
            SetStatus("Timeout-RS-232...");
            break;
        }
        if (rx_flag != 0) break;
    }
}

int CheckComLineOnClock(int port, Clock clock) {
    int result = 0;

    CopyVarsToPP();
    order = 5;
    FillTxBuf(5, pp);

    FlushOutQ(port);
    FlushInQ(port);
    rx_flag = 0;
    nBytesW = ComWrt(port, szWriteBuf, kFrameBytes);

    tstart = clock();
    AwaitReply(clock);

    // A reply that came in during the pass which ran out of time replaces
    // the time-out text with its own verdict.
    if (rx_flag == 1) {
        tavrik::frame::Header header;
        tavrik::frame::DecodeHeader(reinterpret_cast<const unsigned char*>(szReadBuf), kBufSize,
                                    header);
        pp[0] = header.sync;
        if (pp[0] == 0x00AA) {
            SetStatus("Echo Check - Line Ok!");
            result = 1;
        } else {
            SetStatus("read error - not sync byte 0xAA!");
            result = 0;
        }
    }

    ShowStatus();
    return result;
}

int ReadQueued(int queued) {
    int count = queued < 0 ? 0 : queued;
    if (count > kBufSize) count = kBufSize;
    nBytesR = count > 0 ? ComRd(com, szReadBuf, count) : 0;
    if (queued > kBufSize) FlushInQ(com);
    return nBytesR;
}

} // namespace linkdetail

void FillTxBuf(int code, const unsigned short* words) {
    // Sync word and code are taken as their low 16 bits.
    tavrik::frame::Encode(static_cast<std::uint16_t>(sync), static_cast<std::uint16_t>(code), words,
                          PNUM, reinterpret_cast<unsigned char*>(szWriteBuf), kBufSize);
}

void GetRxBuf(int count) {
    // Bytes 0 to 3 (sync word and echoed code) are skipped; pp has room for
    // PNUM words, so a larger count is held to it.
    if (count > PNUM) count = PNUM;
    tavrik::frame::DecodePayload(reinterpret_cast<const unsigned char*>(szReadBuf), kBufSize, pp,
                                 count);
}

void RX_Receive_Function(int, int firedEvents, void*) {
    // Only the notify count (36 bytes queued) brings a reply; the event
    // character and the empty transmit queue are ignored.
    if ((firedEvents & kComEventNotify) == 0) return;

    ComRd(com, szReadBuf, kFrameBytes);
    GetRxBuf(PNUM);
    // pp is complete before the flag goes up: the waiting caller reads pp as
    // soon as it sees rx_flag.
    rx_flag = 1;
    graphrefresh = 1;
    FlushInQ(com);
}

int CheckComLine(int port) { return linkdetail::CheckComLineOnClock(port, Timer); }

bool ReplyEchoes(int code) {
    tavrik::frame::Header header;
    tavrik::frame::DecodeHeader(reinterpret_cast<const unsigned char*>(szReadBuf), kBufSize,
                                header);
    if (header.code == static_cast<std::uint16_t>(code)) return true;
    // A reply taken in while a live loop's request was still under way
    // answers that request, not this one: the command emptied the input
    // queue before it sent, but a reply still on the line arrives after that,
    // ahead of the command's own. Nor is it shown as a measurement: the live
    // loop goes on with the command's own reply, or ends in its time-out when
    // none comes.
    rx_flag = 0;
    graphrefresh = 0;
    return false;
}

const char* ComErrorText(int code) {
    switch (code) {
    case kComUnknownSystemError:
        return "Unknown system error";
    case kComInvalidPortNumber:
        return "Invalid port number";
    case kComPortNotOpen:
        return "Port is not open";
    case kComIoError:
        return "Unknown I/0 error";
    case kComNoSerialPort:
        return "No serial port found";
    case kComCannotOpenPort:
        return "Cannot open port";
    case kComInvalidParameter:
        return "Invalid parameter";
    case kComTimeout:
        return "Timeout";
    default:
        return code < 0 ? "RS-232 error!" : "";
    }
}

void InitRS232(int port) {
    ret = OpenComConfig(port, "", 19200, 0, 8, 1, 4096, 4096);
    if (ret < 0) {
        // The port stays closed; nothing else is tried.
        SetStatus(ComErrorText(ret));
        ShowStatus();
        return;
    }

    SetComTime(port, 2.0);
    FlushInQ(port);
    FlushOutQ(port);
    SetCTSMode(port, 0);
    InstallComCallback(port, eventMask, kFrameBytes, sync, RX_Receive_Function, nullptr);

    // The order binds: the parameter fetch fills the panels with the
    // geometry of the hardware record, and the firmware text is decoded by
    // the board type that the hardware record gave.
    ret = CheckComLine(port);
    if (ret == 1) {
        Delay(0.1);
        ret = GetHARDWAREInfo();
        if (ret == 0) {
            SetStatus("Error reading HARDWARE-info!");
            ShowStatus();
        }

        Delay(0.1);
        target = RAM;
        PushGET(RAM);

        Delay(0.1);
        ret = GetVERSIONInfo();
        if (ret < 72) SetStatus("Error reading firmware-info!");
    }

    ShowStatus();
}
