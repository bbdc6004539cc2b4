// Placeholder: these engine calls get their real definitions with the ports
// and the panel model.
#include "engine.h"

int ReplaceListItem(int, int, int, const char*, double) { return kUiNoSuchCtrl; }
