// Placeholder: the real code replaces these empty definitions.
#include "TavrikScope231TL.h"

int TavrikMain(int, char**) { return 0; }
int StartUp(char**) { return 0; }
void ShutDown() {}
void InitVars() {}
int CC_PANEL(int, int, void*, int, int) { return 0; }
int CC_POPUP(int, int, void*, int, int) { return 0; }
int CC_TOGGBTN_ParaII(int panel, int control, int event, void* callbackData, int eventData1,
                      int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
