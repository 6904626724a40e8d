/*
 * Checks what the list control shows, says and offers for its items, with TTreeManager supplying
 * the answers. The fixture builds a tree with fixed column widths, row height and colours, so the
 * tests can name exact pixels and offsets. Some tests call the tree's event handlers or the helper
 * functions directly; others paint rows into an image, send keys or ask for hints at a point. The
 * format names come from one GCommandManager, which is loaded before the first test and shared by
 * all, so initTestCase must succeed for the rest to make sense.
 */
#include "controls/menuDraw.h"
#include "core/commandManager.h"
#include "engine/_consts.h"
#include "engine/command.h"
#include "list/treeManager.h"
#include "platform/VirtualTrees.h"
#include "platform/application.h"
#include "platform/hints.h"
#include "platform/menus.h"
#include "platform/messagebox.h"
#include "support/fixtures.h"
#include "support/pixels.h"

#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {
// The colour of the progress frame and of the marker inside it, which the pixel checks look for.
constexpr TColor Frame = RGB(127, 157, 185);
constexpr TColor Background = RGB(233, 234, 238);

// A list control set up as the main window has it, with its manager.
struct TFixture
{
    // Declared before Manager and therefore destroyed after it, so the manager never outlives the
    // control it was given.
    std::unique_ptr<TVirtualStringTree> Tree = std::make_unique<TVirtualStringTree>();
    std::unique_ptr<TTreeManager> Manager;

    TFixture()
    {
        // The first column covers x 0 to 699 and the second x 700 to 799. The pixel positions in
        // the tests below build on these widths and on the row height of 25.
        Tree->Header.Columns = {{700}, {100}};
        Tree->DefaultNodeHeight = 25;
        Tree->Color = Background;
        Tree->setFrameShape(QFrame::NoFrame);
        Tree->SetBorderWidth(5);
        // A scroll bar that is there from the start keeps the client width the same, however many
        // rows a test adds.
        Tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Only the size matters here, for the offset test. The pixels are not filled in, so the
        // tests that compare colours in painted rows set an empty picture first.
        Tree->Background = QImage(256, 256, QImage::Format_RGB32);
        Manager = std::make_unique<TTreeManager>(Tree.get());
    }

    // Makes the node from an item that has only a file name, then writes the state straight into
    // the node's record. No conversion has to run for a row to look as if one did.
    PVirtualNode Add(const QString& file, int status = isWaiting, bool running = false, unsigned marquee = 0)
    {
        TItemData item;
        item.FileName = file;
        PVirtualNode node = MakeItemNode(Tree.get(), item);
        auto* data = Tree->GetNodeData<TItemNodeData>(node);
        data->Status = status;
        data->Data.Running = running;
        data->Data.MarqueePos = marquee;
        return node;
    }

    // Resizes the control so that its client area has the given size.
    void SetClientSize(int width, int height)
    {
        Tree->resize(1000, 1000);
        // What the borders and the scroll bar take from the control, measured at a size with ample
        // room for both. Adding it to the wanted client size gives the outer size: for 818 x 239
        // the control becomes that much larger in each direction.
        const QSize extra = Tree->size() - Tree->viewport()->size();
        Tree->resize(width + extra.width(), height + extra.height());
        // Delivers the events that the resizing has posted, so the new layout is in force when the
        // caller goes on.
        QCoreApplication::sendPostedEvents();
    }
};

// Paints one progress cell by itself, in the size of a second-column cell. Image and brush are
// both white, so a pixel that is not white was drawn as part of the frame or the marker.
QImage Cell(const TItemData& item)
{
    QImage image(100, 25, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    canvas.Brush.Color = clWhite;
    PaintProgressFrame(canvas, Rect(0, 0, 100, 25), item);
    return image;
}

} // namespace

class TestListView : public QObject
{
    Q_OBJECT

    TProgramFolder FFolder;

private Q_SLOTS:
    void initTestCase()
    {
        // The shipped catalogue, read from a program folder of our own.
        QVERIFY(FFolder.CopyShippedCatalogue());
        // Must follow the copying of the catalogue, as the manager takes the profiles from there.
        GCommandManager = new TCommandManager();
        // The tests use the profile indexes 0, 1 and 2, so at least three must have been loaded.
        QVERIFY(GCommandManager->Formats().size() > 2);
    }

    void cleanupTestCase()
    {
        // The pointer is cleared as well, so that nothing can reach the deleted manager through
        // it.
        delete GCommandManager;
        GCommandManager = nullptr;
    }

    void hintNamesFileProfileAndFolder()
    {
        TItemData item;
        item.FileName = QStringLiteral("/videos/a & b.avi");
        item.FormatIndex = 2;
        // The ampersand in the file name has to come through as it is, neither doubled nor
        // swallowed as a shortcut mark. An item without a folder still gets its path line, with
        // nothing after the label.
        QCOMPARE(ItemHint(item),
            QStringLiteral("[File Name]: /videos/a & b.avi\n[format]: ") + GCommandManager->Formats()[2] + QStringLiteral("\n[path]: "));
        item.SavePath = QStringLiteral("/out/");
        QVERIFY(ItemHint(item).endsWith(QStringLiteral("\n[path]: /out/")));
    }

    void hintTellsProgressOrWhyAnItemFailed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("secondsLeft");
        QTest::addColumn<QString>("line");
        // The share is cut to a whole per cent, not rounded: 0.427 gives 42, where rounding would
        // give 43.
        QTest::newRow("converting") << isConverting << 0.427 << 35.0 << "Converting: 42%, about 35 s left";
        // A negative time means no estimate, and the part about the seconds is left out with its
        // comma.
        QTest::newRow("converting, too early to tell") << isConverting << 0.42 << -1.0 << "Converting: 42%";
        // A negative fraction means that the share is unknown; the line is then empty rather than
        // showing a false 0%.
        QTest::newRow("converting without a duration") << isConverting << -1.0 << -1.0 << "";
        QTest::newRow("failed") << isFailed << -1.0 << -1.0 << "Unknown encoder 'libfoo'";
        QTest::newRow("waiting") << isWaiting << -1.0 << -1.0 << "";
        QTest::newRow("done") << isDone << -1.0 << -1.0 << "";
        QTest::newRow("stopped") << isStopped << -1.0 << -1.0 << "Stopped";
    }

    void hintTellsProgressOrWhyAnItemFailed()
    {
        QFETCH(int, status);
        QFETCH(double, fraction);
        QFETCH(double, secondsLeft);
        QFETCH(QString, line);
        TItemNodeData data;
        data.Status = status;
        // Only failed and stopped items carry a reason. The other states get an empty one, so
        // their expected line cannot come from it.
        data.Data.FailReason = status == isFailed ? QStringLiteral("Unknown encoder 'libfoo'")
            : status == isStopped                 ? QStringLiteral("Stopped")
                                                  : QString();
        QCOMPARE(ItemStateLine(data, fraction, secondsLeft), line);
    }

    void statusAsAScreenReaderReadsIt_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("text");
        QTest::newRow("waiting") << isWaiting << -1.0 << ""
                                 << "waiting";
        // Worded without the time left and with a blank before the sign, unlike the hint's line,
        // but cut in the same way: 0.427 reads as 42.
        QTest::newRow("converting") << isConverting << 0.427 << ""
                                    << "converting 42 %";
        QTest::newRow("converting, share unknown") << isConverting << -1.0 << ""
                                                   << "converting";
        QTest::newRow("done") << isDone << -1.0 << ""
                              << "done";
        QTest::newRow("failed") << isFailed << -1.0 << "Unknown encoder 'libfoo'"
                                << "failed: Unknown encoder 'libfoo'";
        // Without a reason the colon goes too, so that the text does not end in the middle of a
        // phrase.
        QTest::newRow("failed without a reason") << isFailed << -1.0 << ""
                                                 << "failed";
        // The reason is not appended here, as it would only say the same word again.
        QTest::newRow("stopped") << isStopped << -1.0 << "Stopped"
                                 << "stopped";
    }

    void statusAsAScreenReaderReadsIt()
    {
        QFETCH(int, status);
        QFETCH(double, fraction);
        QFETCH(QString, reason);
        QFETCH(QString, text);
        TItemNodeData data;
        data.Status = status;
        data.Data.FailReason = reason;
        QCOMPARE(ItemStatusText(data, fraction), text);
    }

    // The cells a screen reader reads: file, format by name, the folder the
    // output goes to (the default one for an item without its own), status.
    void rowCellsForAScreenReader()
    {
        TFixture f;
        PVirtualNode node = f.Add(QStringLiteral("/videos/a.avi"), isFailed);
        auto* data = f.Tree->GetNodeData<TItemNodeData>(node);
        data->Data.FormatIndex = 1;
        data->Data.FailReason = QStringLiteral("No such file or directory");
        // Four cells are announced although the header has only two columns: the folder and the
        // status exist for the screen reader alone.
        QCOMPARE(f.Tree->AccessibleColumnCount(), 4);
        QCOMPARE(f.Tree->AccessibleColumnName(2), QStringLiteral("output folder"));
        QCOMPARE(f.Tree->AccessibleText(node, 0), QStringLiteral("/videos/a.avi"));
        QCOMPARE(f.Tree->AccessibleText(node, 1), GCommandManager->Formats()[1]);
        // SavePath is still empty, so the cell names the convert folder below the program folder.
        QCOMPARE(f.Tree->AccessibleText(node, 2), FFolder.Path() + QStringLiteral("convert/"));
        QCOMPARE(f.Tree->AccessibleText(node, 3), QStringLiteral("failed: No such file or directory"));
        // The record is changed in place and the next question must already give the new answer,
        // so no text may be kept from the first round.
        data->Data.SavePath = QStringLiteral("/out/");
        data->Data.FormatIndex = -1;
        QCOMPARE(f.Tree->AccessibleText(node, 2), QStringLiteral("/out/"));
        // An index outside the catalogue gives an empty cell here, while ItemHint raises an error
        // for the same value.
        QCOMPARE(f.Tree->AccessibleText(node, 1), QString());
    }

    void hintOfAProfileOutsideTheCatalogueFails_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("none selected") << -1;
        // The size can be read here because Qt Test runs initTestCase before it asks for a test's
        // data rows.
        QTest::newRow("one past the end") << int(GCommandManager->Formats().size());
    }

    void hintOfAProfileOutsideTheCatalogueFails()
    {
        QFETCH(int, index);
        TItemData item;
        item.FormatIndex = index;
        try {
            ItemHint(item);
            // Reached only if ItemHint accepts the index; the error it should raise skips this
            // line.
            QFAIL("no error");
        } catch (const EListError& error) {
            QCOMPARE(error.Message(), QStringLiteral("List index out of bounds (%1)").arg(index));
        }
    }

    void rowHintsComeFromTheFirstColumnOnly()
    {
        TFixture f;
        f.Tree->HintMode = hmHint;
        SetControlShowHint(f.Tree.get(), true);
        f.Tree->show();
        f.SetClientSize(818, 239);
        PVirtualNode node = f.Add(QStringLiteral("/v/a.avi"));
        f.Tree->GetNodeData<TItemNodeData>(node)->Data.FormatIndex = 0;
        // FindHint takes points in the control's coordinates, while rows and columns are measured
        // in the client area. The border lies between the two, hence the mapping.
        const QPoint inRow = f.Tree->viewport()->mapTo(f.Tree.get(), QPoint(100, 10));
        std::optional<TFoundHint> found = FindHint(f.Tree.get(), inRow);
        QVERIFY(found);
        QVERIFY(found->Text.startsWith(QStringLiteral("[File Name]: /v/a.avi\n")));
        // The hint stays while the pointer is in the row's first cell.
        QCOMPARE(found->CursorRect.size(), QSize(700, 25));
        // x 750 falls into the second column, which has no hint of its own.
        QVERIFY(!FindHint(f.Tree.get(), f.Tree->viewport()->mapTo(f.Tree.get(), QPoint(750, 10))));
        // The only row ends at y 25, so y 60 is empty space below it.
        QVERIFY(!FindHint(f.Tree.get(), f.Tree->viewport()->mapTo(f.Tree.get(), QPoint(100, 60))));
    }

    void failingRowHintShowsOneErrorBoxAndNoHint()
    {
        TFixture f;
        f.Tree->HintMode = hmHint;
        SetControlShowHint(f.Tree.get(), true);
        f.Tree->show();
        f.SetClientSize(818, 239);
        PVirtualNode node = f.Add(QStringLiteral("/v/a.avi"));
        // No profile has this index, so building the hint raises an error.
        f.Tree->GetNodeData<TItemNodeData>(node)->Data.FormatIndex = -1;
        const QPoint local(100, 10);
        // Puts the pointer at the spot the test asks about, on a screen of known size, so the
        // result does not depend on the real mouse.
        THintScreenSeam screen(f.Tree->viewport()->mapToGlobal(local), QRect(0, 0, 1280, 1024));
        TMessageBoxSeam boxes;
        const QPoint inRow = f.Tree->viewport()->mapTo(f.Tree.get(), local);
        QVERIFY(!FindHint(f.Tree.get(), inRow));
        QVERIFY(!FindHint(f.Tree.get(), inRow)); // moving within the row asks nothing more
        // Waits with the event loop running, as the box need not have appeared by the time
        // FindHint returns.
        QTRY_COMPARE(boxes.Calls.size(), size_t(1));
        QCOMPARE(boxes.Calls[0].Text, QStringLiteral("List index out of bounds (-1)"));
        QCOMPARE(boxes.Calls[0].Flags, unsigned(MB_OK | MB_ICONERROR));
        QVERIFY(!FindHint(f.Tree.get(), inRow));
        // Stays a little longer than the pause before a hint, so that a hint timer still running
        // would have had time to cause a second box.
        QTest::qWait(THintManager::Instance()->HintPause + 100);
        QCOMPARE(boxes.Calls.size(), size_t(1));
    }

    void popupOnlyInTheFirstColumnWhileIdle_data()
    {
        QTest::addColumn<bool>("onRow");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("idle");
        QTest::addColumn<bool>("offered");
        QTest::newRow("first column, idle") << true << 0 << true << true;
        QTest::newRow("second column") << true << 1 << true << false;
        // Where there is no row, the handler gets a null node and column -1.
        QTest::newRow("below the last row") << false << -1 << true << false;
        QTest::newRow("during a run") << true << 0 << false << false;
    }

    void popupOnlyInTheFirstColumnWhileIdle()
    {
        QFETCH(bool, onRow);
        QFETCH(int, column);
        QFETCH(bool, idle);
        QFETCH(bool, offered);
        TFixture f;
        TPopupMenu menu;
        GMenuDraw = new TMenuDraw();
        GMenuDraw->AttachMenu(&menu);
        GCommand = new TCommand(f.Tree.get());
        // Set by hand, so the case during a run needs no process to be started.
        GCommand->Idle = idle;
        PVirtualNode node = f.Add(QStringLiteral("/v/a.avi"));
        TPopupMenu* asked = nullptr;
        bool askParent = true;
        // Calls the handler as the control would on a right click. The answer comes back in asked,
        // which stays null if no menu is offered, and askParent must come back unchanged.
        f.Tree->OnGetPopupMenu(f.Tree.get(), onRow ? node : nullptr, column, QPoint(), askParent, asked);
        QCOMPARE(asked, offered ? &menu : nullptr);
        QVERIFY(askParent);
        // Put back to true so that the command object is destroyed in its idle state.
        GCommand->Idle = true;
        delete GCommand;
        GCommand = nullptr;
        delete GMenuDraw;
        GMenuDraw = nullptr;
    }

    void backgroundSitsAtTheBottomRightOfTheClientArea_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QPoint>("offset");
        // The offset is the client size less the picture's 256 pixels: 818 - 256 = 562 across and
        // 239 - 256 = -17 down. The negative value cuts off the top of the picture and keeps its
        // lower edge at the bottom.
        QTest::newRow("window's list") << QSize(818, 239) << QPoint(562, -17);
        QTest::newRow("larger than the picture") << QSize(300, 300) << QPoint(44, 44);
    }

    void backgroundSitsAtTheBottomRightOfTheClientArea()
    {
        QFETCH(QSize, client);
        QFETCH(QPoint, offset);
        TFixture f;
        f.Tree->show();
        f.SetClientSize(client.width(), client.height());
        // Makes sure that SetClientSize hit the size exactly, without which the offsets below
        // would be wrong for another reason.
        QCOMPARE(f.Tree->viewport()->size(), client);
        QCOMPARE(QPoint(f.Tree->BackgroundOffsetX, f.Tree->BackgroundOffsetY), offset);
    }

    void progressFrameAndMarker_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("marquee");
        QTest::newRow("waiting: empty frame") << false << 0;
        QTest::newRow("first position") << true << 0;
        QTest::newRow("middle") << true << 37;
        // At 74 the block covers x 79 to 93 and so ends right beside the frame's right line at x
        // 94. It is the largest position at which the block stays inside.
        QTest::newRow("last position") << true << 74;
    }

    void progressFrameAndMarker()
    {
        QFETCH(bool, running);
        QFETCH(int, marquee);
        TItemData item;
        item.Running = running;
        item.MarqueePos = unsigned(marquee);
        const QImage cell = Cell(item);
        // The frame: 90 x 15 from (5, 5), one pixel wide; nothing outside it.
        for (int x = 5; x < 95; ++x) {
            // The top line is at y 5 and the bottom line at y 19, as the frame is 15 pixels high.
            QCOMPARE(At(cell, x, 5), Frame);
            QCOMPARE(At(cell, x, 19), Frame);
        }
        for (int y = 5; y < 20; ++y) {
            QCOMPARE(At(cell, 5, y), Frame);
            QCOMPARE(At(cell, 94, y), Frame);
        }
        // One pixel beyond each of the four sides, to catch a frame that is too large or drawn
        // twice as thick.
        QCOMPARE(At(cell, 4, 12), clWhite);
        QCOMPARE(At(cell, 95, 12), clWhite);
        QCOMPARE(At(cell, 50, 4), clWhite);
        QCOMPARE(At(cell, 50, 20), clWhite);
        // Inside: the 15-pixel block of full frame height, or nothing.
        for (int x = 6; x < 94; ++x) {
            // The block starts at the frame's outer left edge plus the position. At 37 it fills x
            // 42 to 56; at 0 it starts on the frame line itself, so 14 of its 15 columns show
            // inside.
            const bool block = running && x >= 5 + marquee && x < 5 + marquee + 15;
            for (int y = 6; y < 19; ++y)
                QCOMPARE(At(cell, x, y), block ? Frame : clWhite);
        }
    }

    void rowsShowTheirFileStatusAndNoTextInTheSecondColumn()
    {
        TFixture f;
        PVirtualNode node = f.Add(QStringLiteral("/videos/a b.avi"), isDone);
        // Both start with values the handler would not give by itself, so a later comparison can
        // tell an answer from no answer.
        int image = 7;
        bool ghosted = true;
        f.Tree->OnGetImageIndex(f.Tree.get(), node, ikNormal, 0, ghosted, image);
        QCOMPARE(image, isDone);
        f.Tree->OnGetImageIndex(f.Tree.get(), node, ikSelected, 0, ghosted, image);
        QCOMPARE(image, isDone);
        QVERIFY(ghosted); // untouched
        f.Tree->OnGetImageIndex(f.Tree.get(), node, ikNormal, 1, ghosted, image);
        // The second column says outright that it has no picture, whereas the unknown column 2
        // below leaves the variable as it was.
        QCOMPARE(image, -1);
        image = 7;
        f.Tree->OnGetImageIndex(f.Tree.get(), node, ikNormal, 2, ghosted, image);
        QCOMPARE(image, 7);
        // A stopped item has no picture of its own: it shows the failed one.
        f.Tree->OnGetImageIndex(f.Tree.get(), f.Add(QStringLiteral("/videos/s.avi"), isStopped), ikNormal, 0, ghosted, image);
        QCOMPARE(image, isFailed);

        QString text = QStringLiteral("given");
        f.Tree->OnGetText(f.Tree.get(), node, 0, ttNormal, text);
        QCOMPARE(text, QStringLiteral("/videos/a b.avi"));
        f.Tree->OnGetText(f.Tree.get(), node, 1, ttStatic, text);
        // The second column must clear the text and not just leave it, or the file name would be
        // printed across the progress frame.
        QCOMPARE(text, QString());
        text = QStringLiteral("given");
        // Column -1 is no column at all, and the text passed in stays as it is.
        f.Tree->OnGetText(f.Tree.get(), node, -1, ttNormal, text);
        QCOMPARE(text, QStringLiteral("given"));
    }

    void paintedRowShowsTheFrameAndSelectionKeepsIt()
    {
        TFixture f;
        f.Tree->show();
        f.SetClientSize(818, 239);
        // Without the picture the space around the frame has the plain list colour, which the
        // checks below compare with.
        f.Tree->Background = QImage();
        f.Add(QStringLiteral("/a.avi"));
        PVirtualNode second = f.Add(QStringLiteral("/b.avi"), isConverting, true, 10);
        QImage image(f.Tree->viewport()->size(), QImage::Format_RGB32);
        TCanvas canvas(&image);
        f.Tree->PaintRows(canvas, image.rect());
        // Row 0: empty frame in column 1 (x 700..800), on the list colour.
        QCOMPARE(At(image, 705, 5), Frame);
        QCOMPARE(At(image, 750, 12), Background);
        // Row 1: the marker 10 pixels into the frame.
        QCOMPARE(At(image, 705 + 10, 25 + 12), Frame);
        QCOMPARE(At(image, 705 + 9, 25 + 12), Background);
        // A selected row is tinted, the marker still shows.
        f.Tree->SetFocusedNode(second);
        f.Tree->SetSelected(second, true);
        f.Tree->PaintRows(canvas, image.rect());
        // The exact tint is left open; it only has to differ from the list colour.
        QVERIFY(At(image, 750, 25 + 12) != Background);
        // Marker and empty frame must still differ from each other under the tint, at the same
        // edge as before.
        QVERIFY(At(image, 705 + 9, 25 + 12) != At(image, 705 + 10, 25 + 12));
        // Beyond the last row only the list colour.
        QCOMPARE(At(image, 750, 100), Background);
    }

    // The selected row's text is in the highlight-text colour while the list
    // has the focus, in the list's own colour without it; other rows keep
    // the list's colour.
    void selectedRowTextFollowsTheFocus_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::newRow("focused list") << true;
        QTest::newRow("unfocused list") << false;
    }

    void selectedRowTextFollowsTheFocus()
    {
        QFETCH(bool, focused);
        // A colour unlike the list's other ones, so that finding it in a row can only mean text.
        constexpr TColor ListText = RGB(147, 121, 121);
        TFixture f;
        f.Tree->Background = QImage();
        TFont font;
        font.Name = QStringLiteral("Trebuchet MS");
        font.Height = 16;
        font.Color = ListText;
        f.Tree->Font = font;
        f.Tree->show();
        f.SetClientSize(818, 239);
        f.Add(QStringLiteral("/videos/HHHH IIII.avi"));
        PVirtualNode selected = f.Add(QStringLiteral("/videos/HHHH IIII.avi"), isConverting, true, 10);
        // The row is focused and selected in both cases; the keyboard focus of the control is the
        // one thing that differs.
        f.Tree->SetFocusedNode(selected);
        f.Tree->SetSelected(selected, true);
        if (focused) {
            f.Tree->activateWindow();
            // A widget can hold the keyboard focus only in an active window, so the activation has
            // to be complete before setFocus can count.
            QVERIFY(QTest::qWaitForWindowActive(f.Tree.get()));
            f.Tree->setFocus();
            QTRY_VERIFY(f.Tree->hasFocus());
        }
        // Confirms the starting point for both cases, above all that the list did not get the
        // focus by itself in the unfocused one.
        QCOMPARE(f.Tree->hasFocus(), focused);
        QImage image(f.Tree->viewport()->size(), QImage::Format_RGB32);
        TCanvas canvas(&image);
        f.Tree->PaintRows(canvas, image.rect());

        // The text lies right of the status picture, within column 0.
        const QRect first(40, 0, 400, 25), second(40, 25, 400, 25);
        const TColor highlightText = ColorToRGB(clHighlightText);
        QVERIFY(!Find(image, ListText, first).isEmpty());
        QVERIFY(Find(image, highlightText, first).isEmpty());
        // Each colour is present in exactly one of the two cases: with the focus the highlight
        // colour is found and the list's is not, without it the other way round.
        QCOMPARE(Find(image, highlightText, second).isEmpty(), !focused);
        QCOMPARE(Find(image, ListText, second).isEmpty(), focused);
    }

    void keysMoveFocusAndSelectionAsAListDoes()
    {
        TFixture f;
        f.Tree->show();
        // 239 divided by 25 gives 9 full rows and a part of a tenth. Page Up and Page Down move by
        // the full ones.
        f.SetClientSize(818, 239); // 9 full rows
        std::vector<PVirtualNode> nodes;
        for (int i = 0; i < 30; ++i)
            nodes.push_back(f.Add(QStringLiteral("/v%1.avi").arg(i)));
        // Sends one key and returns the index of the row that then has the focus, or -1 if none
        // has.
        auto press = [&](Qt::Key key) {
            QTest::keyClick(f.Tree.get(), key);
            return f.Tree->FocusedNode() ? int(f.Tree->GetNodeIndex(f.Tree->FocusedNode())) : -1;
        };
        // Nothing has the focus at first, so the first key down lands on row 0 and does not skip
        // to row 1.
        QCOMPARE(press(Qt::Key_Down), 0);
        QCOMPARE(press(Qt::Key_Down), 1);
        QCOMPARE(press(Qt::Key_Up), 0);
        // The focus stops at the first row and does not wrap round to the last.
        QCOMPARE(press(Qt::Key_Up), 0);
        // One page is 9 rows, so this goes from 0 to 9; further down, Page Up goes from 29 to 20
        // by the same measure.
        QCOMPARE(press(Qt::Key_PageDown), 9);
        QCOMPARE(press(Qt::Key_End), 29);
        QVERIFY(f.Tree->verticalScrollBar()->value() > 0); // brought into view
        // At the last row the key changes nothing, the counterpart of Key_Up at the top.
        QCOMPARE(press(Qt::Key_Down), 29);
        QCOMPARE(press(Qt::Key_PageUp), 20);
        QCOMPARE(press(Qt::Key_Home), 0);
        QCOMPARE(f.Tree->verticalScrollBar()->value(), 0);
        // The selection has moved along with the focus, and the rows passed on the way are no
        // longer selected.
        QCOMPARE(f.Tree->GetFirstSelected(), nodes[0]);
        QCOMPARE(f.Tree->SelectedCount(), 1u);
    }
};

// Takes the place of QTEST_MAIN because the tests need a TApplication. It is created first and
// lives until qExec returns, as widgets cannot exist without an application object.
int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    app.SetTitle(QStringLiteral("Zavo Clipmill"));
    TestListView test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_listview.moc"
