// Branding: banner, brand bitmap, caption lines, software name and version.
#pragma once

void ShowLogo(int variant);
void ShowInfoText(int backgroundColor, int textColor, const char* text, int left, int top,
                  int pointSize);
