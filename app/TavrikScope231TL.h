// The application shell: start-up and shut-down, defaults, the panel
// callbacks, the live video loop and the main panel's commands.
#pragma once

// Program entry as the shell runs it (main() calls this). Returns the exit
// status: -1 when start-up fails, 0 after a normal end.
int TavrikMain(int argc, char** argv);

// The steps of TavrikMain before and after the event loop, for tests and
// tools that drive the loop themselves. StartUp returns 0, or -1 when the
// engine or a panel cannot be started (nothing is shown then). ShutDown
// closes the port and discards both panels.
int StartUp(char** argv);
void ShutDown();

// Registers every callback of the program under the name the panel resource
// file gives it. Called before the panels are loaded.
void RegisterCallbacks();

void InitVars();

int CC_PANEL(int panel, int event, void* callbackData, int eventData1, int eventData2);
int CC_POPUP(int panel, int event, void* callbackData, int eventData1, int eventData2);
int CC_TOGGBTN_ParaII(int panel, int control, int event, void* callbackData, int eventData1,
                      int eventData2);

// Live video loop and run control.
int CC_BTNVideo(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int CC_BTNRun(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2);
int CC_BTNStop(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);

// Main panel commands.
int CC_ButtonTeach(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int CC_NUMVideoThreshold(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);
int CC_DropDCom(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int CC_BTNSend(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int CC_BTNGet(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2);
int CC_RBTRam(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2);
int CC_RBTEeprom(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int CC_RBTFile(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int CC_NEDITEdgeLeft(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int CC_NEDITEdgeRight(int panel, int control, int event, void* callbackData, int eventData1,
                      int eventData2);
int CC_DROPHardwareMode(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);

// Labels the items COM1 .. COM8 of the COM port ring with the device each
// port maps to ("COM1  /dev/ttyS0"), so the user sees which device a port is.
void ShowComDevices();
