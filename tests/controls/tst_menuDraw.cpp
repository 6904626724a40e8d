/*
 * Checks the look and the measurements of an owner-drawn popup menu, and the banded gradient fill,
 * by rendering to images and reading pixels. TMenuFixture builds a small menu and attaches the
 * painter; a test then changes hints, pictures or the enabled state and renders with the index of
 * the highlighted item, or -1 for none. Expected positions come from the item rectangles and a
 * measured caption height rather than from fixed numbers, so they follow the font in use.
 */
#include "controls/menuDraw.h"

#include "platform/fonts.h"
#include "platform/gradient.h"
#include "platform/imagelist.h"
#include "platform/menus.h"

#include "support/pixels.h"

#include <QtTest>

namespace {

// Bounds of the pixels of one colour inside r.
QRect Find(const QImage& image, TColor color, const TRect& r)
{
    // Uniting an empty rectangle with a pixel gives that pixel, so the first match starts the
    // bounds. When the colour does not occur the result stays empty, which callers test with
    // isEmpty().
    QRect found;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (At(image, x, y) == color)
                found = found.united(QRect(x, y, 1, 1));
    return found;
}

// Sum of the three channel differences: 0 for equal colours, 765 for black against white. The
// tolerances below are in this unit; RGB(10, 20, 30) and RGB(12, 20, 25) are 2 + 0 + 5 = 7 apart.
int Distance(TColor a, TColor b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) + std::abs(GetBValue(a) - GetBValue(b));
}

// The pixel of r that stands out most from the background: the core of any
// text drawn there.
TColor Strongest(const QImage& image, const TRect& r, TColor background)
{
    // Starting at the background means distance 0, so the first differing pixel replaces it, and a
    // rectangle with nothing drawn in it returns the background itself.
    TColor best = background;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (Distance(At(image, x, y), background) > Distance(best, background))
                best = At(image, x, y);
    return best;
}

// Text in r is drawn in colour, not in other.
bool TextIn(const QImage& image, const TRect& r, TColor colour, TColor other)
{
    const TColor ink = Strongest(image, r, TMenuDraw::ItemBackground);
    // Smoothed letters may have no pixel of the exact text colour, so the ink only has to be
    // nearer to one colour than to the other. The first condition demands more than half of the
    // full contrast; an empty rectangle has distance 0 and fails it.
    return Distance(ink, TMenuDraw::ItemBackground) > Distance(colour, TMenuDraw::ItemBackground) / 2
        && Distance(ink, colour) < Distance(ink, other);
}

// Height of one caption line in the font the expectations assume. DT_CALCRECT measures without
// drawing, so a one-pixel image is enough for the canvas. If the painter's caption font changes,
// this one must follow, or the split rows computed from it will be off.
int BoldCaptionHeight()
{
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    canvas.Font.Name = QStringLiteral("Trebuchet MS");
    canvas.Font.SetSize(9);
    canvas.Font.Bold = true;
    TRect r;
    return canvas.DrawText(QStringLiteral("&Delete"), r, DT_CALCRECT | DT_EXTERNALLEADING);
}

} // namespace

// The list's popup menu: Delete, Clear, a separator, Properties.
class TMenuFixture
{
public:
    explicit TMenuFixture(bool withImages = false)
        : Images(16, 16)
    {
        Menu.Add(QStringLiteral("&Delete"), QStringLiteral("delete selected item"));
        Menu.Add(QStringLiteral("&Clear"), QStringLiteral("clear all items"));
        Menu.Add(QStringLiteral("-"));
        Menu.Add(QStringLiteral("&Properties"), QStringLiteral("show properties"));
        // Supplies one red picture at index 0 but gives no item an ImageIndex, so the list alone
        // brings the gutter and a test has to set the index to see the picture.
        if (withImages) {
            QImage red(16, 16, QImage::Format_ARGB32);
            red.fill(Qt::red);
            Images.Add(red);
            Menu.Images = &Images;
        }
        // Must come after the items are added, because only items present at this moment get the
        // drawing events.
        Draw.AttachMenu(&Menu);
    }

    // The separator counts as an item: 0 is Delete, 1 Clear, 2 the separator, 3 Properties, and 4
    // an item added later.
    TRect ItemRect(int index) const { return Menu.ItemRects()[index]; }

    // The order of these members matters. They are destroyed in reverse, so the painter goes
    // first, while its menu still exists, and the image list outlives the menu that points to it.
    TImageList Images;
    TPopupMenu Menu;
    TMenuDraw Draw;
};

class TestMenuDraw : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test, so the substitutes are in place before any
    // text is measured or drawn.
    void initTestCase() { InstallFontSubstitutes(); }

    void attach_hooks_present_items_only()
    {
        TMenuFixture f;
        QCOMPARE(f.Draw.Menu(), &f.Menu);
        QVERIFY(f.Menu.OwnerDraw);
        for (int i = 0; i < f.Menu.Count(); ++i)
            QVERIFY(f.Menu.Items(i)->OnMeasureItem && f.Menu.Items(i)->OnDrawItem);
        TMenuItem* later = f.Menu.Add(QStringLiteral("Later"));
        QVERIFY(!later->OnMeasureItem && !later->OnDrawItem);
        // The late item keeps the ordinary look: the highlight colour.
        const QImage image = f.Menu.RenderItems(4);
        const TRect r = f.ItemRect(4);
        // The pixel is at the right edge, away from the caption on the left, so it shows the bare
        // fill of the highlighted item.
        QCOMPARE(At(image, r.Right - 2, r.Top + 1), ColorToRGB(clHighlight));
    }

    void menu_outlives_the_painter()
    {
        TPopupMenu menu;
        menu.Add(QStringLiteral("&Delete"), QStringLiteral("delete selected item"));
        // Created on the heap so that it can be deleted before the menu, the reverse of the order
        // in TMenuFixture.
        auto* draw = new TMenuDraw;
        draw->AttachMenu(&menu);
        delete draw;
        // The events are still set but reach no painter.
        QVERIFY(menu.Items(0)->OnDrawItem);
        // There is nothing to compare: the test passes if rendering with the leftover events
        // returns normally.
        menu.RenderItems(0);
    }

    void measure()
    {
        QImage scratch(1, 1, QImage::Format_RGB32);
        TCanvas canvas(&scratch);
        TMenuFixture plain;
        TMenuFixture withImages(true);
        const int ch = BoldCaptionHeight();
        const TRect item = plain.ItemRect(0);
        QVERIFY(item.Height() > 2 * ch); // two lines and 8 pixels
        // The 26 pixels are the same amount by which the gutter moves a caption to the right in
        // gutter_and_picture, from 4 to 30.
        QCOMPARE(withImages.ItemRect(0).Width(), item.Width() + 26);

        // An item without a hint, and the separator: one line and 8; an
        // empty hint takes no height.
        TMenuItem* bare = plain.Menu.Items(1);
        bare->Hint.clear();
        int width = 0, height = 0;
        plain.Draw.MeasureItem(bare, canvas, width, height);
        QCOMPARE(height, ch + 8);
        QCOMPARE(plain.ItemRect(2).Height(), ch + 8);
        // The separator must be shorter than an item with a hint by more than half a caption line,
        // so a hint line that was not counted would be noticed.
        QVERIFY(plain.ItemRect(2).Height() < item.Height() - ch / 2);
    }

    // Measures one item twice with only the shortcut changed. The difference in width is then the
    // shortcut's text plus 8 pixels of space, whatever the caption's own width, and the height
    // must not change.
    void measure_shortcut()
    {
        QImage scratch(1, 1, QImage::Format_RGB32);
        TCanvas canvas(&scratch);
        TMenuFixture f;
        TMenuItem* item = f.Menu.Items(0);
        // Without a hint, no second line can take part in the width and hide what the shortcut
        // adds.
        item->Hint.clear();
        int w0 = 0, h0 = 0;
        f.Draw.MeasureItem(item, canvas, w0, h0);
        item->ShortCut = QKeySequence(Qt::Key_Delete);
        int w1 = 0, h1 = 0;
        f.Draw.MeasureItem(item, canvas, w1, h1);
        // Sets the font again so that the expected width does not depend on what MeasureItem left
        // in the canvas.
        canvas.Font.Name = QStringLiteral("Trebuchet MS");
        canvas.Font.SetSize(9);
        canvas.Font.Bold = true;
        TRect r;
        canvas.DrawText(ShortCutToText(item->ShortCut), r, DT_CALCRECT | DT_EXTERNALLEADING);
        QCOMPARE(w1, w0 + r.Width() + 8);
        QCOMPARE(h1, h0);
    }

    void highlighted_item_gradients_data()
    {
        QTest::addColumn<bool>("hint");
        QTest::newRow("with a hint: split gradient") << true;
        QTest::newRow("without a hint: one gradient") << false;
    }

    void highlighted_item_gradients()
    {
        QFETCH(bool, hint);
        TMenuFixture f;
        if (!hint)
            f.Menu.Items(0)->Hint.clear();
        const TRect r = f.ItemRect(0);
        const QImage image = f.Menu.RenderItems(0);
        const int x = r.Right - 3; // right of every text
        // First row of the lower gradient: one caption line plus 4 of the 8 extra pixels that
        // measure() checks. With a caption 15 pixels high it is row 19 of the item.
        const int split = r.Top + BoldCaptionHeight() + 4;

        // Rounded frame: corner pixel keeps the background, the edges are grey.
        QCOMPARE(At(image, r.Left, r.Top), TMenuDraw::ItemBackground);
        QCOMPARE(At(image, r.Right - 1, r.Bottom - 1), TMenuDraw::ItemBackground);
        QCOMPARE(At(image, r.Left + 1, r.Top), TMenuDraw::LineColor);
        QCOMPARE(At(image, r.Right - 1, r.Top + r.Height() / 2), TMenuDraw::LineColor);
        QCOMPARE(At(image, r.Left + r.Width() / 2, r.Bottom - 1), TMenuDraw::LineColor);

        // The frame takes the first and last rows, so the gradient is read from Top + 1 to Bottom
        // - 2. Limits replace exact colours because the step per row depends on the item's height.
        QVERIFY(Distance(At(image, x, r.Top + 1), TMenuDraw::SelectionLight) < 12);
        if (hint) {
            // The wider limit allows for a short fill. With few rows the last one can fall well
            // short of the end colour, as the two-row case in gradient_bands shows.
            QVERIFY(Distance(At(image, x, split - 1), TMenuDraw::SelectionDark) < 25);
            QVERIFY(Distance(At(image, x, split), TMenuDraw::SelectionLowerStart) < 12);
            QVERIFY(Distance(At(image, x, r.Bottom - 2), TMenuDraw::SelectionLight) < 12);
        } else {
            // One gradient: no step at the split, dark at the bottom.
            QVERIFY(Distance(At(image, x, split - 1), At(image, x, split)) < 6);
            QVERIFY(Distance(At(image, x, r.Bottom - 2), TMenuDraw::SelectionDark) < 12);
        }
        // Not highlighted: plain background.
        QCOMPARE(At(f.Menu.RenderItems(-1), x, r.Top + 1), TMenuDraw::ItemBackground);
    }

    void enabled_and_disabled_text()
    {
        TMenuFixture f;
        f.Menu.Items(1)->Enabled = false;
        // Nothing is highlighted, so the text stands on ItemBackground, the colour TextIn measures
        // contrast against.
        const QImage image = f.Menu.RenderItems(-1);
        const TRect enabled = f.ItemRect(0);
        const TRect disabled = f.ItemRect(1);
        // Both items have a hint, so the same offset separates caption from hint in each.
        const int split = BoldCaptionHeight() + 4;
        // Caption and hint lines each carry the item's text colour.
        const TRect enabledCaption = Rect(enabled.Left, enabled.Top, enabled.Right, enabled.Top + split);
        const TRect enabledHint = Rect(enabled.Left, enabled.Top + split, enabled.Right, enabled.Bottom);
        const TRect disabledCaption = Rect(disabled.Left, disabled.Top, disabled.Right, disabled.Top + split);
        const TRect disabledHint = Rect(disabled.Left, disabled.Top + split, disabled.Right, disabled.Bottom);
        QVERIFY(TextIn(image, enabledCaption, TMenuDraw::TextColor, TMenuDraw::DisabledTextColor));
        QVERIFY(TextIn(image, enabledHint, TMenuDraw::TextColor, TMenuDraw::DisabledTextColor));
        QVERIFY(TextIn(image, disabledCaption, TMenuDraw::DisabledTextColor, TMenuDraw::TextColor));
        QVERIFY(TextIn(image, disabledHint, TMenuDraw::DisabledTextColor, TMenuDraw::TextColor));
        // Without images the caption starts 4 pixels in.
        const int left = Find(image, TMenuDraw::TextColor, enabledCaption).left();
        // The slack of 2 pixels is for blank space before the first letter's ink.
        QVERIFY(left >= 4 && left <= 6);
    }

    void gutter_and_picture()
    {
        TMenuFixture f(true);
        const QImage image = f.Menu.RenderItems(-1);
        const TRect r = f.ItemRect(3);
        // Column 1 lies in the gutter, column 26 is the line that closes it and 27 starts the text
        // area. The caption keeps its 4 pixels of space after the gutter, 26 + 4 = 30.
        QCOMPARE(At(image, 1, r.Top + 1), TMenuDraw::GutterColor);
        QCOMPARE(At(image, 26, r.Top + 1), TMenuDraw::LineColor);
        QCOMPARE(At(image, 27, r.Top + 1), TMenuDraw::ItemBackground);
        QVERIFY(Find(image, TMenuDraw::TextColor, r).left() >= 30);
        // ImageIndex -1 draws no picture; index 0 draws it at (4, top + 2).
        QVERIFY(Find(image, clRed, r).isEmpty());
        f.Menu.Items(3)->ImageIndex = 0;
        // Reuses the rectangle taken before the index was set, so showing the picture must not
        // move the item. Columns 4 to 19 stay clear of the line at 26.
        QCOMPARE(Find(f.Menu.RenderItems(-1), clRed, r), QRect(4, r.Top + 2, 16, 16));
    }

    void separator_data()
    {
        QTest::addColumn<bool>("images");
        QTest::addColumn<QString>("heading");
        QTest::newRow("two-tone line") << false << QString();
        QTest::newRow("gutter over the lines") << true << QString();
        QTest::newRow("heading") << false << QStringLiteral("Queue");
        QTest::newRow("heading with images") << true << QStringLiteral("Queue");
    }

    void separator()
    {
        QFETCH(bool, images);
        QFETCH(QString, heading);
        TMenuFixture f(images);
        // The Hint of a separator is drawn as its heading; an empty one leaves just the line.
        f.Menu.Items(2)->Hint = heading;
        const QImage image = f.Menu.RenderItems(2); // a separator never looks highlighted
        const TRect r = f.ItemRect(2);
        const int x = r.Right - 2;
        QCOMPARE(At(image, x, r.Bottom - 2), TMenuDraw::LineColor);
        QCOMPARE(At(image, x, r.Bottom - 1), TMenuDraw::SeparatorLight);
        QCOMPARE(At(image, x, r.Top), TMenuDraw::SeparatorBackground);
        const QRect text = Find(image, TMenuDraw::TextColor, r);
        if (heading.isEmpty()) {
            QVERIFY(text.isEmpty());
            QCOMPARE(At(image, 3, r.Bottom - 2), images ? TMenuDraw::GutterColor : TMenuDraw::LineColor);
            QCOMPARE(At(image, 26, r.Top), images ? TMenuDraw::LineColor : TMenuDraw::SeparatorBackground);
        } else {
            QVERIFY(!text.isEmpty());
            // With images the heading starts at 10, not at 30 like the captions of ordinary items,
            // because a separator with a heading has no gutter.
            QVERIFY(text.left() >= (images ? 10 : 4));
            QVERIFY(text.left() <= (images ? 12 : 6));
            // Vertically centred.
            QVERIFY(std::abs((text.top() - r.Top) - (r.Bottom - 1 - text.bottom())) <= 4);
            QCOMPARE(At(image, 3, r.Bottom - 2), TMenuDraw::LineColor); // no gutter
        }
    }

    void gradient_bands()
    {
        // One band per row: the last row is the end colour exactly.
        QImage image(4, 256, QImage::Format_RGB32);
        TCanvas canvas(&image);
        GradientFillRect(canvas, Rect(0, 0, 4, 256), RGB(0, 0, 0), RGB(255, 100, 10));
        QCOMPARE(At(image, 0, 0), RGB(1, 0, 0));
        QCOMPARE(At(image, 3, 255), RGB(255, 100, 10));
        // The expected colours fit (band + 1) / 256 of the way from start to end, rounded: 255 *
        // 129 / 256 = 128.496 gives 128 and 100 * 129 / 256 = 50.4 gives 50. By the same rule row
        // 0 is already one step from black.
        QCOMPARE(At(image, 0, 128), RGB(128, 50, 5));
        // Two rows: a band edge exactly at a half rounds to the even side, so
        // row 0 ends with band 64 and row 1 with band 191; later bands round
        // to no height.
        QImage two(1, 3, QImage::Format_RGB32);
        two.fill(Qt::white);
        TCanvas small(&two);
        GradientFillRect(small, Rect(0, 0, 1, 2), RGB(0, 0, 0), RGB(255, 0, 0));
        // Band 64 runs from 64 / 128 = 0.5, rounded to 0, to 65 / 128 = 0.508, rounded to 1, so it
        // fills row 0. Its red is 255 * 65 / 256 = 64.7, so 65. Band 191 ends at 1.5, rounded to
        // 2, and has 255 * 192 / 256 = 191.25.
        QCOMPARE(At(two, 0, 0), RGB(65, 0, 0));
        QCOMPARE(At(two, 0, 1), RGB(191, 0, 0));
        // Row 2 is outside the filled rectangle and keeps its white.
        QCOMPARE(At(two, 0, 2), clWhite);
        // Clipping applies.
        small.ExcludeClipRect(Rect(0, 0, 1, 1));
        // Both ends are the same blue, so whichever band lands on a row paints it blue, and only
        // the excluded row can keep its old 65.
        GradientFillRect(small, Rect(0, 0, 1, 2), RGB(0, 0, 255), RGB(0, 0, 255));
        QCOMPARE(At(two, 0, 0), RGB(65, 0, 0));
        QCOMPARE(At(two, 0, 1), RGB(0, 0, 255));
    }
};

QTEST_MAIN(TestMenuDraw)
#include "tst_menuDraw.moc"
