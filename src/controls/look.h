#pragma once

// The windows' own colours and the looks of their buttons, in one place.

#include "platform/color.h"

class TMyButtonEx;

// The windows' own colours, shared by the main window and the file dialogs.
constexpr TColor WindowBlue = RGB(129, 164, 209); // the windows' background
constexpr TColor CaptionBlue = RGB(21, 66, 139); // captions and button texts
constexpr TColor CaptionGrey = RGB(141, 141, 141); // a caption that is switched off
constexpr TColor FrameBlue = RGB(141, 178, 227); // panel frames and lines
constexpr TColor PanelBlue = RGB(191, 219, 255); // the list panel
constexpr TColor ListGrey = RGB(233, 234, 238); // the list's background
constexpr TColor ListText = RGB(147, 121, 121); // list and field texts
// The list's selected row, blended half over the list grey, with its text in
// caption blue: readable (5:1 and more) with and without the focus, and
// without the focus still set off from the list.
constexpr TColor ListSelection = RGB(51, 153, 255);
constexpr TColor ListSelectionUnfocused = RGB(150, 160, 180);

// The gradient look of the windows' text buttons (Import, Export, OK,
// Cancel): bold Trebuchet 12 in caption blue on a pale gradient, no focus
// frame. Sets everything but the button's place and caption.
void SetGradientButtonLook(TMyButtonEx* Button);
