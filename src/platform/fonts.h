#pragma once

// The fonts the windows name, mapped onto fonts Linux has.

#include "platform/canvas.h"

// Maps the font families the windows name onto families Linux has; called
// once at start-up, before any window exists.
void InstallFontSubstitutes();

// The windows' own font, "Trebuchet MS", at a character height in pixels.
TFont TrebuchetFont(int height, TColor color = clWindowText, bool bold = false);
