// Placeholder: the real code replaces these empty definitions.
#include "TavrikScope231TL.h"

int CC_ButtonTeach(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
int CC_NUMVideoThreshold(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
int CC_DropDCom(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
int CC_BTNSend(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
int CC_BTNGet(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
int CC_RBTRam(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
int CC_RBTEeprom(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
int CC_RBTFile(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
int CC_NEDITEdgeLeft(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
int CC_NEDITEdgeRight(int panel, int control, int event, void* callbackData, int eventData1,
                      int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
int CC_DROPHardwareMode(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
