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
// Whether the 36-byte reply that raised rx_flag answers the command `code`
// that the waiting caller sent: its bytes 2 and 3 echo that code. A reply
// with another echo is dropped (rx_flag and graphrefresh back to 0) and the
// caller waits on for its own reply or its time-out.
bool ReplyEchoes(int code);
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
