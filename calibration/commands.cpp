// Placeholder: the real code replaces these empty definitions.
#include "popup.h"

int CC_ButtonReset(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
int CC_ActivateCalibration(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
int CC_DiscardCalibration(int panel, int control, int event, void* callbackData, int eventData1,
                          int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
int CC_ButtonSaveCalValues(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
