/*
 * Checks the main window as it stands once built and shown: where its controls lie, their texts
 * and fonts, the list's settings, what a screen reader is told and which colours are painted. One
 * window, made in initTestCase, serves the test functions, so they count on an empty list, and a
 * function that changes a control must put it back. The geometry tests carry control names as
 * strings in their data rows and turn them into widgets through Control. main builds the
 * application object and hands the test to Qt Test.
 */
#include "app/mainForm.h"
#include "app/uihook.h"
#include "controls/FSProgressBar.h"
#include "controls/LinePanelUnit.h"
#include "controls/MyButtonEx.h"
#include "controls/imagebutton.h"
#include "platform/VirtualTrees.h"
#include "platform/application.h"
#include "platform/extctrls.h"
#include "platform/hints.h"
#include "platform/label.h"
#include "support/fixtures.h"

#include "support/pixels.h"
#include <QScrollBar>

#include <QAccessible>
#include <QtTest>

#include <functional>

#include <memory>

namespace {
// Expected colours, compared exactly with painted pixels or colour properties: a difference of one
// in a single channel fails.
constexpr TColor WindowBlue = RGB(129, 164, 209);
constexpr TColor CaptionBlue = RGB(21, 66, 139);
constexpr TColor PanelBlue = RGB(191, 219, 255);
constexpr TColor ListGrey = RGB(233, 234, 238);
} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

    TProgramFolder FFolder;
    // Declared after FFolder and so destroyed before it: the folder with the catalogue outlives
    // the window.
    std::unique_ptr<TmainDlg> FForm;

    // Finds a control by the name used in the data rows. A name missing from the map throws
    // std::out_of_range instead of giving a null widget, so a new row may need a new entry here.
    QWidget* Control(const QString& name) const
    {
        const std::map<QString, QWidget*> controls{{"Image1", FForm->Image1}, {"btnAdd", FForm->btnAdd}, {"Image2", FForm->Image2},
            {"ProgressBar1", FForm->ProgressBar1}, {"Image3", FForm->Image3}, {"btnConvert", FForm->btnConvert},
            {"lbTimer", FForm->lbTimer}, {"btnStop", FForm->btnStop}, {"btnSupport", FForm->btnSupport}, {"btnImport", FForm->btnImport},
            {"btnExport", FForm->btnExport}, {"LinePanel1", FForm->LinePanel1}, {"btnOption", FForm->btnOption},
            {"btnList", FForm->btnList}, {"Shape1", FForm->Shape1}, {"lbCount", FForm->lbCount},
            {"VirtualStringTree1", FForm->VirtualStringTree1}, {"LinePanel2", FForm->LinePanel2}, {"lbAdd", FForm->lbAdd},
            {"lbConvert", FForm->lbConvert}, {"lbStop", FForm->lbStop}, {"lbSupport", FForm->lbSupport}, {"lbList", FForm->lbList},
            {"lbOption", FForm->lbOption}, {"lbUpdate", FForm->lbUpdate}};
        return controls.at(name);
    }

private Q_SLOTS:
    // The catalogue is copied before the window is built. The wait for exposure matters to the
    // later checks of isVisible and of grabbed pixels. A failure here makes Qt Test skip the test
    // functions.
    void initTestCase()
    {
        QVERIFY(FFolder.CopyShippedCatalogue());
        FForm = std::make_unique<TmainDlg>();
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    }

    // Destroys the window while the application object in main still exists, as widgets must not
    // outlive it.
    void cleanupTestCase() { FForm.reset(); }

    // Bounds are relative to the control's parent. The numbers hang together: a tool button at 16,
    // 112 wide, plus a gap of 16 puts the next at 144. The list starts at 40, just under the
    // one-pixel Shape1 at 39, and its 249 rows of pixels end at 289, the height of LinePanel1. The
    // list and LinePanel2 share one rectangle, so only one of them can be seen at a time.
    void controlsLieWhereTheWindowPutsThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("bounds");
        QTest::newRow("Image1") << "Image1" << QRect(0, 0, 400, 200);
        QTest::newRow("btnAdd") << "btnAdd" << QRect(16, 16, 112, 101);
        QTest::newRow("Image2") << "Image2" << QRect(0, 508, 861, 21);
        QTest::newRow("ProgressBar1") << "ProgressBar1" << QRect(16, 432, 828, 17);
        QTest::newRow("Image3") << "Image3" << QRect(849, 517, 11, 11);
        QTest::newRow("btnConvert") << "btnConvert" << QRect(144, 16, 112, 101);
        QTest::newRow("lbTimer") << "lbTimer" << QRect(600, 456, 244, 18);
        QTest::newRow("btnStop") << "btnStop" << QRect(272, 16, 112, 101);
        QTest::newRow("btnSupport") << "btnSupport" << QRect(400, 16, 112, 101);
        QTest::newRow("btnImport") << "btnImport" << QRect(16, 456, 121, 41);
        QTest::newRow("btnExport") << "btnExport" << QRect(144, 456, 121, 41);
        QTest::newRow("LinePanel1") << "LinePanel1" << QRect(16, 136, 828, 289);
        QTest::newRow("btnOption") << "btnOption" << QRect(73, 14, 66, 29);
        QTest::newRow("btnList") << "btnList" << QRect(8, 14, 66, 29);
        QTest::newRow("Shape1") << "Shape1" << QRect(0, 39, 828, 1);
        QTest::newRow("lbCount") << "lbCount" << QRect(576, 8, 244, 18);
        QTest::newRow("VirtualStringTree1") << "VirtualStringTree1" << QRect(0, 40, 828, 249);
        QTest::newRow("LinePanel2") << "LinePanel2" << QRect(0, 40, 828, 249);
    }

    void controlsLieWhereTheWindowPutsThem()
    {
        QFETCH(QString, name);
        QFETCH(QRect, bounds);
        QCOMPARE(Control(name)->geometry(), bounds);
    }

    // Only the top left corner is given, since a label's size follows its text and font. The room
    // is still bounded: btnAdd ends at x 128 and y 117, so lbAdd at (60, 96) may be at most 68
    // wide and 21 high.
    void captionLabelsFitTheirTextAndLieOnTheirButtons_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("lbAdd") << "lbAdd"
                               << "btnAdd" << QPoint(60, 96);
        QTest::newRow("lbConvert") << "lbConvert"
                                   << "btnConvert" << QPoint(176, 96);
        QTest::newRow("lbStop") << "lbStop"
                                << "btnStop" << QPoint(315, 96);
        QTest::newRow("lbSupport") << "lbSupport"
                                   << "btnSupport" << QPoint(432, 96);
        QTest::newRow("lbList") << "lbList"
                                << "btnList" << QPoint(32, 21);
        QTest::newRow("lbOption") << "lbOption"
                                  << "btnOption" << QPoint(88, 21);
    }

    void captionLabelsFitTheirTextAndLieOnTheirButtons()
    {
        QFETCH(QString, label);
        QFETCH(QString, button);
        QFETCH(QPoint, topLeft);
        // The cast is unchecked, so the label column may name only TLabel controls.
        auto* l = static_cast<TLabel*>(Control(label));
        QWidget* b = Control(button);
        QCOMPARE(l->pos(), topLeft);
        QVERIFY(l->Transparent());
        // Accepts exactly two colours: a caption in CaptionBlue is compared with itself, and one
        // in another colour must be the grey. The test does not tell which label has which.
        QCOMPARE(l->Font().Color, CaptionBlue == l->Font().Color ? CaptionBlue : RGB(141, 141, 141));
        QVERIFY(b->geometry().contains(l->geometry()));
        // Later controls lie over earlier ones.
        const QObjectList siblings = b->parentWidget()->children();
        // Also proves that both have the same parent, without which the rectangles above would not
        // be comparable: a label that is no sibling gives index -1 and fails.
        QVERIFY(siblings.indexOf(l) > siblings.indexOf(b));
    }

    void textsAndFonts()
    {
        QCOMPARE(FForm->lbAdd->Caption(), QStringLiteral("&Add"));
        // The letter after the ampersand is the Alt key of the button. Support uses U because Stop
        // has S.
        QCOMPARE(FForm->lbSupport->Caption(), QStringLiteral("S&upport"));
        QCOMPARE(FForm->lbAdd->Font().Height, 13);
        QVERIFY(FForm->lbAdd->Font().Bold);
        QCOMPARE(FForm->lbList->Font().Height, 11);
        QCOMPARE(FForm->lbTimer->Caption(), QStringLiteral("timestamp: 00:00:00"));
        QVERIFY(FForm->lbTimer->Font().Italic && FForm->lbTimer->Font().Color == clWhite);
        // This wording, without a comma, holds only for the untouched list; after rows come and go
        // the label reads like "2 files, finished 0 of 2".
        QCOMPARE(FForm->lbCount->Caption(), QStringLiteral("0 files finished 0 of 0"));
        QCOMPARE(FForm->lbUpdate->Caption(), QStringLiteral("check for updates"));
        QVERIFY(FForm->lbUpdate->Font().Underline && FForm->lbUpdate->Font().Italic && FForm->lbUpdate->Font().Bold);
        QCOMPARE(FForm->btnImport->Caption(), QStringLiteral("&Import"));
        QCOMPARE(FForm->btnExport->Caption(), QStringLiteral("&Export"));
        QCOMPARE(ControlHint(FForm->btnAdd), QStringLiteral("add video files"));
        QCOMPARE(ControlHint(FForm->btnExport), QStringLiteral("save list to a disk file"));
        QCOMPARE(FForm->PopupMenu1.Count(), 4);
        QCOMPARE(FForm->pmiProperties->Caption, QStringLiteral("&Properties"));
        QCOMPARE(FForm->pmiClear->Hint, QStringLiteral("clear all items"));
        QVERIFY(FForm->N1->IsLine());
        QVERIFY(!FForm->windowIcon().isNull());
    }

    void optionTabShownItsPageHidden()
    {
        // isHidden asks about the control's own state, while isVisible also needs its parents to
        // be shown.
        QVERIFY(!FForm->btnOption->isHidden());
        QVERIFY(!FForm->lbOption->isHidden());
        QVERIFY(FForm->LinePanel2->isHidden());
        QVERIFY(FForm->VirtualStringTree1->isVisible());
    }

    void listSettings()
    {
        TVirtualStringTree* tree = FForm->VirtualStringTree1;
        QCOMPARE(tree->Header.Columns.size(), size_t(2));
        // The columns take 700 + 100 = 800 of the list's 828 pixels. The border of 5 on both sides
        // takes 10 more, which leaves 18.
        QCOMPARE(tree->Header.Columns[0].Width, 700);
        QCOMPARE(tree->Header.Columns[1].Width, 100);
        QVERIFY(!tree->Header.Visible);
        QCOMPARE(tree->DefaultNodeHeight, 25);
        QCOMPARE(tree->Color, ListGrey);
        QCOMPARE(tree->Font.Height, 16);
        QCOMPARE(tree->Font.Color, RGB(147, 121, 121));
        QCOMPARE(tree->BorderWidth(), 5);
        // Compares addresses: the list must use the window's own image list, not a copy.
        QCOMPARE(tree->Images, &FForm->listImage);
        QCOMPARE(FForm->listImage.Count(), 4);
        QCOMPARE(tree->HintMode, hmHint);
        // The vertical bar shows even though the list is empty.
        QVERIFY(tree->verticalScrollBar()->isVisible());
        QVERIFY(!tree->horizontalScrollBar()->isVisible());
    }

    // A screen reader hears each control once, by its name and role: the
    // captions over the tool buttons and tabs are the buttons' names, not
    // texts of their own.
    void screenReaderHearsEachControlOnce_data()
    {
        QTest::addColumn<QString>("name");
        // The role travels as an int and is cast back for the comparison.
        QTest::addColumn<int>("role");
        for (const char* name : {"Add", "Convert", "Stop", "Support", "Import", "Export"})
            QTest::newRow(name) << name << int(QAccessible::Button);
        QTest::newRow("List") << "List" << int(QAccessible::PageTab);
        QTest::newRow("check for updates") << "check for updates" << int(QAccessible::Link);
        QTest::newRow("queue") << "queue" << int(QAccessible::Table);
        QTest::newRow("progress") << "progress" << int(QAccessible::ProgressBar);
        // The clock is found by its text, so this row holds only while the time stands at zero.
        QTest::newRow("clock") << "timestamp: 00:00:00" << int(QAccessible::StaticText);
    }

    // Collects the role of every visible element with the given name and expects a list of exactly
    // one. A control that is missing gives an empty list, and a caption heard beside its button
    // gives two roles; both fail.
    void screenReaderHearsEachControlOnce()
    {
        QFETCH(QString, name);
        QFETCH(int, role);
        QList<QAccessible::Role> heard;
        // A std::function, because the lambda calls itself by name. A failed check inside returns
        // from the current call only; the walk goes on in the callers, but the failure is
        // recorded.
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* iface) {
            // Invisible elements are not counted, but their children are still walked.
            if (iface->text(QAccessible::Name) == name && !iface->state().invisible)
                heard << iface->role();
            for (int i = 0; i < iface->childCount(); ++i) {
                QAccessibleInterface* child = iface->child(i);
                QVERIFY(child);
                // child and indexOfChild must be inverses of each other.
                QCOMPARE(iface->indexOfChild(child), i);
                // Rows of the list are not walked: the list is empty here.
                walk(child);
            }
        };
        walk(QAccessible::queryAccessibleInterface(FForm.get()));
        QCOMPARE(heard, QList<QAccessible::Role>{QAccessible::Role(role)});
    }

    void labelsPaintTheirOwnBackgroundOrNone()
    {
        // Transparent: what lies beneath shows around the label's letters.
        const QRect add = FForm->lbAdd->geometry();
        // The label is shown again before the first check, so a failure cannot leave it hidden for
        // later tests.
        FForm->lbAdd->hide();
        const QImage beneath = FForm->grab(add).toImage();
        FForm->lbAdd->show();
        const QImage withLabel = FForm->grab(add).toImage();
        // The top right corner is taken as a spot free of letters. The next check is needed too,
        // since a label that paints nothing would pass this one.
        QCOMPARE(At(withLabel, QPoint(add.width() - 1, 0)), At(beneath, QPoint(add.width() - 1, 0)));
        QVERIFY(withLabel != beneath); // the letters themselves
        const QImage shot = FForm->grab().toImage();
        // Opaque ones show their parent's colour behind the text.
        QCOMPARE(At(shot, FForm->lbTimer->geometry().topLeft()), WindowBlue);
        // lbCount lies in LinePanel1, so its corner is mapped to the window first: (16 + 576, 136
        // + 8) gives (592, 144).
        QCOMPARE(At(shot, FForm->LinePanel1->mapTo(FForm.get(), FForm->lbCount->geometry().topLeft())), PanelBlue);
        // The empty list: its colour, and the watermark at the bottom-right.
        TVirtualStringTree* tree = FForm->VirtualStringTree1;
        const QPoint listTopLeft = tree->viewport()->mapTo(FForm.get(), QPoint(2, 2));
        QCOMPARE(At(shot, listTopLeft), ListGrey);
        // The offsets keep the watermark 256 pixels from the right and bottom edges. The list is
        // only 249 high, so the vertical offset is negative, at most 249 - 256 = -7, and the
        // watermark begins above the visible part. The plain colour is therefore read at the far
        // left.
        QCOMPARE(tree->BackgroundOffsetX, tree->viewport()->width() - 256);
        QCOMPARE(tree->BackgroundOffsetY, tree->viewport()->height() - 256);
        // The 5-pixel band around the rows is the list's colour too.
        QCOMPARE(At(shot, tree->mapTo(FForm.get(), QPoint(2, 2))), ListGrey);
    }
};

// Written out instead of QTEST_MAIN, which would create a plain Qt application object rather than
// a TApplication.
int main(int argc, char** argv)
{
    InstallHandCursor();
    TApplication app(argc, argv);
    app.SetTitle(QStringLiteral("Zavo Clipmill"));
    TestMainForm test;
    // Returns the number of failed tests, so the exit code is zero only when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainform.moc"
