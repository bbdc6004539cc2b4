// Placeholder: these engine calls get their real definitions with the ports
// and the panel model.
#include "engine.h"

