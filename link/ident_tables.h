// What the hardware record tells about the sensor, as plain values: the
// decoded record, the step between video samples and the sensor table row
// for a CCD type. Nothing here touches a port or a panel; GetHARDWAREInfo
// applies the results.
#pragma once

namespace ident {

// The hardware record, the reply to command 10: 36 bytes, words high byte
// first.
struct HardwareRecord {
    unsigned short echo = 0;        // bytes 2, 3: must be 10
    unsigned short ccdtype = 0;     // bytes 4, 5
    unsigned short maxpixel = 0;    // bytes 6, 7: pixels of the CCD line
    unsigned short resolution = 0;  // bytes 8, 9: optical variant of types 1 and 2
    unsigned short pcbtype = 0;     // bytes 10, 11: board type
    unsigned short maxpixelX8 = 0;  // bytes 12, 13: full scale of the measured value
    unsigned short subpixel = 0;    // bytes 14, 15: sub-pixel positions
    unsigned short pixB = 0;        // bytes 16, 17: first pixel
    unsigned short pixE = 0;        // bytes 18, 19: last pixel
    unsigned short softversion = 0; // bytes 20, 21: firmware number
};

// Decodes the 36 bytes of a reply (bytes 22 to 35 are not used).
HardwareRecord DecodeHardwareRecord(const unsigned char* reply);

// Step between neighbouring video samples in pixels, by the CCD's pixel
// count: 512 -> 2, 768 -> 3, 1024 -> 4, 1280 -> 5, 1536 -> 6, 2048 -> 8.
// 0 for any other count: the program then uses step 1 and takes the CCD as
// one of 256 pixels.
int PixelStep(unsigned short maxpixel);

// Step between neighbouring video samples in sub-pixels, by the sub-pixel
// count: 512 -> 2, 768 -> 3, 1024 -> 4, 1180 -> 5, 1280 -> 5, 1536 -> 6,
// 2048 -> 8, 2360 -> 10, 2560 -> 10, 8192 -> 32; 1 for any other count.
// (1180 and 2360 are no multiples of 256; they take the next whole step.)
int SubpixelStep(unsigned short subpixel);

// What note a does to the length read-out for CCD type 1.
enum class LengthReadout {
    Unchanged,
    Shown,  // PANEL_NUMLength shown, RS-232 mode and lower tolerance usable
    Hidden, // firmware 1001: PANEL_NUMLength hidden, those two dimmed
};

// The sensor table row for a record. A null text leaves that text as it is.
struct SensorRow {
    const char* line0 = nullptr; // description lines of POPUP_TEXTHardware
    const char* line1 = nullptr;
    const char* onText = nullptr; // switch texts of PANEL_SELOpMode
    const char* offText = nullptr;
    bool setsPixRange = false; // pixB = 1 and pixE = the value below
    unsigned short pixE = 0;
    unsigned short yAxisMax = 1024; // 256 for newer firmware of the newer CCD types
    LengthReadout length = LengthReadout::Unchanged; // note a
    bool rawChartToMaxPixel = false;                 // note b: y axis of the history chart
    bool lowerToleranceAsOffset = false;             // note c: type 102 with firmware 230
};

SensorRow SensorRowFor(const HardwareRecord& record);

} // namespace ident
