/*
 * Converts between TColor and QColor, looking system colours up in the application's palette on
 * each call, so a palette change shows in the next conversion.
 */
#include "platform/color.h"

#include <QGuiApplication>
#include <QPalette>

namespace {
QColor systemColor(int index)
{
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 0: return palette.color(QPalette::Button);
    case 1: return palette.color(QPalette::Window);
    case 2: return palette.color(QPalette::Highlight);
    case 4: return palette.color(QPalette::Base);
    case 5: return palette.color(QPalette::Base);
    case 6: return palette.color(QPalette::Shadow);
    case 7: return palette.color(QPalette::Text);
    case 8: return palette.color(QPalette::WindowText);
    case 13: return palette.color(QPalette::Highlight);
    case 14: return palette.color(QPalette::HighlightedText);
    case 15: return palette.color(QPalette::Button);
    case 16: return palette.color(QPalette::Mid);
    case 17: return palette.color(QPalette::Disabled, QPalette::Text);
    case 18: return palette.color(QPalette::ButtonText);
    case 20: return palette.color(QPalette::Light);
    case 21: return palette.color(QPalette::Shadow);
    case 22: return palette.color(QPalette::Midlight);
    case 23: return palette.color(QPalette::ToolTipText);
    case 24: return palette.color(QPalette::ToolTipBase);
    // Indexes without a case, such as 3 or 19, get the window colour.
    default: return palette.color(QPalette::Window);
    }
}
} // namespace

TColor ColorToRGB(TColor color)
{
    // The low byte is the index: clBtnFace, 0xFF00000F, gives 15 and so the palette's Button
    // colour.
    if ((color & 0xFF000000) == clSystemColor)
        return FromQColor(systemColor(static_cast<int>(color & 0xFF)));
    // Any other high byte is dropped, so clNone, 0x1FFFFFFF, comes out as white, 0xFFFFFF.
    return color & 0x00FFFFFF;
}

QColor ToQColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& color)
{
    // Alpha is lost; the high byte stays 0, so the result never reads as a system colour.
    return RGB(color.red(), color.green(), color.blue());
}
