// Placeholder: the real code replaces these empty definitions.
#include "com232.h"

void InitRS232(int) {}
void FillTxBuf(int, const unsigned short*) {}
void GetRxBuf(int) {}
void RX_Receive_Function(int, int, void*) {}
int CheckComLine(int) { return 0; }
const char* ComErrorText(int) { return ""; }
