// Placeholder: the real code replaces these empty definitions.
#include "com232.h"

void SendParaToFile() {}
int ReadParaFromFile() { return 0; }
