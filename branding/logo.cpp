// Placeholder: the real code replaces these empty definitions.
#include "logo.h"

void ShowLogo(int) {}
void ShowInfoText(int, int, const char*, int, int, int) {}
