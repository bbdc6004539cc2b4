// The table that binds the callback names of the panel resource file to the
// program's functions.
#include "TavrikScope231TL.h"
#include "engine.h"
#include "popup.h"

// Binds each callback name string to the function of that name: the two panel callbacks go through
// RegisterPanelCallback, every control callback through RegisterCtrlCallback. StartUp calls it
// after InitCVIRTE and before either LoadPanel, so the bindings exist before the panels are
// loaded.
void RegisterCallbacks() {
    // CC_PANEL and CC_POPUP act on whole-panel events such as the close box, so they take the
    // panel form of registration. Every entry after them is a control callback.
    RegisterPanelCallback("CC_PANEL", CC_PANEL);
    RegisterPanelCallback("CC_POPUP", CC_POPUP);
    RegisterCtrlCallback("CC_TOGGBTN_ParaII", CC_TOGGBTN_ParaII);
    RegisterCtrlCallback("CC_BTNVideo", CC_BTNVideo);
    RegisterCtrlCallback("CC_BTNRun", CC_BTNRun);
    RegisterCtrlCallback("CC_BTNStop", CC_BTNStop);
    RegisterCtrlCallback("CC_ButtonTeach", CC_ButtonTeach);
    RegisterCtrlCallback("CC_NUMVideoThreshold", CC_NUMVideoThreshold);
    RegisterCtrlCallback("CC_DropDCom", CC_DropDCom);
    RegisterCtrlCallback("CC_BTNSend", CC_BTNSend);
    RegisterCtrlCallback("CC_BTNGet", CC_BTNGet);
    RegisterCtrlCallback("CC_RBTRam", CC_RBTRam);
    RegisterCtrlCallback("CC_RBTEeprom", CC_RBTEeprom);
    RegisterCtrlCallback("CC_RBTFile", CC_RBTFile);
    RegisterCtrlCallback("CC_NEDITEdgeLeft", CC_NEDITEdgeLeft);
    RegisterCtrlCallback("CC_NEDITEdgeRight", CC_NEDITEdgeRight);
    RegisterCtrlCallback("CC_DROPHardwareMode", CC_DROPHardwareMode);
    RegisterCtrlCallback("CC_CheckStep1", CC_CheckStep1);
    RegisterCtrlCallback("CC_CheckStep2", CC_CheckStep2);
    RegisterCtrlCallback("CC_ButtonAcceptObject1", CC_ButtonAcceptObject1);
    RegisterCtrlCallback("CC_ButtonAcceptObject2", CC_ButtonAcceptObject2);
    RegisterCtrlCallback("CC_ButtonDoFit", CC_ButtonDoFit);
    RegisterCtrlCallback("CC_NEDITToleranceUP", CC_NEDITToleranceUP);
    RegisterCtrlCallback("CC_NEDITToleranceLO", CC_NEDITToleranceLO);
    RegisterCtrlCallback("CC_ButtonReset", CC_ButtonReset);
    RegisterCtrlCallback("CC_ActivateCalibration", CC_ActivateCalibration);
    RegisterCtrlCallback("CC_DiscardCalibration", CC_DiscardCalibration);
    RegisterCtrlCallback("CC_ButtonSaveCalValues", CC_ButtonSaveCalValues);
}
