#pragma once

// What a screen reader learns of the custom-drawn controls: the image and
// gradient buttons as push buttons, the progress bar with its value. Each
// such control calls this when it is made.
void InstallControlAccessibility();
