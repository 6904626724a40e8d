#pragma once

// The owner drawing of the list's popup menu in the program's style.

#include "core/tobject.h"
#include "platform/canvas.h"

#include <memory>

class TPopupMenu;

// Paints a popup menu in the program's style: two-line items (bold caption
// over its hint) on near-white, the highlighted one framed and filled with a
// blue-grey gradient, separators as a two-tone line or a bold heading.
class TMenuDraw : public TObject
{
public:
    TMenuDraw();
    ~TMenuDraw() override;

    // The menu last attached; not owned.
    TPopupMenu* Menu() const { return FMenu; }
    // Makes the menu owner-drawn and hands every item present now to the
    // handlers below; items added later keep the ordinary look.
    void AttachMenu(TPopupMenu* menu);

    // The item events (Sender is the TMenuItem).
    void MeasureItem(TObject* Sender, TCanvas& ACanvas, int& Width, int& Height);
    void DrawItem(TObject* Sender, TCanvas& ACanvas, const TRect& ARect, bool Selected);
    void DrawLineItem(TObject* Sender, TCanvas& ACanvas, const TRect& ARect, bool Selected);

    static constexpr TColor ItemBackground = 0xFAFAFA;
    static constexpr TColor GutterColor = 0xEEEEE9;
    static constexpr TColor LineColor = 0xC5C5C5;
    static constexpr TColor SelectionLight = 0xEFE8E4;
    static constexpr TColor SelectionDark = 0xDEC5B8;
    static constexpr TColor SelectionLowerStart = 0xD8BAAB;
    static constexpr TColor TextColor = 0x6E1500;
    static constexpr TColor DisabledTextColor = 0xDEC5D8;
    static constexpr TColor SeparatorBackground = 0xEEE7DD;
    static constexpr TColor SeparatorLight = 0xFAFAFA;
    static constexpr int GutterWidth = 26;

private:
    TPopupMenu* FMenu = nullptr;
    // The item events hold this, not the painter: a menu that outlives the
    // painter finds its events empty-handed instead of calling a freed object.
    std::shared_ptr<TMenuDraw*> FSelf;
};

extern TMenuDraw* GMenuDraw;
