// The main window without a mouse: key events go to the real window, as the
// window system delivers them.
#include "app/mainForm.h"
#include "app/uihook.h"
#include "controls/MyButtonEx.h"
#include "controls/imagebutton.h"
#include "controls/look.h"
#include "controls/menuDraw.h"
#include "engine/command.h"
#include "list/treeManager.h"
#include "platform/VirtualTrees.h"
#include "platform/dialogs.h"
#include "platform/label.h"
#include "platform/menus.h"
#include "platform/messagebox.h"
#include "support/fixtures.h"
#include "support/pixels.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <map>
#include <memory>

namespace {

// WCAG relative luminance and contrast of two colours.
double Luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QRgb Rgb(TColor color)
{
    const TColor c = ColorToRGB(color);
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Whether the focus frame's dots lie on the button's face: the frame inverts
// every other pixel of its top edge, four pixels in.
bool ShowsFocusMark(TMyButtonEx* button)
{
    const QImage face = button->grab().toImage();
    return face.pixel(4, 4) != face.pixel(5, 4) && face.pixel(6, 4) != face.pixel(7, 4);
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

    TProgramFolder FFolder;
    std::unique_ptr<TmainDlg> FForm;
    std::map<QString, int> FClicks;

    TVirtualStringTree* Tree() const { return FForm->VirtualStringTree1; }

    void AddItems(const QStringList& names)
    {
        for (const QString& name : names) {
            // The property dialog reads the file's size.
            QVERIFY(FFolder.Write(name, "12345"));
            TItemData item;
            item.FileName = FFolder.FilePath(name);
            MakeItemNode(Tree(), item);
        }
    }

    void ShowActive()
    {
        FForm->show();
        QApplication::setActiveWindow(FForm.get());
        QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
    }

    // Every button counts its clicks instead of running its command.
    void CountClicks()
    {
        const std::pair<const char*, TImageButton*> tools[]
            = {{"Add", FForm->btnAdd}, {"Convert", FForm->btnConvert}, {"Stop", FForm->btnStop}, {"Support", FForm->btnSupport}};
        for (auto [name, button] : tools)
            button->OnClick = [this, name = QString::fromLatin1(name)](TObject*) { ++FClicks[name]; };
        FForm->btnImport->OnClick = [this](TObject*) { ++FClicks[QStringLiteral("Import")]; };
        FForm->btnExport->OnClick = [this](TObject*) { ++FClicks[QStringLiteral("Export")]; };
    }

    int Clicks() const
    {
        int total = 0;
        for (const auto& [name, count] : FClicks)
            total += count;
        return total;
    }

    // Tabs through the window until the widget has the focus; false when a
    // round of the focus chain never reaches it.
    bool TabTo(QWidget* widget, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        for (int i = 0; i < 20 && !widget->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : FForm.get(), Qt::Key_Tab, modifiers);
        return widget->hasFocus();
    }

    // The offscreen platform hands no activation back to the window after a
    // modal form or a popup has closed, as a desktop does.
    void Refocus(QWidget* widget)
    {
        QApplication::setActiveWindow(FForm.get());
        widget->setFocus(Qt::ActiveWindowFocusReason);
        QVERIFY(widget->hasFocus());
    }

    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : FForm.get();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FFolder.WriteEncoder("#!/bin/sh\ncase \"${2##*/}\" in *slow*) exec sleep 60;; esac\nfor out; do :; done\n"
                                     "echo converted > \"$out\"\nexit 0\n"));
    }

    void init()
    {
        QVERIFY(FFolder.CopyShippedCatalogue());
        FForm = std::make_unique<TmainDlg>();
        QVERIFY(FForm->UIHook());
        FClicks.clear();
        ShowActive();
    }

    void cleanup() { FForm.reset(); }

    void mnemonicsClickEnabledToolButtons_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        const std::pair<int, const char*> keys[]
            = {{Qt::Key_A, "Add"}, {Qt::Key_C, "Convert"}, {Qt::Key_S, "Stop"}, {Qt::Key_U, "Support"}};
        for (auto [key, name] : keys) {
            QTest::addRow("Alt+%s enabled", name) << key << QString::fromLatin1(name) << true;
            QTest::addRow("Alt+%s disabled", name) << key << QString::fromLatin1(name) << false;
        }
    }

    void mnemonicsClickEnabledToolButtons()
    {
        QFETCH(int, key);
        QFETCH(QString, button);
        QFETCH(bool, enabled);
        CountClicks();
        const std::map<QString, TImageButton*> buttons
            = {{QStringLiteral("Add"), FForm->btnAdd}, {QStringLiteral("Convert"), FForm->btnConvert},
                {QStringLiteral("Stop"), FForm->btnStop}, {QStringLiteral("Support"), FForm->btnSupport}};
        buttons.at(button)->SetEnabled(enabled);
        Press(key, Qt::AltModifier);
        QCOMPARE(FClicks[button], enabled ? 1 : 0);
        QCOMPARE(Clicks(), enabled ? 1 : 0);
        // The list buttons keep their own letters.
        Press(Qt::Key_I, Qt::AltModifier);
        Press(Qt::Key_E, Qt::AltModifier);
        QCOMPARE(FClicks[QStringLiteral("Import")], 1);
        QCOMPARE(FClicks[QStringLiteral("Export")], 1);
    }

    void spaceAndEnterClickTheFocusedGradientButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
        QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }

    void spaceAndEnterClickTheFocusedGradientButton()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        CountClicks();
        QVERIFY(TabTo(FForm->btnExport));
        QTest::keyPress(FForm->btnExport, Qt::Key(key), modifiers);
        // Space shows the button held down and clicks when it comes up.
        QCOMPARE(FForm->btnExport->Pressed(), key == Qt::Key_Space);
        QCOMPARE(Clicks(), key == Qt::Key_Space ? 0 : 1);
        QTest::keyRelease(FForm->btnExport, Qt::Key(key), modifiers);
        QCOMPARE(FClicks[QStringLiteral("Export")], 1);
        QCOMPARE(Clicks(), 1);
        QVERIFY(!FForm->btnExport->Pressed());
        // A disabled button takes no keys.
        FForm->btnExport->SetEnabled(false);
        QTest::keyClick(FForm->btnExport, Qt::Key(key), modifiers);
        QCOMPARE(Clicks(), 1);
    }

    void focusMarkOnlyWhenTheFocusCameFromTheKeyboard()
    {
        CountClicks();
        TMyButtonEx* import = FForm->btnImport;
        TMyButtonEx* exportButton = FForm->btnExport;
        QVERIFY(!ShowsFocusMark(import) && !ShowsFocusMark(exportButton));

        QVERIFY(TabTo(exportButton));
        QVERIFY(ShowsFocusMark(exportButton));
        QVERIFY(!ShowsFocusMark(import));
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(import->hasFocus());
        QVERIFY(ShowsFocusMark(import));
        QVERIFY(!ShowsFocusMark(exportButton));

        // A click takes the focus without the mark, and drops the mark of a
        // button that had the focus from the keyboard.
        QTest::mouseClick(exportButton, Qt::LeftButton, {}, QPoint(60, 20));
        QCOMPARE(FClicks[QStringLiteral("Export")], 1);
        QVERIFY(exportButton->hasFocus());
        QVERIFY(!ShowsFocusMark(exportButton));
        QTest::mouseClick(import, Qt::LeftButton, {}, QPoint(60, 20));
        QVERIFY(import->hasFocus());
        QVERIFY(!ShowsFocusMark(import));

        // The button's letter focuses it as a key does.
        Press(Qt::Key_E, Qt::AltModifier);
        QCOMPARE(FClicks[QStringLiteral("Export")], 2);
        QVERIFY(exportButton->hasFocus());
        QVERIFY(ShowsFocusMark(exportButton));
    }

    // Tab goes round every control the keyboard can work, and the link
    // opens with Enter as with a click.
    void tabGoesRoundTheWindow()
    {
        int opened = 0;
        FForm->lbUpdate->OnClick = [&](TObject*) { ++opened; };
        FForm->btnImport->setFocus(Qt::TabFocusReason);
        QList<QWidget*> round;
        for (int i = 0; i < 4; ++i) {
            Press(Qt::Key_Tab);
            round << QApplication::focusWidget();
        }
        QCOMPARE(round, QList<QWidget*>({FForm->btnExport, Tree(), FForm->lbUpdate, FForm->btnImport}));
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), FForm->lbUpdate);
        Press(Qt::Key_Return);
        Press(Qt::Key_Space);
        QCOMPARE(opened, 2);
    }

    void listKeysActAsThePopupAndTheDoubleClick()
    {
        AddItems({QStringLiteral("a.avi"), QStringLiteral("b.avi"), QStringLiteral("c.avi")});
        Tree()->setFocus(Qt::TabFocusReason);
        QVERIFY(Tree()->hasFocus());

        // Enter without a focused row opens nothing; with one, its properties.
        TModalSeam forms;
        Press(Qt::Key_Return);
        QCOMPARE(forms.Shown, 0);
        Press(Qt::Key_End);
        QCOMPARE(Tree()->FocusedNode(), Tree()->GetLast());
        Press(Qt::Key_Return);
        QCOMPARE(forms.Shown, 1);
        Refocus(Tree());

        // Shift+F10 opens the popup menu for the focused row.
        TPopupMenu* menu = GMenuDraw->Menu();
        bool opened = false;
        QTimer::singleShot(0, this, [&] {
            opened = menu->PopupWindow() != nullptr;
            menu->ClosePopup();
        });
        Press(Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY(opened);
        QVERIFY(!menu->PopupWindow());
        Refocus(Tree());

        Press(Qt::Key_Home);
        Press(Qt::Key_Down);
        QCOMPARE(Tree()->GetNodeIndex(Tree()->GetFirstSelected()), 1u);
        Press(Qt::Key_Delete);
        QCOMPARE(Tree()->TotalCount(), 2u);
        QCOMPARE(FForm->lbCount->Caption(), QStringLiteral("2 files, finished 0 of 2"));
        QCOMPARE(Tree()->GetNodeData<TItemNodeData>(Tree()->GetLast())->Data.FileName, FFolder.FilePath(QStringLiteral("c.avi")));

        // Tab still leaves the list.
        Press(Qt::Key_Tab);
        QVERIFY(!Tree()->hasFocus());
    }

    void deleteKeyWaitsForTheRunToEnd()
    {
        AddItems({QStringLiteral("slow.avi"), QStringLiteral("b.avi")});
        Tree()->setFocus(Qt::TabFocusReason);
        Press(Qt::Key_Home);
        FForm->UIHook()->ConvertClick(nullptr);
        QVERIFY(!GCommand->Idle);
        Press(Qt::Key_Delete);
        QCOMPARE(Tree()->TotalCount(), 2u);
        // Nor does the popup menu open during the run.
        bool opened = false;
        QTimer::singleShot(0, this, [&] {
            TPopupMenu* menu = GMenuDraw->Menu();
            opened = menu->PopupWindow() != nullptr;
            menu->ClosePopup();
        });
        Press(Qt::Key_F10, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        QVERIFY(!opened);

        TMessageBoxSeam boxes;
        Press(Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(GCommand->Idle);
        Tree()->setFocus(Qt::TabFocusReason);
        Press(Qt::Key_Delete);
        QCOMPARE(Tree()->TotalCount(), 1u);
    }

    // The selected row's text against the row's painted background, and the
    // row against the list, with the list focused and not.
    void selectedRowIsReadableInBothFocusStates_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::newRow("focused") << true;
        QTest::newRow("not focused") << false;
    }

    void selectedRowIsReadableInBothFocusStates()
    {
        QFETCH(bool, focused);
        AddItems({QStringLiteral("a.avi"), QStringLiteral("b.avi")});
        Tree()->SetFocusedNode(Tree()->GetFirst());
        Tree()->SetSelected(Tree()->GetFirst(), true);
        if (focused)
            Tree()->setFocus(Qt::TabFocusReason);
        else
            FForm->btnImport->setFocus(Qt::TabFocusReason);
        QCOMPARE(Tree()->hasFocus(), focused);

        const QImage list = Tree()->viewport()->grab().toImage();
        const QRect row = Tree()->GetDisplayRect(Tree()->GetFirst());
        // Left of the watermark, right of the file name.
        const QRgb background = list.pixel(450, row.center().y());
        const QRgb plain = list.pixel(450, Tree()->GetDisplayRect(Tree()->GetLast()).center().y());
        QCOMPARE(plain, Rgb(ListGrey));
        const TColor textColor = focused ? Tree()->SelectionTextColor : Tree()->UnfocusedSelectionTextColor;
        // The text is drawn in that colour.
        QVERIFY(!Find(list, textColor, QRect(0, row.top(), 400, row.height())).isEmpty());
        const double text = Contrast(Rgb(textColor), background);
        const double set = Contrast(background, plain);
        qInfo("%s: text %.2f:1, row against list %.2f:1", focused ? "focused" : "not focused", text, set);
        QVERIFY2(text >= 4.5, qPrintable(QString::number(text)));
        QVERIFY2(set >= 1.3, qPrintable(QString::number(set)));
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
