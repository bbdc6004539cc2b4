// Placeholder: the real code replaces these empty definitions.
#include "popup.h"

int CC_CheckStep1(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
int CC_CheckStep2(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
int CC_ButtonAcceptObject1(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
int CC_ButtonAcceptObject2(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
int CC_ButtonDoFit(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
int CC_NEDITToleranceUP(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
int CC_NEDITToleranceLO(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
