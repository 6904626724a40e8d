/*
 * Applies one fixed set of font, gradient and border settings through the button's setters,
 * replacing earlier ones, so calling it twice changes nothing more.
 */
#include "controls/look.h"

#include "controls/MyButtonEx.h"
#include "platform/fonts.h"

void SetGradientButtonLook(TMyButtonEx* Button)
{
    Button->SetFont(TrebuchetFont(12, CaptionBlue, true));
    Button->SetDefaultColorFrom(0xF1E2D5);
    Button->SetDefaultColorTo(0xF1D8C1);
    Button->SetClickColorFrom(0xFCEFC6);
    Button->SetClickColorTo(0xFFE0C8);
    Button->SetOverColorFrom(clBlack);
    Button->SetOverColorTo(clBlack);
    Button->SetBorderColor(0xDBBF9E);
    Button->SetDrawFocus(false);
}
