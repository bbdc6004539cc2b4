// Placeholder: the real code replaces these empty definitions.
#include "gui.h"

void GetPanelValues() {}
void SetPanelValues() {}
