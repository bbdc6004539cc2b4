// Placeholder: the real code replaces these empty definitions.
#include "TavrikScope231TL.h"

int CC_BTNVideo(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
int CC_BTNRun(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
int CC_BTNStop(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
