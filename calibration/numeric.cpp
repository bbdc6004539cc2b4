// Placeholder: the real code replaces these empty definitions.
#include "popup.h"

int Copy1D(const double*, int, double*) { return 0; }
int LinFit(const double*, const double*, int, double*, double*, double*, double*) { return 0; }
int Shift(const double*, int, int, double*) { return 0; }
