/*
 * Drives a flat-framed line edit and combo box through setters and Qt events, then reads back
 * their state or single pixels of their painted image. Cases that depend on focus or on an open
 * list first show a window and wait until it is active or exposed, while most others work on a
 * control that is never shown. A test with a _data twin runs once for each row of that table and
 * fetches the columns by name, so names and types must agree on both sides. Expected pixel
 * positions follow from fixed control sizes, so changing a size means working them out again.
 */
#include "controls/FlatEditUnit.h"
#include "core/exceptions.h"

#include "support/pixels.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QtTest>

namespace {

// Returned by value, so a case can alter its copy, as heightFollowsFont does with the height.
TFont DialogFont()
{
    TFont f;
    f.Name = QStringLiteral("Liberation Sans");
    f.Height = 16;
    f.Color = RGB(147, 121, 121);
    return f;
}

// A shown window with two flat edits and a plain edit, for the focus cases.
struct Window
{
    // Parent of the three edits and destroyed with this struct, so the raw pointers below are
    // valid just as long as the Window is.
    QWidget widget;
    TMyFlatEdit* first;
    TMyFlatEdit* second;
    QLineEdit* plain;

    Window()
    {
        widget.resize(400, 200);
        first = new TMyFlatEdit(&widget);
        first->setGeometry(10, 10, 121, 19);
        second = new TMyFlatEdit(&widget);
        second->setGeometry(10, 50, 121, 19);
        plain = new QLineEdit(&widget);
        plain->setGeometry(10, 90, 121, 19);
        // Setting the flat colour also switches ParentColor off, so the unfocused face is this
        // fixed colour and not the window's own.
        for (TMyFlatEdit* e : {first, second}) {
            e->SetColorBorder(0x8396A0);
            e->SetColorFlat(0xE1EAEB);
            e->SetColorFocused(0xFFFFFF);
        }
        // Showing does not wait for activation, so a case that needs the keyboard focus has to
        // wait for the active window itself.
        widget.show();
    }
};

} // namespace

// Lets the enum be stored in a test table column. It has to stand at global scope, outside the
// unnamed namespace, and ahead of the tables that use it.
Q_DECLARE_METATYPE(TEditValueType)

class TestFlatEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults()
    {
        TMyFlatEdit edit;
        QCOMPARE(edit.geometry(), QRect(0, 0, 121, 19));
        QCOMPARE(edit.ValueType(), evDefault);
        QCOMPARE(edit.MinValue(), 0);
        QCOMPARE(edit.MaxValue(), 0);
        QCOMPARE(edit.ColorFocused(), TColor(0xFFFFFF));
        QCOMPARE(edit.ColorBorder(), TColor(0x8396A0));
        QCOMPARE(edit.ColorFlat(), TColor(0xE1EAEB));
        // This edit has no parent to take a colour from, so ParentColor can be on while the flat
        // colour still reads as its default.
        QVERIFY(edit.ParentColor());

        TMyFlatComboBox combo;
        QCOMPARE(combo.Style(), csDropDown);
        QCOMPARE(combo.Color(), clWindow);
        QCOMPARE(combo.ColorArrow(), TColor(0));
        QCOMPARE(combo.ColorArrowBackground(), TColor(0xC5D6D9));
        QCOMPARE(combo.ColorBorder(), TColor(0x8396A0));
        QCOMPARE(combo.ItemHeight(), 13);
    }

    // The outer ring in ColorBorder, the next two in the face colour, the
    // inside untouched.
    void rings_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<uint>("face");
        QTest::newRow("plain") << false << uint(0xE1EAEB);
        QTest::newRow("focused") << true << uint(0xFFFFFF);
    }

    void rings()
    {
        QFETCH(bool, focused);
        QFETCH(uint, face);
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.widget));
        // The focus is placed deliberately in both rows. In the plain row it goes to the ordinary
        // edit, so the flat one is certain to be without it.
        QWidget* focus = focused ? static_cast<QWidget*>(w.first) : w.plain;
        focus->setFocus();
        QTRY_VERIFY(focus->hasFocus());
        QCOMPARE(w.first->Highlighted(), focused);
        QCOMPARE(w.first->Color(), TColor(face));
        // Calls the frame painting alone, without the text and background of a full paint, so that
        // pixels the frame leaves alone can be told apart.
        const QImage image = RenderWith(w.first->size(), [&](TCanvas& c) { w.first->PaintFrame(c); });
        QCOMPARE(At(image, 0, 0), TColor(0x8396A0));
        QCOMPARE(At(image, 120, 18), TColor(0x8396A0));
        QCOMPARE(At(image, 60, 0), TColor(0x8396A0));
        QCOMPARE(At(image, 1, 1), TColor(face));
        QCOMPARE(At(image, 2, 9), TColor(face));
        // The far corner of the 121 x 19 edit is (120, 18), so two pixels inwards, at (118, 16),
        // lies the innermost ring.
        QCOMPARE(At(image, 118, 16), TColor(face));
        // Magenta is the colour of a pixel that nothing has painted. It shows that the frame is
        // three pixels deep: border at 0, face at 1 and 2, nothing at 3.
        QCOMPARE(At(image, 3, 3), RGB(255, 0, 255));
        // The real paint puts the same rings round the text.
        const QImage shown = w.first->grab().toImage();
        QCOMPARE(At(shown, 0, 0), TColor(0x8396A0));
        QCOMPARE(At(shown, 2, 2), TColor(face));
        // The edit holds no text, so its middle shows the plain face colour.
        QCOMPARE(At(shown, 60, 9), TColor(face));
    }

    void hover_data()
    {
        QTest::addColumn<int>("focusOn"); // 0 none, 1 the other flat edit, 2 a plain edit
        QTest::addColumn<bool>("highlighted");
        QTest::newRow("nothing focused") << 0 << true;
        QTest::newRow("another flat edit has the focus") << 1 << false;
        QTest::newRow("a plain edit has the focus") << 2 << true;
    }

    void hover()
    {
        QFETCH(int, focusOn);
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.widget));
        if (focusOn == 1)
            w.second->setFocus();
        else if (focusOn == 2)
            w.plain->setFocus();
        else
            w.widget.setFocus();
        // Pending events are delivered first, so that MouseEnter meets the final focus; the
        // outcome depends on which widget holds it at that moment.
        QCoreApplication::processEvents();
        // Called directly, so the result does not hang on where the real mouse pointer is. Only a
        // focused flat edit elsewhere keeps the hover look away.
        w.first->MouseEnter();
        QTEST(w.first->Highlighted(), "highlighted");
        w.first->MouseLeave();
        QVERIFY(!w.first->Highlighted());
    }

    // White border and face (the dialogs' folder field): no frame is seen
    // until the edit is focused, and then only the face colour changes.
    void whiteFrameShowsNothing()
    {
        Window w;
        w.first->SetColorBorder(clWhite);
        w.first->SetColorFlat(clWhite);
        // Choosing a flat colour detaches the edit from its parent's colour, even when nothing
        // else about it changes.
        QVERIFY(!w.first->ParentColor());
        const QImage image = RenderWith(w.first->size(), [&](TCanvas& c) { w.first->PaintFrame(c); });
        QCOMPARE(At(image, 0, 0), TColor(0xFFFFFF));
        QCOMPARE(At(image, 2, 2), TColor(0xFFFFFF));
    }

    void parentColor()
    {
        QWidget parent;
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, QColor(129, 164, 209));
        parent.setPalette(palette);
        auto* edit = new TMyFlatEdit(&parent);
        // The colour is taken over on creation, and the next palette change shows that it is
        // followed afterwards too.
        QCOMPARE(edit->ColorFlat(), RGB(129, 164, 209));
        palette.setColor(QPalette::Window, QColor(1, 2, 3));
        parent.setPalette(palette);
        QCOMPARE(edit->ColorFlat(), RGB(1, 2, 3));
        // An explicit colour ends the following, so the palette set after it must leave the edit
        // at 0xE1EAEB.
        edit->SetColorFlat(0xE1EAEB);
        QVERIFY(!edit->ParentColor());
        parent.setPalette(QPalette(QColor(9, 9, 9)));
        QCOMPARE(edit->ColorFlat(), TColor(0xE1EAEB));
    }

    void heightFollowsFont()
    {
        TMyFlatEdit edit;
        edit.SetFont(DialogFont());
        // The 6 is the three-pixel frame above and below the text: a font 15 pixels high would
        // give an edit of 21.
        QCOMPARE(edit.height(), QFontMetrics(DialogFont().ToQFont()).height() + 6);
        TFont big = DialogFont();
        big.Height = 30;
        edit.SetFont(big);
        QCOMPARE(edit.height(), QFontMetrics(big.ToQFont()).height() + 6);
    }

    // Each row starts from a text and limits, sends one key and names the text that must remain. A
    // MinValue of 0 is a real limit, whereas a MaxValue of 0 means that there is none.
    void stepping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minValue");
        QTest::addColumn<int>("maxValue");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("result");
        QTest::newRow("Up from 12") << "12" << 0 << 0 << int(Qt::Key_Up) << "13";
        QTest::newRow("Down from 13") << "13" << 0 << 0 << int(Qt::Key_Down) << "12";
        QTest::newRow("Up stops at MaxValue") << "13" << 0 << 13 << int(Qt::Key_Up) << "13";
        QTest::newRow("Down stops at MinValue") << "0" << 0 << 0 << int(Qt::Key_Down) << "0";
        QTest::newRow("MaxValue 0 never limits") << "99999" << 0 << 0 << int(Qt::Key_Up) << "100000";
        // MinValue has to lie below zero here: the empty text counts as 0 and steps to -1, which a
        // MinValue of 0 would have stopped.
        QTest::newRow("empty counts as 0") << "" << -5 << 0 << int(Qt::Key_Down) << "-1";
        QTest::newRow("Delete is swallowed") << "45" << 0 << 0 << int(Qt::Key_Delete) << "45";
        // One more than 2147483647 does not fit in an int, so the step must be dropped and not
        // wrap round to a negative number.
        QTest::newRow("the top of int stays") << "2147483647" << 0 << 0 << int(Qt::Key_Up) << "2147483647";
    }

    void stepping()
    {
        QFETCH(QString, text);
        QFETCH(int, minValue);
        QFETCH(int, maxValue);
        QFETCH(int, key);
        TMyFlatEdit edit;
        edit.SetValueType(evtInteger);
        edit.SetMinValue(minValue);
        edit.SetMaxValue(maxValue);
        edit.setText(text);
        // With the caret in front of the text, Delete would normally remove the first digit. The
        // row expecting 45 unchanged therefore shows that the key is really swallowed.
        edit.setCursorPosition(0);
        QTest::keyClick(&edit, Qt::Key(key));
        QTEST(edit.text(), "result");
    }

    void wheel_data()
    {
        QTest::addColumn<TEditValueType>("type");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("result");
        // A delta of 120 is one notch of an ordinary wheel and moves the value by one, here from 7
        // to 8.
        QTest::newRow("up") << evtInteger << 120 << "8";
        QTest::newRow("down") << evtInteger << -120 << "6";
        QTest::newRow("plain text ignores it") << evDefault << 120 << "7";
    }

    void wheel()
    {
        QFETCH(TEditValueType, type);
        QFETCH(int, delta);
        TMyFlatEdit edit;
        edit.SetValueType(type);
        edit.setText(QStringLiteral("7"));
        // The delta goes in as the angle, with an empty pixel delta, as a mouse with a notched
        // wheel reports it.
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&edit, &event);
        // Holds for the plain text row as well: the event is accepted although the text stays the
        // same, so it does not travel on to the parent.
        QVERIFY(event.isAccepted());
        QTEST(edit.text(), "result");
    }

    void typing_data()
    {
        QTest::addColumn<TEditValueType>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret"); // 0 at the end, 1 at the start, 2 all selected
        QTest::addColumn<QString>("keys"); // "\b" is backspace
        QTest::addColumn<QString>("result");
        QTest::newRow("digit appended") << evtInteger << "12" << 0 << "3"
                                        << "123";
        QTest::newRow("letter refused") << evtInteger << "12" << 0 << "a"
                                        << "12";
        // Removing everything leaves 0 and not an empty text, whether the digits were selected or,
        // as in the next row, just one was left.
        QTest::newRow("backspace on the whole text 45") << evtInteger << "45" << 2 << "\b"
                                                        << "0";
        QTest::newRow("backspace on one digit") << evtInteger << "7" << 0 << "\b"
                                                << "0";
        // A zero in front of 7 would give 07, so it is refused and the text keeps no leading zero.
        QTest::newRow("zero at the start refused") << evtInteger << "7" << 1 << "0"
                                                   << "7";
        // The caret is put at the end, yet the digit lands in front of the 0: typing 5 gives 50
        // and not 05.
        QTest::newRow("typing into 0 goes before it") << evtInteger << "0" << 0 << "5"
                                                      << "50";
        QTest::newRow("float refuses everything") << evtFloat << "1" << 0 << "2"
                                                  << "1";
        QTest::newRow("plain text takes anything") << evDefault << "ab" << 0 << "c0"
                                                   << "abc0";
    }

    void typing()
    {
        QFETCH(TEditValueType, type);
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, keys);
        TMyFlatEdit edit;
        edit.SetValueType(type);
        edit.setText(text);
        // The caret is placed after setText, because setText itself moves it to the end and drops
        // the selection.
        if (caret == 2)
            edit.selectAll();
        else if (caret == 1)
            edit.home(false);
        else
            edit.end(false);
        // Every character is sent as a key click of its own, so it passes through the edit's key
        // handling, which setText would go round.
        for (QChar c : keys) {
            if (c == QLatin1Char('\b'))
                QTest::keyClick(&edit, Qt::Key_Backspace);
            else
                QTest::keyClick(&edit, c.toLatin1());
        }
        QTEST(edit.text(), "result");
    }

    void onKeyPress()
    {
        TMyFlatEdit edit;
        QString seen;
        // The key comes by reference, so the handler can replace it before it is inserted. Here a
        // passes unchanged and x becomes y, so the handler sees ax while the text reads ay.
        edit.OnKeyPress = [&](TObject*, QChar& key) {
            seen += key;
            if (key == QLatin1Char('x'))
                key = QLatin1Char('y');
        };
        QTest::keyClicks(&edit, QStringLiteral("ax"));
        QCOMPARE(seen, QStringLiteral("ax"));
        QCOMPARE(edit.text(), QStringLiteral("ay"));
    }

    void asInteger()
    {
        TMyFlatEdit edit;
        edit.setText(QStringLiteral("12"));
        // The text is a valid number, but an edit of the default type reports 0 whatever it holds.
        QCOMPARE(edit.asInteger(), 0);
        edit.SetValueType(evtInteger);
        QCOMPARE(edit.asInteger(), 12);
        edit.setText(QString());
        QCOMPARE(edit.asInteger(), 0);
        edit.setText(QStringLiteral("1x"));
        // Typing could not produce this text in an integer edit, but setText can. Unlike an empty
        // text, which counts as 0, it makes the conversion throw.
        QVERIFY_THROWS_EXCEPTION(EConvertError, edit.asInteger());
    }

    // ------------------------------------------------------------ combo box

    // The dialogs' 425 x 30 combo box: the widened button spans x 412..424,
    // so x0 = 412 and y0 = 14.
    void arrow_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QList<QPoint>>("arrow");
        QTest::addColumn<QList<QPoint>>("white");
        QTest::addColumn<QList<QPoint>>("face");
        // A triangle pointing down, with rows five, three and one pixels wide centred on x 418.
        // The face points lie just outside its edges, so an arrow that is too large or shifted
        // fails.
        QTest::newRow("enabled") << true << QList<QPoint>{{416, 14}, {420, 14}, {417, 15}, {419, 15}, {418, 16}} << QList<QPoint>{}
                                 << QList<QPoint>{{415, 14}, {421, 14}, {416, 15}, {417, 16}, {418, 17}};
        // A white copy shifted by one pixel right and down lies beneath the grey arrow. In row 15
        // the copy covers x 417 to 421 and the grey 417 to 419, which leaves white at 420 and 421.
        QTest::newRow("disabled: embossed") << false << QList<QPoint>{{416, 14}, {420, 14}, {418, 16}}
                                            << QList<QPoint>{{420, 15}, {421, 15}, {419, 16}, {420, 16}, {419, 17}}
                                            << QList<QPoint>{{415, 14}, {416, 15}, {418, 18}};
    }

    void arrow()
    {
        QFETCH(bool, enabled);
        QFETCH(QList<QPoint>, arrow);
        QFETCH(QList<QPoint>, white);
        QFETCH(QList<QPoint>, face);
        TMyFlatComboBox combo;
        combo.resize(425, 30);
        // Arrow and face get strong, different colours, so a pixel tells without doubt which part
        // painted it.
        combo.SetColorArrow(0x0000FF);
        combo.SetColorArrowBackground(0x00FF00);
        combo.setEnabled(enabled);
        const QImage image = Render(combo);
        // A disabled arrow is grey whatever ColorArrow says, so the colour set above applies to
        // the enabled row alone.
        const TColor arrowColor = enabled ? TColor(0x0000FF) : TColor(0x808080);
        for (const QPoint& p : arrow)
            QCOMPARE(At(image, p.x(), p.y()), arrowColor);
        for (const QPoint& p : white)
            QCOMPARE(At(image, p.x(), p.y()), TColor(0xFFFFFF));
        for (const QPoint& p : face)
            QCOMPARE(At(image, p.x(), p.y()), TColor(0x00FF00));
    }

    void arrowUpWhenDropped()
    {
        QWidget window;
        window.resize(500, 300);
        auto* combo = new TMyFlatComboBox(&window);
        combo->setGeometry(10, 10, 425, 30);
        combo->SetStyle(csDropDownList);
        combo->addItems({QStringLiteral("AVI"), QStringLiteral("MP4")});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        combo->showPopup();
        QVERIFY(combo->DroppedDown());
        QVERIFY(combo->Active());
        const QImage image = Render(*combo);
        // The triangle is turned over: its tip is now at (418, 14) and its widest row, x 416 to
        // 420, at y 16.
        for (const QPoint& p : {QPoint(416, 16), QPoint(420, 16), QPoint(417, 15), QPoint(418, 14)})
            QCOMPARE(At(image, p.x(), p.y()), TColor(0));
        // This pixel tells the two directions apart: it is face while the arrow points up and
        // arrow once the list is closed again.
        QCOMPARE(At(image, 416, 14), TColor(0xC5D6D9));
        combo->hidePopup();
        QVERIFY(!combo->DroppedDown());
        QCOMPARE(At(Render(*combo), 416, 14), TColor(0));
    }

    // The list shows at most DropDownCount entries and scrolls through the
    // rest, right under the control.
    void dropDownListShowsEightEntries_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("shown");
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("eight") << 8 << 8;
        QTest::newRow("twenty") << 20 << 8;
    }

    void dropDownListShowsEightEntries()
    {
        QFETCH(int, entries);
        QFETCH(int, shown);
        QWidget window;
        window.resize(500, 300);
        auto* combo = new TMyFlatComboBox(&window);
        combo->setGeometry(10, 10, 425, 30);
        combo->SetStyle(csDropDownList);
        // A fixed entry height makes the expected list height plain arithmetic, independent of the
        // font.
        combo->SetItemHeight(22);
        for (int i = 0; i < entries; ++i)
            combo->addItem(QStringLiteral("Profile %1").arg(i));
        // Choosing the last entry forces the list of twenty to scroll when it opens; at the top it
        // would show only the first eight.
        combo->setCurrentIndex(entries - 1);
        QCOMPARE(combo->DropDownCount(), 8);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        combo->showPopup();
        // The view sits inside a separate popup window, and it is that window whose visibility and
        // position count.
        QWidget* list = combo->view()->window();
        QTRY_VERIFY(list->isVisible());
        // Three entries give 66 pixels, and both eight and twenty give 176. The scroll bar appears
        // only for twenty, since exactly eight still fit.
        QCOMPARE(combo->view()->viewport()->height(), shown * 22);
        QCOMPARE(combo->view()->verticalScrollBar()->isVisible(), entries > shown);
        // The chosen entry is in sight.
        QVERIFY(combo->view()->viewport()->rect().contains(combo->view()->visualRect(combo->view()->currentIndex())));
        QCOMPARE(list->geometry().topLeft(), combo->mapToGlobal(QPoint(0, combo->height())));
        combo->hidePopup();
    }

    void dropDownPosition_data()
    {
        QTest::addColumn<QRect>("control");
        QTest::addColumn<QSize>("list");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("at");
        const QRect screen(0, 0, 1280, 1024);
        QTest::newRow("room below") << QRect(100, 100, 425, 30) << QSize(425, 178) << screen << QPoint(100, 130);
        // The list starts at 816 + 30 = 846 and ends at 846 + 178 = 1024, exactly the screen
        // height.
        QTest::newRow("just fits below") << QRect(100, 816, 425, 30) << QSize(425, 178) << screen << QPoint(100, 846);
        // One pixel lower the list would end at 1025, so it moves above the control: 817 - 178 =
        // 639.
        QTest::newRow("screen ends below: above") << QRect(100, 817, 425, 30) << QSize(425, 178) << screen << QPoint(100, 639);
        // Below it would end at 1080 and above it would start at -950, so it is pushed up against
        // the bottom edge: 1024 - 1000 = 24. It then covers the control.
        QTest::newRow("room on neither side: inside the screen")
            << QRect(100, 50, 425, 30) << QSize(425, 1000) << screen << QPoint(100, 24);
        // The list is moved left until it fits: 1280 - 425 = 855.
        QTest::newRow("right edge") << QRect(1000, 100, 425, 30) << QSize(425, 178) << screen << QPoint(855, 130);
        QTest::newRow("left edge") << QRect(-50, 100, 425, 30) << QSize(425, 178) << screen << QPoint(0, 130);
        // Limits are taken from the given screen and not from zero: its right edge is 1280 + 1024
        // = 2304, less 425 gives 1879. Below, the list would end at 808, past 768, so it goes
        // above: 600 - 178 = 422.
        QTest::newRow("second screen") << QRect(2000, 600, 425, 30) << QSize(425, 178) << QRect(1280, 0, 1024, 768) << QPoint(1879, 422);
    }

    void dropDownPosition()
    {
        QFETCH(QRect, control);
        QFETCH(QSize, list);
        QFETCH(QRect, screen);
        QFETCH(QPoint, at);
        QCOMPARE(DropDownPosition(control, list, screen), at);
        // Guards the table as well: each expected position must keep the whole list on its screen.
        QVERIFY(screen.contains(QRect(at, list)));
    }

    // The frame covers columns 0 to 412 and the button 412 to 424, so the two share the border
    // line at 412.
    void frameAndButton()
    {
        TMyFlatComboBox combo;
        combo.resize(425, 30);
        combo.SetStyle(csDropDownList);
        combo.SetColor(0xEEEEEE);
        combo.SetColorBorder(0x0000FF);
        combo.SetColorArrowBackground(0x00FF00);
        const QImage image = Render(combo);
        // Frame: (0, 0, 413, 30) in the border colour, two rings in Color.
        QCOMPARE(At(image, 0, 0), TColor(0x0000FF));
        QCOMPARE(At(image, 0, 29), TColor(0x0000FF));
        QCOMPARE(At(image, 1, 1), TColor(0xEEEEEE));
        QCOMPARE(At(image, 2, 15), TColor(0xEEEEEE));
        // Button: outline at 412 and 424, face between.
        QCOMPARE(At(image, 412, 5), TColor(0x0000FF));
        QCOMPARE(At(image, 424, 5), TColor(0x0000FF));
        QCOMPARE(At(image, 418, 0), TColor(0x0000FF));
        QCOMPARE(At(image, 413, 5), TColor(0x00FF00));
        QCOMPARE(At(image, 423, 25), TColor(0x00FF00));
        // Without the focus the strip beside the button shows Color.
        QCOMPARE(At(image, 406, 15), TColor(0xEEEEEE));
    }

    void selectionStrip()
    {
        QWidget window;
        window.resize(500, 100);
        auto* combo = new TMyFlatComboBox(&window);
        combo->setGeometry(10, 10, 425, 30);
        combo->SetStyle(csDropDownList);
        combo->SetColor(0xEEEEEE);
        combo->addItems({QStringLiteral("AVI")});
        window.show();
        // The strip is painted only with the focus, and a widget gets that only in an active
        // window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        combo->setFocus();
        QTRY_VERIFY(combo->hasFocus());
        QVERIFY(combo->Active());
        const QImage image = Render(*combo);
        // A system colour has to be turned into its actual value before it can be compared with a
        // pixel.
        const TColor highlight = ColorToRGB(clHighlight);
        // The 5-pixel strip x 404..408 and the frame round the text.
        QCOMPARE(At(image, 404, 15), highlight);
        QCOMPARE(At(image, 408, 15), highlight);
        // The first pixel inside the three-pixel frame, with (2, 2) below still in Color. The
        // strip likewise ends at 408, and 409 is Color again.
        QCOMPARE(At(image, 3, 3), highlight);
        QCOMPARE(At(image, 2, 2), TColor(0xEEEEEE));
        QCOMPARE(At(image, 409, 15), TColor(0xEEEEEE));
    }

    void fontChangeResetsItemHeight()
    {
        TMyFlatComboBox combo;
        combo.SetItemHeight(22);
        QCOMPARE(combo.ItemHeight(), 22);
        // Setting a font puts the entry height back to its default of 13, so a height of one's own
        // has to be set after the font.
        combo.SetFont(DialogFont());
        QCOMPARE(combo.ItemHeight(), 13);
    }

    void editableComboPlacesItsEdit()
    {
        QWidget window;
        auto* combo = new TMyFlatComboBox(&window);
        combo->setGeometry(0, 0, 200, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(combo->lineEdit());
        // The edit starts inside the three-pixel frame and is 181 x 24, so its last column is 183,
        // clear of the button at the right.
        QCOMPARE(combo->lineEdit()->geometry(), QRect(3, 3, 200 - 11 - 8, 30 - 6));
    }
};

// The focus, key and popup cases all need the application object that this macro creates before it
// runs the tests.
QTEST_MAIN(TestFlatEdit)
#include "tst_flatedit.moc"
