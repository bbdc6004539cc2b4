// Start-up arrives with the application shell; until then the program ends at once.
#include "TavrikScope231TL.h"
int TavrikMain(int, char**) { return 0; }
