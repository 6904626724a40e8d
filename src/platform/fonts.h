#pragma once

// Maps the font families the windows name onto families Linux has; called
// once at start-up, before any window exists.
void InstallFontSubstitutes();
