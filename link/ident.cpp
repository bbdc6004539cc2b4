// Device identification: the hardware query (command 10) sets the pixel
// geometry, describes the sensor on the second panel and adapts the controls
// to CCD type, firmware and board type; the firmware query (command 7) shows
// the sensor's firmware text in the status line.
#include "com232.h"

#include "com232_detail.h"
#include "engine.h"
#include "frame.h"
#include "globals.h"
#include "ident_tables.h"
#include "panel_ids.h"

#include <cstdint>
#include <cstring>

namespace {

// The firmware text is 72 bytes without header.
constexpr int kFirmwareBytes = 72;
// The firmware query waits this long, not TIMEOUT.
constexpr double kFirmwareWait = 2.0;

void SetStatus(const char* text) {
    std::strncpy(szStatus, text, kTextSize - 1);
    szStatus[kTextSize - 1] = '\0';
}

void Dim(int control, int dimmed) { SetCtrlAttribute(pHandle, control, kAttrDimmed, dimmed); }

void ApplySensorRow(const ident::SensorRow& row) {
    if (row.line0 != nullptr) {
        ReplaceTextBoxLine(pPopup, POPUP_TEXTHardware, 0, row.line0);
        ReplaceTextBoxLine(pPopup, POPUP_TEXTHardware, 1, row.line1);
    }

    // Note a (CCD type 1): firmware 1001 has no length output and no lower
    // tolerance of its own.
    if (row.length == ident::LengthReadout::Hidden) {
        SetCtrlAttribute(pHandle, PANEL_NUMLength, kAttrVisible, 0);
        Dim(PANEL_SELRs232Mode, 1);
        Dim(PANEL_NEDITToleranceLO, 1);
    } else if (row.length == ident::LengthReadout::Shown) {
        SetCtrlAttribute(pHandle, PANEL_NUMLength, kAttrVisible, 1);
        Dim(PANEL_SELRs232Mode, 0);
        Dim(PANEL_NEDITToleranceLO, 0);
    }

    // Note b (CCD types 3 and 4): the history chart spans the CCD line.
    if (row.rawChartToMaxPixel)
        SetAxisScalingMode(pHandle, PANEL_CHARTRaw, kAxisLeftY, kScaleManual, 0.0,
                           static_cast<double>(ccdmaxpixel));

    if (row.onText != nullptr) {
        SetCtrlAttribute(pHandle, PANEL_SELOpMode, kAttrOnText, row.onText);
        SetCtrlAttribute(pHandle, PANEL_SELOpMode, kAttrOffText, row.offText);
    }

    if (row.setsPixRange) {
        pixB = 1;
        pixE = row.pixE;
    }
    YAXISMAX = row.yAxisMax;

    // Note c (CCD type 102, firmware 230): the operating mode is fixed and the
    // lower tolerance input becomes an offset input of 950 to 1000.
    if (row.lowerToleranceAsOffset) {
        Dim(PANEL_SELOpMode, 1);
        SetCtrlAttribute(pHandle, PANEL_NEDITToleranceLO, kAttrLabelText, "OFFSET-VALUE");
        SetCtrlAttribute(pHandle, PANEL_NEDITToleranceLO, kAttrMaxValue, 1000);
        SetCtrlAttribute(pHandle, PANEL_NEDITToleranceLO, kAttrMinValue, 950);
    }
}

void ApplyBoardType() {
    if (pcbtype == 100) {
        // This board has the analog output and counts the edge window in
        // eighths of a pixel.
        Dim(PANEL_SELAnaMode, 0);
        Dim(PANEL_AnaOutAux, 0);
        Dim(PANEL_NUMAnaMax, 0);
        Dim(PANEL_NUMAnaMin, 0);
        pixE = static_cast<unsigned short>(pixE * 8);
    } else if (pcbtype == 400) {
        // No analog output and no RS-232 output mode on this board.
        Dim(PANEL_SELAnaMode, 1);
        Dim(PANEL_AnaOutAux, 1);
        Dim(PANEL_SELRs232Mode, 1);
        Dim(PANEL_NUMAnaMax, 1);
        Dim(PANEL_NUMAnaMin, 1);
    }
}

} // namespace

int GetHARDWAREInfo() {
    int result = 0;
    YAXISMAX = 1024;

    order = 10;
    FillTxBuf(10, pp);
    FlushOutQ(com);
    FlushInQ(com);
    rx_flag = 0;
    nBytesW = ComWrt(com, szWriteBuf, kFrameBytes);

    tstart = Timer();
    linkdetail::AwaitReply(Timer);
    if (rx_flag != 1) return 0;

    // The record is taken over before the echo is tested: a reply with a
    // wrong echo still overwrites these fields.
    const ident::HardwareRecord record =
        ident::DecodeHardwareRecord(reinterpret_cast<const unsigned char*>(szReadBuf));
    ccdtype = record.ccdtype;
    ccdmaxpixel = record.maxpixel;
    ccdresolution = record.resolution;
    pcbtype = record.pcbtype;
    ccdmaxpixelX8 = record.maxpixelX8;
    ccdsubpixel = record.subpixel;
    ccdpixB = record.pixB;
    ccdpixE = record.pixE;
    softversion = record.softversion;

    if (record.echo != 10) return 0;
    result = 1;

    SetAxisScalingMode(pHandle, PANEL_GRAPHVideo, kAxisX, kScaleManual, 1.0,
                       static_cast<double>(ccdsubpixel));

    int step = ident::PixelStep(ccdmaxpixel);
    if (step == 0) {
        // An unknown line is shown as one of 256 pixels.
        step = 1;
        ccdmaxpixel = 256;
    }
    for (int i = 0; i < kVideoSamples; ++i)
        xArray[i] = static_cast<double>(i * step);

    const int subStep = ident::SubpixelStep(ccdsubpixel);
    for (int i = 0; i < kVideoSamples; ++i)
        xArray8[i] = static_cast<double>(i * subStep);

    ApplySensorRow(ident::SensorRowFor(record));
    ApplyBoardType();
    return result;
}

int GetVERSIONInfo() {
    int length = 0;

    // The text is longer than a frame: the receive callback must not take
    // its first 36 bytes, so it is off until the text has been read.
    InstallComCallback(com, 0, kFrameBytes, sync, nullptr, nullptr);
    FlushInQ(com);
    FlushOutQ(com);

    order = 7;
    FillTxBuf(7, pp);
    nBytesW = ComWrt(com, szWriteBuf, kFrameBytes);
    SetCtrlVal(pHandle, PANEL_TEXTStatus, "Waiting for firmware info ...");

    // No ProcessSystemEvents here: nothing but the queue length is awaited.
    tstart = Timer();
    for (;;) {
        length = GetInQLen(com);
        tdiff = Timer() - tstart;
        if (tdiff > kFirmwareWait) {
            SetStatus("Timeout - reading firmware info!");
            break;
        }
        if (length >= kFirmwareBytes) break;
    }

    szVersion[0] = '\0';
    linkdetail::ReadQueued(length);

    // Only a text of exactly 72 bytes is shown.
    if (nBytesR == kFirmwareBytes) {
        const auto* b = reinterpret_cast<const unsigned char*>(szReadBuf);
        if (pcbtype == 0) {
            // Board type 0 sends 36 words; the low byte of each is one
            // character.
            std::uint16_t raw[kFirmwareBytes / 2] = {};
            tavrik::frame::DecodeWords(b, kFirmwareBytes, raw, kFirmwareBytes / 2);
            int words[kFirmwareBytes / 2];
            for (int i = 0; i < kFirmwareBytes / 2; ++i)
                words[i] = raw[i];
            Fmt(szVersion, "%72c<%36i", words);
            SetStatus(szVersion);
        } else {
            // Plain 8-bit text; it need not carry a terminator within its 72
            // bytes, so it is cut to what szStatus holds.
            std::size_t n = 0;
            while (n < static_cast<std::size_t>(kTextSize - 1) && b[n] != 0)
                ++n;
            std::memcpy(szStatus, b, n);
            szStatus[n] = '\0';
        }
    }

    InstallComCallback(com, eventMask, kFrameBytes, sync, RX_Receive_Function, nullptr);
    FlushInQ(com);
    FlushOutQ(com);
    rx_flag = 0;

    SetCtrlVal(pHandle, PANEL_TEXTStatus, szStatus);
    return length;
}
