// The sensor link: parameter packet, serial port set-up and framing, device
// identification, video data blocks and the parameter file.
#pragma once

// Parameter packet.
void CopyVarsToPP();
void CopyPPtoVars();

// Serial link and framing.
void InitRS232(int port);
void FillTxBuf(int code, const unsigned short* words);
void GetRxBuf(int count);
void RX_Receive_Function(int portNumber, int eventMask, void* callbackData);
int CheckComLine(int port);
// Status text for an error code of OpenComConfig.
const char* ComErrorText(int code);

// Device identification.
int GetHARDWAREInfo();
int GetVERSIONInfo();

// Video data blocks.
int ReadData64(int start, int flag);
int ReadData256();

// Parameter file.
void SendParaToFile();
int ReadParaFromFile();
