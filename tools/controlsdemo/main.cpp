// Every control of src/controls in each of its states on one window, for
// looking at them by eye (and on a screenshot).

#include "controls/FSProgressBar.h"
#include "controls/FlatEditUnit.h"
#include "controls/LinePanelUnit.h"
#include "controls/MyButtonEx.h"
#include "controls/MyListBox.h"
#include "controls/imagebutton.h"
#include "controls/look.h"
#include "platform/fonts.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

namespace {

// Gives the edits, combo boxes, panels and lists of the demo one typeface, so that they differ
// only in height, weight and colour.
TFont MakeFont(int height, bool bold, TColor color)
{
    TFont f;
    f.Name = QStringLiteral("Trebuchet MS");
    f.Height = height;
    f.Bold = bold;
    f.Color = color;
    return f;
}

// The label belongs to the parent and needs no show() of its own, because the headings are made
// before the window is shown.
void Heading(QWidget* parent, int x, int y, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: white; font: bold 12px 'Trebuchet MS';"));
    label->move(x, y);
}

// A name that is not among the resources gives a null image and no error, so a misspelt name shows
// up only as a missing picture.
QImage Art(const QString& name)
{
    return QImage(QStringLiteral(":/art/") + name);
}

// The name selects four pictures: "add" loads btn_add_normal.png, btn_add_hover.png,
// btn_add_pressed.png and btn_add_disabled.png. A new name needs all four in the resources.
TImageButton* ToolButton(QWidget* parent, int x, int y, const QString& name)
{
    auto* b = new TImageButton(parent);
    b->setGeometry(x, y, 112, 101);
    b->SetImage(Art(QStringLiteral("btn_%1_normal.png").arg(name)));
    b->SetImageOver(Art(QStringLiteral("btn_%1_hover.png").arg(name)));
    b->SetImageDown(Art(QStringLiteral("btn_%1_pressed.png").arg(name)));
    b->SetImageDisable(Art(QStringLiteral("btn_%1_disabled.png").arg(name)));
    b->SetUseDown(false);
    return b;
}

// Returns the button so that the caller can put it into a state, often in the same statement. The
// parent owns it.
TMyButtonEx* GradientButton(QWidget* parent, int x, int y, const QString& caption)
{
    auto* b = new TMyButtonEx(parent);
    b->setGeometry(x, y, 121, 41);
    b->SetCaption(caption);
    SetGradientButtonLook(b);
    return b;
}

// The position is passed on unchecked, which lets the demo ask for one beyond the end of the
// range.
TFSProgressBar* Bar(QWidget* parent, int x, int y, int w, int h, int position)
{
    auto* bar = new TFSProgressBar(parent);
    bar->setGeometry(x, y, w, h);
    bar->SetPosition(position);
    return bar;
}

} // namespace

// Builds the window row by row at fixed coordinates, without layouts, so moving or enlarging a
// control means checking its neighbours by hand. States that would need a mouse are set by calling
// the handlers of the control directly. Focus and the open list have to wait for the window to be
// shown, so timers set them at the end.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Comes after the QApplication, which Qt's font handling needs, and before the first control
    // is given a font.
    InstallFontSubstitutes();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Look-and-feel controls"));
    window.resize(1260, 1000);
    // palette() hands out a constant reference and this is a copy, so the new colour counts only
    // after setPalette() below.
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, ToQColor(WindowBlue));
    window.setPalette(palette);
    window.setAutoFillBackground(true);

    // Image buttons: normal, hover, pressed, disabled; then the tab button.
    Heading(&window, 16, 4, QStringLiteral("TImageButton: normal, hover, pressed, disabled, no picture; tab normal / hover / pressed"));
    TImageButton* normal = ToolButton(&window, 16, 22, QStringLiteral("add"));
    TImageButton* hover = ToolButton(&window, 136, 22, QStringLiteral("convert"));
    // Calls the handler without a mouse, so the hover picture is there to see, and to capture,
    // with the pointer elsewhere.
    hover->MouseEnter();
    TImageButton* pressed = ToolButton(&window, 256, 22, QStringLiteral("stop"));
    // No MouseUp follows, which leaves the button held down.
    pressed->MouseDown(mbLeft, {}, 0, 0);
    TImageButton* disabled = ToolButton(&window, 376, 22, QStringLiteral("support"));
    disabled->SetEnabled(false);
    // Gets no picture at all, to show what the control paints without one.
    auto* empty = new TImageButton(&window);
    empty->setGeometry(496, 22, 112, 101);
    const char* tabLooks[] = {"normal", "hover", "pressed"};
    // Each tab shows one of the three pictures as its normal image instead of entering that state.
    // They stand at x = 620, 696 and 772, and a width of 66 leaves 10 pixels between them.
    for (int i = 0; i < 3; ++i) {
        auto* tab = new TImageButton(&window);
        tab->setGeometry(620 + i * 76, 50, 66, 29);
        tab->SetImage(Art(QStringLiteral("tab_%1.png").arg(QLatin1String(tabLooks[i]))));
        tab->SetUseDown(false);
    }
    Q_UNUSED(normal);

    // Gradient buttons.
    Heading(&window, 16, 130,
        QStringLiteral("TMyButtonEx: normal, pressed, disabled, glyph, glyph pressed, glyph disabled, focus rectangle, flat default"));
    GradientButton(&window, 16, 150, QStringLiteral("&Import"));
    GradientButton(&window, 146, 150, QStringLiteral("&Export"))->Click();
    GradientButton(&window, 276, 150, QStringLiteral("&Cancel"))->SetEnabled(false);
    const QImage folder = Art(QStringLiteral("folder_16.png"));
    GradientButton(&window, 406, 150, QStringLiteral("&Open"))->SetGlyph(folder);
    TMyButtonEx* glyphPressed = GradientButton(&window, 536, 150, QStringLiteral("&Open"));
    glyphPressed->SetGlyph(folder);
    glyphPressed->Click();
    TMyButtonEx* glyphDisabled = GradientButton(&window, 666, 150, QStringLiteral("&Open"));
    glyphDisabled->SetGlyph(folder);
    glyphDisabled->SetEnabled(false);
    TMyButtonEx* focused = GradientButton(&window, 796, 150, QStringLiteral("&OK"));
    focused->SetDrawFocus(true);
    // Made without GradientButton(), so it keeps the defaults of the class and can be compared
    // with the styled ones.
    auto* plainButton = new TMyButtonEx(&window);
    plainButton->setGeometry(926, 158, 75, 25);
    plainButton->SetCaption(QStringLiteral("Default"));

    // Progress bars.
    Heading(&window, 16, 200,
        QStringLiteral("TFSProgressBar: main window colours at 0, 35, 100 and 130 of 0..100; the twelve schemes at 60; vertical"));
    // The last value lies past the maximum of 100 on purpose, to show how the bar draws such a
    // position. The rows are 22 apart: y = 220, 242, 264 and 286.
    const int positions[] = {0, 35, 100, 130};
    for (int i = 0; i < 4; ++i) {
        TFSProgressBar* bar = Bar(&window, 16, 220 + i * 22, 600, 17, positions[i]);
        bar->SetColorBorder(FrameBlue);
        bar->SetColorScheme(csCustom);
    }
    // Walks the schemes by number and fills two columns. The layout counts on csDesert being 1:
    // scheme 1 stands at (640, 220), 2 at (910, 220), 3 at (640, 242) and 12 at (910, 330). A
    // scheme added between the two ends gets its bar without a change here.
    for (int s = csDesert; s <= csToxic; ++s) {
        TFSProgressBar* bar = Bar(&window, 640 + ((s - 1) % 2) * 270, 220 + ((s - 1) / 2) * 22, 250, 16, 60);
        bar->SetColorScheme(TColorScheme(s));
    }
    // Four upright bars in a square of two by two: the one at 70 stands at (1180, 290), the one at
    // 100 at (1210, 290).
    const int vertical[] = {0, 30, 70, 100};
    for (int i = 0; i < 4; ++i) {
        TFSProgressBar* bar = Bar(&window, 1180 + (i % 2) * 30, 220 + (i / 2) * 70, 16, 60, vertical[i]);
        bar->SetOrientation(pbVertical);
    }

    // Flat edits.
    Heading(&window, 16, 360, QStringLiteral("TMyFlatEdit: plain, hovered, focused, disabled, white frame, integer mode"));
    auto makeEdit = [&](int x, const QString& text) {
        auto* e = new TMyFlatEdit(&window);
        e->move(x, 380);
        e->resize(180, 28);
        e->SetColorFlat(0xE1EAEB);
        e->SetFont(MakeFont(16, false, ListText));
        // Sets the width again but takes the height as it is by now, so that a height changed
        // along with the font is kept.
        e->resize(180, e->height());
        e->setText(text);
        return e;
    };
    makeEdit(16, QStringLiteral("plain"));
    TMyFlatEdit* hoverEdit = makeEdit(206, QStringLiteral("hovered"));
    TMyFlatEdit* focusEdit = makeEdit(396, QStringLiteral("focused"));
    makeEdit(586, QStringLiteral("disabled"))->setEnabled(false);
    TMyFlatEdit* white = makeEdit(776, QStringLiteral("/home/user/convert/"));
    // The helper has already set a flat colour, so overrides like these must come after
    // makeEdit().
    white->SetColorBorder(clWhite);
    white->SetColorFlat(clWhite);
    white->setReadOnly(true);
    TMyFlatEdit* number = makeEdit(966, QStringLiteral("12"));
    number->SetValueType(evtInteger);
    number->SetMaxValue(20);

    // Flat combo boxes.
    Heading(&window, 16, 420, QStringLiteral("TMyFlatComboBox: list closed, focused, disabled, editable; dropped down (list open)"));
    const QStringList profiles = {QStringLiteral("AVI - XviD"), QStringLiteral("MP4 - H.264"), QStringLiteral("FLV - Flash")};
    auto makeCombo = [&](int x, int y, TComboBoxStyle style) {
        auto* c = new TMyFlatComboBox(&window);
        c->setGeometry(x, y, 230, 30);
        c->SetStyle(style);
        c->SetColorArrowBackground(clBtnFace);
        c->SetColorBorder(clWhite);
        c->SetFont(MakeFont(16, false, ListText));
        c->SetItemHeight(22);
        c->addItems(profiles);
        // Has to follow addItems(): in an empty list there is no entry 0 to select.
        c->setCurrentIndex(0);
        return c;
    };
    makeCombo(16, 440, csDropDownList);
    TMyFlatComboBox* focusCombo = makeCombo(256, 440, csDropDownList);
    makeCombo(496, 440, csDropDownList)->setEnabled(false);
    TMyFlatComboBox* editable = makeCombo(736, 440, csDropDown);
    editable->SetColorBorder(0x8396A0);
    // Stays closed unless the program was started with "--drop"; the first timer below then opens
    // it.
    TMyFlatComboBox* dropped = makeCombo(976, 440, csDropDownList);

    // Line panels.
    Heading(&window, 16, 485,
        QStringLiteral("TLinePanel: no lines, all four sides, top and bottom, disabled (engraved), left / right caption"));
    // The borders are a set: {} draws no line, and naming several sides draws them together.
    auto makePanel = [&](int x, int y, TLineBorders borders, const QString& caption) {
        auto* p = new TLinePanel(&window);
        p->setGeometry(x, y, 190, 60);
        p->SetColor(PanelBlue);
        p->SetLineColor(CaptionBlue);
        p->SetLineBorders(borders);
        p->SetFont(MakeFont(13, true, CaptionBlue));
        p->SetCaption(caption);
        return p;
    };
    makePanel(16, 505, {}, QStringLiteral("LinePanel1"));
    makePanel(216, 505, {lbTop, lbLeft, lbRight, lbBottom}, QStringLiteral("all sides"));
    makePanel(416, 505, {lbTop, lbBottom}, QStringLiteral("top and bottom"));
    makePanel(616, 505, {lbLeft}, QStringLiteral("disabled"))->SetEnabled(false);
    makePanel(816, 505, {lbBottom}, QStringLiteral("left"))->SetAlignment(taLeftJustify);
    makePanel(1016, 505, {lbRight}, QStringLiteral("right"))->SetAlignment(taRightJustify);

    // Image list boxes, as the dialogs frame them.
    Heading(&window, 16, 580, QStringLiteral("TMyListBox in a white TLinePanel: second entry selected; focused empty list; text only"));
    auto makeList = [&](int x, const QStringList& items) {
        auto* panel = new TLinePanel(&window);
        panel->setGeometry(x, 600, 400, 129);
        panel->SetColor(clWhite);
        panel->SetBorderWidth(5);
        auto* box = new TMyListBox(panel);
        // Fills the panel inside its border of 5: 400 - 2 * 5 = 390 wide and 129 - 2 * 5 = 119
        // high. A change to the panel's size or border has to be repeated here.
        box->setGeometry(5, 5, 390, 119);
        box->setFrameShape(QFrame::NoFrame);
        box->SetColor(clWhite);
        box->SetFont(MakeFont(16, false, ListText));
        // At 35 pixels a row, three rows take 105 of the 119, so the three files fit without
        // scrolling.
        box->SetItemHeight(35);
        box->SetImageList({Art(QStringLiteral("folder_plus_32.png"))});
        box->SetItems(items);
        return box;
    };
    TMyListBox* files = makeList(16,
        {QStringLiteral("/home/user/videos/holiday.avi"), QStringLiteral("/home/user/videos/birthday party.mpg"),
            QStringLiteral("/home/user/videos/clip.mov")});
    // Rows count from 0, so this is the second entry.
    files->setCurrentRow(1);
    TMyListBox* emptyList = makeList(426, {});
    TMyListBox* noPictures = makeList(836, {QStringLiteral("no image list"), QStringLiteral("text only")});
    // Takes away the image list that makeList() gave to the box.
    noPictures->SetImageList({});

    // A live row to try everything by hand.
    Heading(&window, 16, 745, QStringLiteral("Live: click, hover and type; the buttons move the bar"));
    TImageButton* live = ToolButton(&window, 16, 765, QStringLiteral("add"));
    TFSProgressBar* liveBar = Bar(&window, 140, 800, 600, 17, 0);
    liveBar->SetColorBorder(FrameBlue);
    // Steps 0, 10, 20 up to 100; the next click gives 110 % 110 = 0 and starts over. The pointer
    // may be captured by value because the window owns both the button and the bar.
    live->OnClick = [liveBar](TObject*) { liveBar->SetPosition((liveBar->Position() + 10) % 110); };
    TMyButtonEx* reset = GradientButton(&window, 760, 788, QStringLiteral("&Reset"));
    reset->OnClick = [liveBar](TObject*) { liveBar->SetPosition(0); };

    // One control has the focus at a time: "--focus edit|button|combo|list"
    // picks which (the combo box by default); "--drop" opens a list.
    const QStringList args = app.arguments();
    // Is -1 without the option. The test of at + 1 covers "--focus" as the last argument, with no
    // word after it; that and an unknown word both leave the focus on the combo box.
    const int at = static_cast<int>(args.indexOf(QStringLiteral("--focus")));
    const QString focusOn = at >= 0 && at + 1 < args.size() ? args[at + 1] : QStringLiteral("combo");
    QWidget* focusTarget = focusCombo;
    if (focusOn == QLatin1String("edit"))
        focusTarget = focusEdit;
    else if (focusOn == QLatin1String("button"))
        focusTarget = focused;
    else if (focusOn == QLatin1String("list"))
        focusTarget = emptyList;
    const bool drop = args.contains(QStringLiteral("--drop"));

    window.show();
    // Waits 300 ms because a window can be activated, and its children focused, only once it is on
    // the screen. Passing the window as context drops the call if the window is destroyed first.
    // The list opens last, since a change of focus could close it again.
    QTimer::singleShot(300, &window, [&window, focusTarget, hoverEdit, dropped, drop] {
        window.activateWindow();
        focusTarget->setFocus();
        if (drop)
            dropped->showPopup();
    });
    // Hover counts only once the window is active.
    QTimer::singleShot(1000, &window, [hoverEdit] { hoverEdit->MouseEnter(); });
    Q_UNUSED(pressed);
    return app.exec();
}
