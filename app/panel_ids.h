// Panel resource numbers and control IDs of the two panels, as the panel
// resource file "TavrikScope231TL.uir" defines them.
#pragma once

// Panel resources in the resource file.
constexpr int PANEL = 1;
constexpr int POPUP = 2;

// PANEL (handle pHandle).
constexpr int PANEL_DropDCom = 2;
constexpr int PANEL_LiveRelease = 3;
constexpr int PANEL_SELAnaMode = 4;
constexpr int PANEL_RBTFile = 12;
constexpr int PANEL_RBTEeprom = 13;
constexpr int PANEL_AnaOutAux = 14;
constexpr int PANEL_NUMVideoThreshold = 15;
constexpr int PANEL_NUMPower = 16;
constexpr int PANEL_NEDITToleranceLO = 17;
constexpr int PANEL_NEDITToleranceUP = 18;
constexpr int PANEL_NUMSetPoint = 19;
constexpr int PANEL_RBTRam = 20;
constexpr int PANEL_LiveLockA = 21;
constexpr int PANEL_LiveLockB = 23;
constexpr int PANEL_DROPHardwareMode = 24;
constexpr int PANEL_SELRs232Mode = 25;
constexpr int PANEL_SELPolarity = 26;
constexpr int PANEL_NUMAverage = 27;
constexpr int PANEL_SELEdgeMode = 28;
constexpr int PANEL_NUMMvalue = 30;
constexpr int PANEL_NUMLength = 31;
constexpr int PANEL_NUMMvalueAux = 32;
constexpr int PANEL_NUMAnaMin = 33;
constexpr int PANEL_NUMAnaMax = 34;
constexpr int PANEL_NUMToleranceLOmm = 35;
constexpr int PANEL_NUMToleranceUPmm = 36;
constexpr int PANEL_NUMLedge = 37;
constexpr int PANEL_NUMRedge = 38;
constexpr int PANEL_DECOBanner = 45;
constexpr int PANEL_NEDITEdgeRight = 46;
constexpr int PANEL_NEDITEdgeLeft = 47;
constexpr int PANEL_TEXTStatus = 48;
constexpr int PANEL_GRAPHVideo = 49;
constexpr int PANEL_GRAPHBar = 50;
constexpr int PANEL_PICTLogo = 51;
constexpr int PANEL_SWRawZoom = 52;
constexpr int PANEL_TOGGBTN_ParaII = 54;
constexpr int PANEL_CHARTRaw = 55;
constexpr int PANEL_SELOpMode = 56;
// Command buttons whose IDs the code never uses (chosen here). The run and
// video buttons are the two controls a live loop locks (a second live loop
// must not start inside the first), and the stop button is the one it
// releases.
constexpr int PANEL_BTNRun = PANEL_LiveLockA;
constexpr int PANEL_BTNStop = PANEL_LiveRelease;
constexpr int PANEL_BTNVideo = PANEL_LiveLockB;
constexpr int PANEL_ButtonTeach = 63;
constexpr int PANEL_BTNSend = 64;
constexpr int PANEL_BTNGet = 65;
constexpr int PANEL_ButtonReset = 66;
constexpr int PANEL_ActivateCalibration = 67;
constexpr int PANEL_DiscardCalibration = 68;

// POPUP (handle pPopup).
constexpr int POPUP_TEXTHardware = 2;
constexpr int POPUP_NUMFitOffset = 7;
constexpr int POPUP_NUMFitSlope = 8;
constexpr int POPUP_ButtonAcceptObject2 = 9;
constexpr int POPUP_ButtonSaveCalValues = 12;
constexpr int POPUP_ButtonAcceptObject1 = 13;
constexpr int POPUP_NUMLiveObject2 = 14;
constexpr int POPUP_NUMSizeObject2 = 15;
constexpr int POPUP_ButtonDoFit = 16;
constexpr int POPUP_NUMLiveObject1 = 17;
constexpr int POPUP_NUMSizeObject1 = 18;
constexpr int POPUP_NUMOffset = 19;
constexpr int POPUP_NUMSlope = 20;
constexpr int POPUP_CheckStep2 = 31;
constexpr int POPUP_CheckStep1 = 32;
// Read-outs of the fit: the two words a save would write and the length
// error (micrometres) their rounding leaves at the two calibration points.
constexpr int POPUP_NUMSlopeWord = 40;
constexpr int POPUP_NUMOffsetWord = 41;
constexpr int POPUP_NUMFitError1 = 42;
constexpr int POPUP_NUMFitError2 = 43;
