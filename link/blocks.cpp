// Placeholder: the real code replaces these empty definitions.
#include "com232.h"

int ReadData64(int, int) { return 1; }
int ReadData256() { return 1; }
