/*
 * Opens popup menus and works them by keyboard, mouse and shortcut, then checks their layout and
 * painting. TPopupMenu::Popup does not return until the menu has closed, so TMenuFixture queues
 * the steps of a case on a timer beforehand and they run inside that call. Clicks are gathered in
 * the fixture and compared after Popup has returned. The layout and drawing cases need no open
 * window: they ask the menu for its rectangles or for an image. The last case covers the image
 * list alone.
 */
#include "core/exceptions.h"
#include "platform/imagelist.h"
#include "platform/menus.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <functional>

// A menu like the list's: Delete, Clear, a separator, a disabled item,
// Properties; every click is recorded with whether the menu was still open.
class TMenuFixture
{
public:
    TMenuFixture()
    {
        // The order fixes the indexes used throughout: 0 Delete, 1 Clear, 2 the separator, 3
        // Rename, 4 Properties.
        for (const char* caption : {"&Delete", "&Clear", "-", "&Rename", "&Properties"}) {
            TMenuItem* item = Menu.Add(QString::fromLatin1(caption), QStringLiteral("hint"));
            // The separator and the disabled item get a handler too, so running either by mistake
            // would show up in Clicks.
            item->OnClick = [this](TObject* sender) {
                Clicks.append(static_cast<TMenuItem*>(sender)->Caption);
                // Once true it stays true, so a single click raised while the window still existed
                // is not hidden by later ones.
                OpenWhenClicked = OpenWhenClicked || Menu.PopupWindow() != nullptr;
            };
        }
        Menu.Items(3)->Enabled = false;
    }

    // Opens the menu and, once it shows, runs what on its window.
    void Popup(const std::function<void(TPopupMenuWindow*)>& what, QPoint at = QPoint(20, 20))
    {
        // Has to be queued before Menu.Popup, which blocks. Capturing by reference is sound for
        // the same reason: this function's arguments are still alive when the timer fires.
        QTimer::singleShot(0, [&] {
            TPopupMenuWindow* window = Menu.PopupWindow();
            QVERIFY(window);
            what(window);
            // Whatever the case left open is closed so Popup returns.
            if (Menu.PopupWindow() && Menu.PopupWindow()->isVisible())
                Menu.PopupWindow()->close();
        });
        Menu.Popup(at.x(), at.y());
    }

    TPopupMenu Menu;
    QStringList Clicks;
    bool OpenWhenClicked = false;
};

class TestMenus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyboard_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<bool>("closed");
        // d/u = down/up arrow, h/e = Home/End, r = Enter, x = Escape, a letter in
        // brackets is typed.
        QTest::newRow("down enter runs the first item") << "dr" << QStringList{"&Delete"} << true;
        // With nothing highlighted yet, Up starts from the end.
        QTest::newRow("up wraps to the last item") << "ur" << QStringList{"&Properties"} << true;
        // Down goes 0, 1, 3, as index 2 is the separator. Enter then meets the disabled Rename:
        // nothing runs and the menu stays open.
        QTest::newRow("the separator is skipped") << "dddr" << QStringList() << false;
        QTest::newRow("skipping the separator reaches the disabled item") << "ddd" << QStringList() << false;
        QTest::newRow("past the disabled item") << "ddddr" << QStringList{"&Properties"} << true;
        // The highlight goes 0, 1, 3, 4 and back to 0.
        QTest::newRow("down wraps to the first") << "dddddr" << QStringList{"&Delete"} << true;
        // Down to 0, End to 4, Up to 3, and Up once more past the separator to 1, which is Clear.
        QTest::newRow("home and end") << "deuur" << QStringList{"&Clear"} << true;
        QTest::newRow("enter with nothing highlighted") << "r" << QStringList() << false;
        QTest::newRow("escape closes without running") << "dx" << QStringList() << true;
        QTest::newRow("accelerator letter runs its item") << "[c]" << QStringList{"&Clear"} << true;
        QTest::newRow("upper-case accelerator letter") << "[P]" << QStringList{"&Properties"} << true;
        // The menu must stay open here, unlike with the letter of an enabled item.
        QTest::newRow("accelerator of a disabled item only highlights") << "[r]" << QStringList() << false;
        QTest::newRow("letter without an item") << "[z]" << QStringList() << false;
    }

    void keyboard()
    {
        QFETCH(QString, keys);
        QFETCH(QStringList, clicks);
        QFETCH(bool, closed);
        TMenuFixture f;
        bool closedByKeys = false;
        f.Popup([&](TPopupMenuWindow* window) {
            for (int i = 0; i < keys.size(); ++i) {
                // Leaves the loop as soon as a key has closed the menu, so the remaining keys are
                // not sent to a hidden window.
                if (!window->isVisible())
                    break;
                switch (keys[i].toLatin1()) {
                case 'd': QTest::keyClick(window, Qt::Key_Down); break;
                case 'u': QTest::keyClick(window, Qt::Key_Up); break;
                case 'h': QTest::keyClick(window, Qt::Key_Home); break;
                case 'e': QTest::keyClick(window, Qt::Key_End); break;
                case 'r': QTest::keyClick(window, Qt::Key_Return); break;
                case 'x': QTest::keyClick(window, Qt::Key_Escape); break;
                case '[':
                    QTest::keyClicks(window, keys.mid(i + 1, 1));
                    // For "[c]" the letter is typed and i moves on to the closing bracket, which
                    // the loop's own ++i then passes.
                    i += 2;
                    break;
                }
            }
            // Read here because the fixture closes whatever is still open right after this
            // function; later every row would look closed.
            closedByKeys = !window->isVisible();
        });
        QCOMPARE(f.Clicks, clicks);
        QCOMPARE(closedByKeys, closed);
        // An item runs only after the menu window has gone, so its handler can open a dialog
        // without the menu in the way.
        QVERIFY(!f.OpenWhenClicked);
        QVERIFY(!f.Menu.PopupWindow());
    }

    void accelerator_shared_by_two_items_cycles()
    {
        TMenuFixture f;
        // Clear now answers to D just as Delete does. With two candidates the letter only moves
        // the highlight between them, 0, 1, 0, and runs neither.
        f.Menu.Items(1)->Caption = QStringLiteral("&Done");
        f.Popup([&](TPopupMenuWindow* window) {
            QTest::keyClicks(window, QStringLiteral("d"));
            QCOMPARE(window->Selected(), 0);
            QTest::keyClicks(window, QStringLiteral("d"));
            QCOMPARE(window->Selected(), 1);
            QTest::keyClicks(window, QStringLiteral("d"));
            QCOMPARE(window->Selected(), 0);
            QVERIFY(window->isVisible());
        });
        QVERIFY(f.Clicks.isEmpty());
    }

    void mouse()
    {
        TMenuFixture f;
        f.Popup([&](TPopupMenuWindow* window) {
            const QPoint clear = window->ItemRect(1).center();
            QTest::mouseMove(window, clear);
            QCOMPARE(window->Selected(), 1);
            QTest::mouseMove(window, window->ItemRect(2).center());
            // -1 stands for no highlight: moving onto the separator also takes it away from Clear.
            QCOMPARE(window->Selected(), -1); // the separator is never highlighted
            QTest::mouseMove(window, window->ItemRect(3).center());
            QCOMPARE(window->Selected(), 3); // a disabled item is, but does not run
            // Neither this click nor the next may run an item or close the menu. Only the last
            // one, on Clear, does both.
            QTest::mouseClick(window, Qt::LeftButton, {}, window->ItemRect(3).center());
            QTest::mouseClick(window, Qt::LeftButton, {}, window->ItemRect(2).center());
            QVERIFY(window->isVisible());
            QTest::mouseClick(window, Qt::LeftButton, {}, clear);
        });
        QCOMPARE(f.Clicks, QStringList{"&Clear"});
        QVERIFY(!f.OpenWhenClicked);
    }

    // The release falls on Delete, an enabled item, so only the missing press keeps it from
    // running.
    void release_without_press_does_not_run()
    {
        TMenuFixture f;
        f.Popup([&](TPopupMenuWindow* window) {
            // The end of the right click that opened the menu.
            QTest::mouseRelease(window, Qt::RightButton, {}, window->ItemRect(0).center());
            QVERIFY(window->isVisible());
        });
        QVERIFY(f.Clicks.isEmpty());
    }

    void click_outside_closes()
    {
        TMenuFixture f;
        bool closed = false;
        f.Popup([&](TPopupMenuWindow* window) {
            // The position is relative to the menu window and lies 30 pixels beyond its lower
            // right corner. The press alone must close the menu, as no release is sent.
            QTest::mousePress(window, Qt::LeftButton, {}, QPoint(window->width() + 30, window->height() + 30));
            closed = !window->isVisible();
        });
        QVERIFY(closed);
        QVERIFY(f.Clicks.isEmpty());
    }

    void stays_on_screen()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        TMenuFixture f;
        QRect shown;
        // Two pixels from the corner there is no room to unfold down and to the right.
        f.Popup([&](TPopupMenuWindow* window) { shown = window->frameGeometry(); }, area.bottomRight() - QPoint(2, 2));
        QVERIFY2(area.contains(shown),
            qPrintable(QStringLiteral("%1,%2 %3x%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
        // The menu opens up and to the left instead and ends one pixel before the point asked for.
        // If the area ends at (799, 599), the point is (797, 597) and the menu's last pixel (796,
        // 596).
        QCOMPARE(shown.bottomRight(), area.bottomRight() - QPoint(2, 2) - QPoint(1, 1));
    }

    void popup_is_raised_first_and_an_empty_menu_stays_shut()
    {
        TPopupMenu menu;
        int popups = 0;
        menu.OnPopup = [&](TObject* sender) {
            QCOMPARE(sender, &menu);
            ++popups;
        };
        // No timer is set to close anything, so this call would hang if an empty menu opened.
        // OnPopup is raised all the same.
        menu.Popup(10, 10); // no items: returns at once
        QCOMPARE(popups, 1);
        QVERIFY(!menu.PopupWindow());
    }

    void menu_freed_while_open()
    {
        auto* menu = new TPopupMenu;
        menu->Add(QStringLiteral("&Delete"));
        // The delete runs inside the Popup call below. The destructor therefore has to end that
        // wait as well, and Popup must not use its members afterwards.
        QTimer::singleShot(0, [&] { delete menu; });
        menu->Popup(10, 10);
        // Returned without touching the freed menu.
    }

    void shortcut_runs_enabled_item()
    {
        TMenuFixture f;
        f.Menu.Items(0)->ShortCut = QKeySequence(Qt::Key_Delete);
        f.Menu.Items(3)->ShortCut = QKeySequence(Qt::Key_F2);
        // IsShortCut does more than ask: a match also runs the item, which is why Clicks holds
        // Delete at the end. F2 belongs to the disabled Rename and F3 to no item, so both give
        // false.
        QVERIFY(f.Menu.IsShortCut(QKeySequence(Qt::Key_Delete)));
        QVERIFY(!f.Menu.IsShortCut(QKeySequence(Qt::Key_F2)));
        QVERIFY(!f.Menu.IsShortCut(QKeySequence(Qt::Key_F3)));
        QCOMPARE(f.Clicks, QStringList{"&Delete"});
    }

    void items_out_of_bounds()
    {
        TMenuFixture f;
        try {
            // Five items have indexes 0 to 4, so 5 is the first one past the end.
            f.Menu.Items(5);
            QFAIL("no exception");
        } catch (const EListError& e) {
            QCOMPARE(e.Message(), QStringLiteral("List index out of bounds (5)"));
        }
        QVERIFY_THROWS_EXCEPTION(EListError, f.Menu.Delete(-1));
    }

    void ordinary_look()
    {
        TMenuFixture f;
        f.Menu.Items(4)->Visible = false;
        const QVector<TRect> rects = f.Menu.ItemRects();
        // A hidden item keeps its entry, so positions in the list still match item indexes.
        QCOMPARE(rects.size(), 5);
        QVERIFY(rects[2].Height() < rects[0].Height()); // separator is thin
        QCOMPARE(rects[4].Height(), 0); // hidden item takes no room
        for (const TRect& r : rects)
            QCOMPARE(r.Width(), rects[0].Width());
        // The argument is the index of the item to draw highlighted.
        const QImage image = f.Menu.RenderItems(1);
        // A point near the right edge, away from the caption, so that the background colour is
        // sampled and not the text.
        const QPoint inside(rects[1].Right - 3, rects[1].Top + 1);
        QCOMPARE(FromQColor(image.pixelColor(inside)), ColorToRGB(clHighlight));
        QCOMPARE(FromQColor(image.pixelColor(rects[0].Right - 3, rects[0].Top + 1)), ColorToRGB(clMenu));
    }

    void owner_draw_events()
    {
        TMenuFixture f;
        f.Menu.Images = nullptr;
        TMenuItem* item = f.Menu.Items(0);
        int drawn = 0;
        bool selectedSeen = false;
        // Width and height are passed by reference: what the handler leaves in them becomes the
        // item's size.
        item->OnMeasureItem = [&](TObject* sender, TCanvas&, int& width, int& height) {
            QCOMPARE(sender, item);
            QVERIFY(width > 0 && height > 0); // comes in with the ordinary size
            width = 300;
            height = 40;
        };
        item->OnDrawItem = [&](TObject*, TCanvas& canvas, const TRect& r, bool selected) {
            ++drawn;
            selectedSeen = selected;
            QCOMPARE(r, Rect(0, 0, 300, 40));
            canvas.Brush.Color = clRed;
            canvas.FillRect(r);
        };
        // Without OwnerDraw the events are not asked.
        QVERIFY(f.Menu.ItemRects()[0].Height() != 40);
        // From here on both events are used. The check above ran with the handlers already set and
        // still found the ordinary height.
        f.Menu.OwnerDraw = true;
        const QVector<TRect> rects = f.Menu.ItemRects();
        QCOMPARE(rects[0], Rect(0, 0, 300, 40));
        QCOMPARE(rects[1].Top, 40);
        // The widest item sets the width of all, so Clear grows to 300 as well while starting at y
        // = 40.
        QCOMPARE(rects[1].Width(), 300);
        const QImage image = f.Menu.RenderItems(0);
        // Only RenderItems draws; the ItemRects call before it measured without raising
        // OnDrawItem.
        QCOMPARE(drawn, 1);
        QVERIFY(selectedSeen);
        QCOMPARE(FromQColor(image.pixelColor(150, 20)), clRed);
        // An item without draw events keeps the ordinary look.
        QCOMPARE(FromQColor(image.pixelColor(299, 41)), ColorToRGB(clMenu));
    }

    void image_list()
    {
        TImageList images(16, 16);
        QImage red(8, 8, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QCOMPARE(images.Add(red), 0);
        // The 8 by 8 picture is brought to the list's own size when added.
        QCOMPARE(images.Image(0).size(), QSize(16, 16));
        QVERIFY(images.Image(1).isNull());
        QImage target(20, 20, QImage::Format_RGB32);
        target.fill(Qt::white);
        TCanvas canvas(&target);
        images.Draw(canvas, 2, 2, 0);
        images.Draw(canvas, 2, 2, 7); // outside the list: nothing
        // Drawn at 2 with a size of 16, the picture covers 2 to 17, so (17, 17) is its last pixel
        // and (18, 18) keeps the white ground.
        QCOMPARE(canvas.Pixel(17, 17), clRed);
        QCOMPARE(canvas.Pixel(18, 18), clWhite);
        images.Draw(canvas, 0, 0, 0, false);
        // Pixel (1, 1) lay outside the earlier drawing at (2, 2), so it shows this call alone:
        // with false the picture must not come out in its plain red.
        QVERIFY(canvas.Pixel(1, 1) != clRed);
    }
};

QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
