// The brand display at the top of the main panel: banner colour, brand
// bitmap, the maker's caption lines, software name and version.
#include "logo.h"

#include "engine.h"
#include "globals.h"
#include "panel_ids.h"

namespace {

constexpr int kBannerBlue = 0x0080FF;
constexpr int kWhite = 0xFFFFFF;

// The maker's contact lines (placeholders; no real company).
constexpr const char* kMakerName = "Orvane GmbH";
constexpr const char* kMakerPhone = "Tel. +49 (0) 000 000000-0";
constexpr const char* kMakerWeb = "www.orvane.example";

// The brand bitmap, found beside the program.
constexpr const char* kBrandBitmap = "ov.bmp";

} // namespace

void ShowLogo(int variant) {
    if (variant != 2) return; // the maker's own brand is the only variant

    SetCtrlAttribute(pHandle, PANEL_DECOBanner, kAttrColor, kBannerBlue);

    SetCtrlAttribute(pHandle, PANEL_PICTLogo, kAttrTop, 10);
    SetCtrlAttribute(pHandle, PANEL_PICTLogo, kAttrLeft, 300);
    DisplayImageFile(pHandle, PANEL_PICTLogo, kBrandBitmap); // a missing bitmap is not reported

    // Each call adds new labels; they are never removed.
    ShowInfoText(kBannerBlue, kWhite, kMakerName, 15, 10, 11);
    ShowInfoText(kBannerBlue, kWhite, kMakerPhone, 15, 25, 11);
    ShowInfoText(kBannerBlue, kWhite, kMakerWeb, 15, 40, 11);
    ShowInfoText(kBannerBlue, kWhite, szSoftName, 300, 35, 18);
    ShowInfoText(kBannerBlue, kWhite, szSoftVersion, 450, 40, 11);
}

void ShowInfoText(int backgroundColor, int textColor, const char* text, int left, int top,
                  int pointSize) {
    const int id = NewCtrl(pHandle, kCtrlTextMessage, "", top, left);
    if (id < 0) return;
    SetCtrlAttribute(pHandle, id, kAttrTextFont, "NIApp"); // the application font
    SetCtrlAttribute(pHandle, id, kAttrTextBgColor, backgroundColor);
    SetCtrlAttribute(pHandle, id, kAttrTextColor, textColor);
    SetCtrlAttribute(pHandle, id, kAttrTextPointSize, pointSize);
    SetCtrlVal(pHandle, id, text);
}
