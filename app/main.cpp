#include "TavrikScope231TL.h"

// An exit status is one byte: start-up failure (-1) ends with status 255.
int main(int argc, char** argv) { return TavrikMain(argc, argv) & 0xFF; }
