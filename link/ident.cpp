// Placeholder: the real code replaces these empty definitions.
#include "com232.h"

int GetHARDWAREInfo() { return 0; }
int GetVERSIONInfo() { return 0; }
