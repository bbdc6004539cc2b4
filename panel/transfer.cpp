// Transfer of the sensor's parameter set between the globals and the two
// panels: range repair, the fixed-point calibration words shown as slope
// factor and offset, the dimming of the tolerance inputs, the threshold line
// and the bar graph's window cursors and tolerance band.
#include "transfer.h"

#include "engine.h"
#include "globals.h"
#include "gui.h"
#include "panel_ids.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int kGrey = 0xA0A0A0;
constexpr int kGreen = 0x00FF00;

} // namespace

void RepairParameters(ParameterSet& p, unsigned short maxX8, unsigned short subpixel) {
    if (p.power > 1000) p.power = 500;
    if (p.rs232Mode > 1) p.rs232Mode = 0;
    if (p.vThd > 950) p.vThd = 950;
    if (p.vThd < 50) p.vThd = 50;
    if (p.anaMode > 7) p.anaMode = 0;
    if (p.polarity > 1) p.polarity = 1;
    if (p.eMode > 3) p.eMode = 4;
    if (p.tTolUP > maxX8) p.tTolUP = maxX8;
    if (p.tTolLO > maxX8) p.tTolLO = maxX8;
    if (p.tTolUP < 1) p.tTolUP = 1;
    if (p.tTolLO < 1) p.tTolLO = 1;
    // A window start past the line goes back to its beginning, an end past
    // the line to its last position.
    if (p.eBeg > subpixel) p.eBeg = 1;
    if (p.eEnd > subpixel) p.eEnd = subpixel;
    if (p.eEnd == 0) p.eEnd = 1;
    if (p.eHardware > 3) p.eHardware = 3;
    if (p.average > 1024) p.average = 1024;
    if (p.slope > 65534) p.slope = static_cast<unsigned short>(SLOPEMULTI);
    if (p.intersect > 60000) p.intersect = static_cast<unsigned short>(YOFFSET);
}

int SlopeDivisor(unsigned short ccdtype) { return ccdtype == 104 ? SLOPEMULTI_512 : SLOPEMULTI; }

unsigned short WordFromDouble(double v) {
    if (!std::isfinite(v)) return 0;
    // trunc(v) mod 2^16, for every finite value; inside the 32-bit range
    // this is exactly the truncating conversion with its low 16 bits kept.
    double m = std::fmod(std::trunc(v), 65536.0);
    if (m < 0) m += 65536.0;
    return static_cast<unsigned short>(static_cast<std::uint32_t>(m));
}

float SlopeFactorFromWord(unsigned short slopeWord, unsigned short ccdtype) {
    return static_cast<float>(static_cast<double>(slopeWord) / SlopeDivisor(ccdtype));
}

unsigned short SlopeWordFromFactor(float factor, unsigned short ccdtype) {
    return WordFromDouble(static_cast<double>(SlopeDivisor(ccdtype)) * static_cast<double>(factor));
}

float OffsetFromWord(unsigned short intersectWord) {
    return static_cast<float>(static_cast<int>(intersectWord) - YOFFSET);
}

unsigned short OffsetWordFromOffset(float offset) {
    return WordFromDouble(static_cast<double>(YOFFSET) + static_cast<double>(offset));
}

void GetPanelValues() {
    GetCtrlVal(pHandle, PANEL_NUMPower, &power);
    GetCtrlVal(pHandle, PANEL_SELRs232Mode, &rs232Mode);
    GetCtrlVal(pHandle, PANEL_NUMVideoThreshold, &vThd);
    GetCtrlVal(pHandle, PANEL_SELAnaMode, &anaMode);
    GetCtrlVal(pHandle, PANEL_SELPolarity, &polarity);
    GetCtrlVal(pHandle, PANEL_SELEdgeMode, &eMode);
    GetCtrlVal(pHandle, PANEL_NEDITEdgeLeft, &eBeg);
    GetCtrlVal(pHandle, PANEL_NEDITEdgeRight, &eEnd);
    GetCtrlVal(pHandle, PANEL_NUMSetPoint, &tVal);
    GetCtrlVal(pHandle, PANEL_NEDITToleranceUP, &tTolUP);
    GetCtrlVal(pHandle, PANEL_DROPHardwareMode, &eHardware);
    GetCtrlVal(pHandle, PANEL_NUMAverage, &average);
    GetCtrlVal(pHandle, PANEL_NEDITToleranceLO, &tTolLO);
    GetCtrlVal(pHandle, PANEL_SELOpMode, &opMode);

    float factor = 0.0f;
    float offset = 0.0f;
    GetCtrlVal(pPopup, POPUP_NUMSlope, &factor);
    GetCtrlVal(pPopup, POPUP_NUMOffset, &offset);
    slope = SlopeWordFromFactor(factor, ccdtype);
    intersect = OffsetWordFromOffset(offset);
}

void SetPanelValues() {
    ParameterSet p;
    p.power = power;
    p.rs232Mode = rs232Mode;
    p.vThd = vThd;
    p.anaMode = anaMode;
    p.polarity = polarity;
    p.eMode = eMode;
    p.eBeg = eBeg;
    p.eEnd = eEnd;
    p.tVal = tVal;
    p.tTolUP = tTolUP;
    p.tTolLO = tTolLO;
    p.eHardware = eHardware;
    p.average = average;
    p.opMode = opMode;
    p.slope = slope;
    p.intersect = intersect;
    RepairParameters(p, ccdmaxpixelX8, ccdsubpixel);
    power = p.power;
    rs232Mode = p.rs232Mode;
    vThd = p.vThd;
    anaMode = p.anaMode;
    polarity = p.polarity;
    eMode = p.eMode;
    eBeg = p.eBeg;
    eEnd = p.eEnd;
    tTolUP = p.tTolUP;
    tTolLO = p.tTolLO;
    eHardware = p.eHardware;
    average = p.average;
    slope = p.slope;
    intersect = p.intersect;

    const float factor = SlopeFactorFromWord(slope, ccdtype);
    const float offset = OffsetFromWord(intersect);

    SetCtrlVal(pHandle, PANEL_NUMPower, static_cast<int>(power));
    SetCtrlVal(pHandle, PANEL_SELRs232Mode, static_cast<int>(rs232Mode));
    SetCtrlVal(pHandle, PANEL_NUMVideoThreshold, static_cast<int>(vThd));
    SetCtrlVal(pHandle, PANEL_SELAnaMode, static_cast<int>(anaMode));
    SetCtrlVal(pHandle, PANEL_SELPolarity, static_cast<int>(polarity));
    SetCtrlVal(pHandle, PANEL_SELEdgeMode, static_cast<int>(eMode));
    SetCtrlVal(pHandle, PANEL_NEDITEdgeLeft, static_cast<int>(eBeg));
    SetCtrlVal(pHandle, PANEL_NEDITEdgeRight, static_cast<int>(eEnd));
    SetCtrlVal(pHandle, PANEL_NUMSetPoint, static_cast<int>(tVal));
    SetCtrlVal(pHandle, PANEL_NEDITToleranceUP, static_cast<int>(tTolUP));
    SetCtrlVal(pHandle, PANEL_DROPHardwareMode, static_cast<int>(eHardware));
    SetCtrlVal(pHandle, PANEL_NUMAverage, static_cast<int>(average));
    SetCtrlVal(pHandle, PANEL_NEDITToleranceLO, static_cast<int>(tTolLO));

    // Tolerances as lengths: slope factor (micrometres per unit) times units,
    // in millimetres.
    SetCtrlVal(pHandle, PANEL_NUMToleranceUPmm, static_cast<double>(factor) * tTolUP / 1000.0);
    SetCtrlVal(pHandle, PANEL_NUMToleranceLOmm, static_cast<double>(factor) * tTolLO / 1000.0);

    SetCtrlVal(pPopup, POPUP_NUMSlope, factor);
    SetCtrlVal(pPopup, POPUP_NUMOffset, offset);

    SetCtrlVal(pHandle, PANEL_SELOpMode, static_cast<int>(opMode));

    // Hardware modes 1 and 3 work without the tolerance inputs.
    const int dim = (eHardware == 1 || eHardware == 3) ? 1 : 0;
    SetCtrlAttribute(pHandle, PANEL_NEDITToleranceUP, kAttrDimmed, dim);
    SetCtrlAttribute(pHandle, PANEL_NEDITToleranceLO, kAttrDimmed, dim);

    for (int i = 0; i < kVideoSamples; ++i)
        thdArray[i] = vThd;

    SetAxisScalingMode(pHandle, PANEL_GRAPHBar, kAxisX, kScaleManual, 1.0,
                       static_cast<double>(ccdpixE));
    PlotVIDEOCurve(adcbuf, xArray8);

    SetGraphCursor(pHandle, PANEL_GRAPHBar, 2, static_cast<double>(eBeg), 0.75);
    SetGraphCursor(pHandle, PANEL_GRAPHBar, 3, static_cast<double>(eEnd), 0.75);
    PlotRectangle(pHandle, PANEL_GRAPHBar, 0.0, 0.0, static_cast<double>(ccdmaxpixelX8), 1.0, kGrey,
                  kGrey);
    // The band is a signed sum, not clamped: a set-point closer to 0 than its
    // lower tolerance starts left of the line.
    PlotRectangle(pHandle, PANEL_GRAPHBar,
                  static_cast<double>(static_cast<int>(tVal) - static_cast<int>(tTolLO)), 0.0,
                  static_cast<double>(static_cast<int>(tVal) + static_cast<int>(tTolUP)), 0.25,
                  kGreen, kGreen);
}
