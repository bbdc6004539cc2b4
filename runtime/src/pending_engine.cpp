// Placeholder: these engine calls get their real definitions with the ports
// and the panel model.
#include "engine.h"

int GetComPortDevice(int, char* device, std::size_t size) {
    if (device && size) device[0] = '\0';
    return kComInvalidPortNumber;
}
int ReplaceListItem(int, int, int, const char*, double) { return kUiNoSuchCtrl; }
