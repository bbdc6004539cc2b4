// Placeholder: the real code replaces these empty definitions.
#include "gui.h"

void PlotVIDEOCurve(const unsigned short*, const double*) {}
void PlotRAWGraphX8() {}
void PlotVIDEOBarGraph() {}
