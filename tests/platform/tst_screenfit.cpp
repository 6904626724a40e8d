// Windows of a fixed layout on a screen too small for them.
#include "platform/screenfit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

class TestScreenFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scrolledWindowSize_data()
    {
        QTest::addColumn<QSize>("content");
        QTest::addColumn<QSize>("room");
        QTest::addColumn<QSize>("window");
        // The main window at twice the scale on 1280 x 1024, the dialogs on 1920 x 1080.
        QTest::newRow("too wide and too tall") << QSize(861, 529) << QSize(640, 490) << QSize(640, 490);
        QTest::newRow("too tall: a bar beside") << QSize(442, 547) << QSize(960, 520) << QSize(442 + 15, 520);
        QTest::newRow("too wide: a bar below") << QSize(861, 400) << QSize(800, 600) << QSize(800, 400 + 15);
        QTest::newRow("the bar below makes it too tall") << QSize(861, 590) << QSize(800, 600) << QSize(800, 600);
    }

    void scrolledWindowSize()
    {
        QFETCH(QSize, content);
        QFETCH(QSize, room);
        QFETCH(QSize, window);
        QCOMPARE(ScrolledWindowSize(content, room, 15), window);
    }

    void windowThatFitsIsLeftAsItIs()
    {
        QWidget window;
        window.setFixedSize(300, 200);
        auto* edit = new QLineEdit(&window);
        QVERIFY(!FitWindowToScreen(&window));
        QCOMPARE(window.size(), QSize(300, 200));
        QCOMPARE(edit->parentWidget(), &window);
    }

    // Larger than the screen: the controls keep their places on a page in a
    // scroll area of the screen's size, hidden ones stay hidden, the focus
    // order stays, and a control the keyboard reaches comes into view.
    void windowLargerThanTheScreenScrolls()
    {
        const QSize free = QGuiApplication::primaryScreen()->availableGeometry().size();
        QWidget window;
        window.setFixedSize(free.width() + 300, free.height() + 200);
        auto* first = new QPushButton(QStringLiteral("first"), &window);
        first->setGeometry(10, 10, 100, 20);
        auto* hidden = new QLineEdit(&window);
        hidden->hide();
        auto* last = new QPushButton(QStringLiteral("last"), &window);
        last->setGeometry(free.width() + 150, free.height() + 150, 100, 20);
        QWidget::setTabOrder(last, first);

        QScrollArea* area = FitWindowToScreen(&window);
        QVERIFY(area);
        QVERIFY(!FitWindowToScreen(&window));
        // Room is kept for a title bar.
        QCOMPARE(window.width(), free.width());
        QVERIFY(window.height() < free.height());
        QCOMPARE(area->geometry(), window.rect());
        QWidget* page = area->widget();
        QCOMPARE(page->size(), QSize(free.width() + 300, free.height() + 200));
        QCOMPARE(first->parentWidget(), page);
        QCOMPARE(last->geometry(), QRect(free.width() + 150, free.height() + 150, 100, 20));
        QVERIFY(hidden->isHidden());

        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus(Qt::TabFocusReason);
        QCOMPARE(area->horizontalScrollBar()->value(), 0);
        QTest::keyClick(first, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(last->hasFocus());
        QVERIFY(area->viewport()->rect().contains(QRect(last->mapTo(area->viewport(), QPoint(0, 0)), last->size())));
    }
};

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
