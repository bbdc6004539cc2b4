// Calibration: numeric routines, the two-point calibration steps on the
// second panel, the tolerance read-outs and the calibration commands.
#pragma once

// Numeric routines. Status 0 on success, negative for a bad count.
int Copy1D(const double* input, int count, double* output);
int LinFit(const double* x, const double* y, int count, double* fitted, double* slope,
           double* intercept, double* mse);
int Shift(const double* input, int count, int shifts, double* output);

// Calibration popup steps and tolerance display.
int CC_CheckStep1(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int CC_CheckStep2(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int CC_ButtonAcceptObject1(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
int CC_ButtonAcceptObject2(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
int CC_ButtonDoFit(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int CC_NEDITToleranceUP(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
int CC_NEDITToleranceLO(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);

// Calibration commands to the sensor.
int CC_ButtonReset(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int CC_ActivateCalibration(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
int CC_DiscardCalibration(int panel, int control, int event, void* callbackData, int eventData1,
                          int eventData2);
int CC_ButtonSaveCalValues(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
