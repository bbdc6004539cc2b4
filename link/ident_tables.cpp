// The sensor table: description lines, switch texts, edge-window range and
// video y scale for every CCD type the program knows.
//
// The texts are kept as UTF-8 (the view shows UTF-8); "µ" is the micro sign
// U+00B5. The blanks inside the texts (two or three after some commas) are
// part of them.
#include "ident_tables.h"

#include "frame.h"

#include <cstdint>

namespace ident {

namespace {

constexpr const char* kHiGain = "HI-GAIN";
constexpr const char* kLoGain = "LO-GAIN";
constexpr const char* kAdcCnv = "ADC-CNV";
constexpr const char* kDigCmp = "DIG-CMP";

// Firmware from this number on scales the video signal to 256.
constexpr unsigned short kNewerFirmware = 220;

void SetTexts(SensorRow& row, const char* line0, const char* line1) {
    row.line0 = line0;
    row.line1 = line1;
}

void SetSwitch(SensorRow& row, const char* on, const char* off) {
    row.onText = on;
    row.offText = off;
}

void SetPixRange(SensorRow& row, unsigned short pixE) {
    row.setsPixRange = true;
    row.pixE = pixE;
}

void NewerFirmwareScale(SensorRow& row, unsigned short softversion) {
    if (softversion >= kNewerFirmware) row.yAxisMax = 256;
}

} // namespace

HardwareRecord DecodeHardwareRecord(const unsigned char* reply) {
    tavrik::frame::Header header;
    tavrik::frame::DecodeHeader(reply, tavrik::frame::kFrameBytes, header);
    std::uint16_t w[9] = {};
    tavrik::frame::DecodePayload(reply, tavrik::frame::kFrameBytes, w, 9);

    HardwareRecord r;
    r.echo = header.code;
    r.ccdtype = w[0];
    r.maxpixel = w[1];
    r.resolution = w[2];
    r.pcbtype = w[3];
    r.maxpixelX8 = w[4];
    r.subpixel = w[5];
    r.pixB = w[6];
    r.pixE = w[7];
    r.softversion = w[8];
    return r;
}

int PixelStep(unsigned short maxpixel) {
    switch (maxpixel) {
    case 512:
        return 2;
    case 768:
        return 3;
    case 1024:
        return 4;
    case 1280:
        return 5;
    case 1536:
        return 6;
    case 2048:
        return 8;
    default:
        return 0;
    }
}

int SubpixelStep(unsigned short subpixel) {
    switch (subpixel) {
    case 512:
        return 2;
    case 768:
        return 3;
    case 1024:
        return 4;
    case 1180:
        return 5;
    case 1280:
        return 5;
    case 1536:
        return 6;
    case 2048:
        return 8;
    case 2360:
        return 10;
    case 2560:
        return 10;
    case 8192:
        return 32;
    default:
        return 1;
    }
}

SensorRow SensorRowFor(const HardwareRecord& record) {
    SensorRow row;
    const unsigned short sw = record.softversion;

    switch (record.ccdtype) {
    case 1:
        if (record.resolution == 30)
            SetTexts(row, "CCD-SENSOR:1024 pixel; 3.0µm res.;",
                     "optical-lense, 3.0mm working range");
        else
            SetTexts(row, "CCD-SENSOR:1024 pixel; 7.8µm pixel-pitch;", "8.0mm working range");
        row.length = sw == 1001 ? LengthReadout::Hidden : LengthReadout::Shown;
        SetSwitch(row, kHiGain, kLoGain);
        SetPixRange(row, 1024);
        break;

    case 2:
        // Only the three optical variants below are known; any other
        // resolution code leaves everything as it was.
        if (record.resolution == 750) {
            // The 75 mm lens keeps the edge-window range and the 1024 scale.
            SetTexts(row, "CCD-SENSOR:1024 pixel; 25µm pixel-pitch;",
                     "opt.-lense, 75mm working range");
            SetSwitch(row, kHiGain, kLoGain);
        } else if (record.resolution == 350) {
            SetTexts(row, "CCD-SENSOR:1024 pixel; 25µm pixel-pitch;",
                     "opt.-lense, 35mm working range");
            SetSwitch(row, kHiGain, kLoGain);
            SetPixRange(row, 1024);
            NewerFirmwareScale(row, sw);
        } else if (record.resolution == 250) {
            SetTexts(row, "CCD-SENSOR:1024 pixel; 25µm pixel-pitch;",
                     "Working-Range: 25,6mm,  Resolution: 12.5µm (subpixel x2)");
            SetSwitch(row, kHiGain, kLoGain);
            SetPixRange(row, 1024);
            NewerFirmwareScale(row, sw);
        }
        break;

    case 3:
        SetTexts(row, "CCD-SENSOR:512 pixel; 25µm pixel-pitch;", "12,8mm working range");
        row.rawChartToMaxPixel = true;
        SetSwitch(row, kHiGain, kLoGain);
        SetPixRange(row, 512);
        NewerFirmwareScale(row, sw);
        break;

    case 4:
        // Type 4 leaves the switch texts as they are.
        SetTexts(row, "CCD-SENSOR:512 pixel; 12,5µm pixel-pitch;", "6,4mm working range");
        row.rawChartToMaxPixel = true;
        SetPixRange(row, 512);
        NewerFirmwareScale(row, sw);
        break;

    case 101:
        SetTexts(row, "CCD-SENSOR:256 pixel; 63.5µm pixel-pitch;",
                 "Working-Range: 16.25mm, Resolution: 31.75µm (subpixel x2)");
        SetSwitch(row, kAdcCnv, kDigCmp);
        SetPixRange(row, 256);
        NewerFirmwareScale(row, sw);
        break;

    case 102:
        SetTexts(row, "CCD-SENSOR:768 pixel; 63.5µm pixel-pitch;",
                 "Working-Range: 48,8mm, Resolution: 31.75µm (subpixel x2)");
        if (sw == 220) SetSwitch(row, kAdcCnv, kDigCmp);
        SetPixRange(row, 768);
        NewerFirmwareScale(row, sw);
        // Firmware 230 turns the lower tolerance into an offset input.
        row.lowerToleranceAsOffset = sw == 230;
        break;

    case 103:
        // The last pixel comes from the record itself.
        SetTexts(row, "CCD-SENSOR:1180 pixel; 63.5µm pixel-pitch;",
                 "Working-Range: 74,9mm,   Resolution: 31.75µm (subpixel x2)");
        SetSwitch(row, kAdcCnv, kDigCmp);
        SetPixRange(row, record.pixE);
        NewerFirmwareScale(row, sw);
        break;

    case 104:
        SetTexts(row, "CCD-SENSOR:1536 pixel; 63.5µm pixel-pitch;",
                 "Working-Range: 97,5mm,   Resolution: 63.5µm");
        SetSwitch(row, kAdcCnv, kDigCmp);
        SetPixRange(row, 1536);
        NewerFirmwareScale(row, sw);
        break;

    default:
        // The second line is blanked with 37 spaces.
        SetTexts(row, "CCD-SENSOR: no information avialable!",
                 "                                     ");
        SetSwitch(row, kAdcCnv, kDigCmp);
        SetPixRange(row, 1024);
        break;
    }
    return row;
}

} // namespace ident
