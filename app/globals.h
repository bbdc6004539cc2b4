// The program's shared state: every global with its type. Start values are
// set in globals.cpp and by InitVars. All of it lives for the whole run and
// is used on the user-interface thread only.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Fixed values.
extern const int PNUM;           // 16 words in the parameter packet and in a frame
extern const int RAM;            // 1: target is the sensor's RAM
extern const int EEPROM;         // 2: target is the sensor's EEPROM
extern const int DATFILE;        // 3: target is a parameter file on disk
extern const int SLOPEMULTI;     // 1024: fixed-point scale of the slope word
extern const int SLOPEMULTI_512; // 512: the same for CCD type 104
extern const int YOFFSET;        // 30000: added to the calibration offset word
extern const double TIMEOUT;     // 1.5 s wait for a 36-byte reply or a video block
extern const int eventMask;      // 0x8006: event mask of the serial receive callback

constexpr int kPNUM = 16;           // array size of pp
constexpr int kFrameBytes = 36;     // PNUM * 2 + 4
constexpr int kBufSize = 1024;      // szWriteBuf, szReadBuf
constexpr int kTextSize = 72;       // szStatus, szSoftName, szSoftVersion, szVersion
constexpr int kPathSize = 260;      // proj_dir, file_name
constexpr int kVideoSamples = 256;  // adcbuf, thdArray, xArray, xArray8
constexpr int kHistoryValues = 500; // arrayNORM: 100 samples of 5 values

// ---------------------------------------------------------------------------
// Program, panels and link.
extern int pHandle;               // handle of PANEL
extern int pPopup;                // handle of POPUP
extern char proj_dir[kPathSize];  // directory of the program
extern char file_name[kPathSize]; // path last chosen in a file dialog
extern int com;                   // COM port in use
extern int sync;                  // 0x55: request sync value, event character
extern int order;                 // command code of the request last built
extern int target;                // RAM, EEPROM or DATFILE
extern int rx_flag;               // 1 when a 36-byte reply has been decoded into pp
extern int graphrefresh;          // set by the receive callback, consumed by run mode
extern int stop_flag;             // 0 while a live loop runs
extern char szStatus[kTextSize];
extern char szSoftName[kTextSize];
extern char szSoftVersion[kTextSize];
extern char szWriteBuf[kBufSize];
extern char szReadBuf[kBufSize];
extern int nBytesW;
extern int nBytesR;
extern int ret;
extern double tstart;
extern double tdiff;

// ---------------------------------------------------------------------------
// Parameter packet and the sixteen parameter variables (packet order in the
// comments).
extern unsigned short pp[kPNUM];
extern unsigned short power;     // 0
extern unsigned short rs232Mode; // 1
extern unsigned short vThd;      // 2
extern unsigned short anaMode;   // 3
extern unsigned short polarity;  // 4
extern unsigned short eMode;     // 5
extern unsigned short eBeg;      // 6
extern unsigned short eEnd;      // 7
extern unsigned short tVal;      // 8
extern unsigned short tTolUP;    // 9
extern unsigned short opMode;    // 10
extern unsigned short eHardware; // 11
extern unsigned short slope;     // 12
extern unsigned short intersect; // 13
extern unsigned short average;   // 14
extern unsigned short tTolLO;    // 15

// ---------------------------------------------------------------------------
// Sensor geometry and identification.
extern unsigned short ccdtype;
extern unsigned short ccdmaxpixel;
extern unsigned short ccdmaxpixelX8;
extern unsigned short ccdresolution;
extern unsigned short ccdsubpixel;
extern unsigned short ccdpixB;
extern unsigned short ccdpixE;
extern unsigned short pixB;
extern unsigned short pixE;
extern unsigned short pcbtype;
extern unsigned short softversion;
extern unsigned short YAXISMAX;
extern char szVersion[kTextSize];
extern double xArray[kVideoSamples];
extern double xArray8[kVideoSamples];

// ---------------------------------------------------------------------------
// Live results of a command-8 reply.
extern unsigned short Ledge;
extern unsigned short Redge;
extern unsigned short Mvalue;
extern unsigned short edcnt;
extern unsigned short mvstart;
extern unsigned short mvend;
extern unsigned short anaMax;
extern unsigned short anaMin;
extern unsigned short in0;
extern std::uint32_t umValue;
extern unsigned short adcbuf[kVideoSamples];
extern unsigned short thdArray[kVideoSamples];
extern double arrayNORM[kHistoryValues];

// ---------------------------------------------------------------------------
// Calibration.
extern double slopeval;
extern double interval;
extern double mse;
extern double pixel[2];  // 241.0, 662.0 at load
extern double umeter[2]; // 7960.0, 21960.0 at load
extern double zarray[2];
extern unsigned short flagstep1;
extern unsigned short flagstep2;
extern unsigned short oldMode;
