// Every owner-drawn part of the windows painted at the device pixel ratios of
// today's screens: at 1 exactly the picture of a plain canvas, above 1 the same
// layout with finer detail rather than an enlargement.
#include "controls/FSProgressBar.h"
#include "controls/FlatEditUnit.h"
#include "controls/LinePanelUnit.h"
#include "controls/MyButtonEx.h"
#include "controls/MyFlatHintUnit.h"
#include "controls/MyListBox.h"
#include "controls/imagebutton.h"
#include "controls/look.h"
#include "controls/menuDraw.h"
#include "list/treeManager.h"
#include "platform/VirtualTrees.h"
#include "platform/extctrls.h"
#include "platform/fonts.h"
#include "platform/hints.h"
#include "platform/imagelist.h"
#include "platform/menus.h"
#include "support/pixels.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

// One part of a window: its size in logical pixels and how it paints at a
// ratio (the pictures it shows are read for that ratio).
struct TScene
{
    QSize Size;
    std::function<void(TCanvas&, qreal)> Paint;
    // Whether it shows text or pictures, where finer pixels must show.
    bool HasDetail = true;
};

QImage Art(const char* name, qreal ratio)
{
    return ReadPictureFor(QStringLiteral(":/art/") + QLatin1String(name), "png", ratio);
}

// The plain hint window, its painting open to the test.
struct TOpenHintWindow : THintWindow
{
    using THintWindow::Paint;
};

// The scenes share their controls through this holder, made once.
struct TScenes
{
    TMyButtonEx Button;
    TImageButton Tool;
    TFSProgressBar Bar;
    TMyFlatComboBox Combo;
    TLinePanel Panel;
    TMyListBox List;
    TVirtualStringTree Tree;
    std::unique_ptr<TTreeManager> Manager;
    TPopupMenu Menu;
    TOpenHintWindow Hint;

    TScenes()
    {
        Button.resize(121, 41);
        SetGradientButtonLook(&Button);
        Button.SetCaption(QStringLiteral("Import"));

        Tool.resize(112, 101);

        Bar.resize(449, 17);
        Bar.SetPosition(37);

        Combo.resize(425, 30);
        Combo.SetFont(TrebuchetFont(16, ListText));
        Combo.addItem(QStringLiteral("MP4 video (H.264/AAC)"));
        Combo.setCurrentIndex(0);

        Panel.resize(300, 60);
        Panel.SetCaption(QStringLiteral("Information"));
        Panel.SetAlignment(taCenter);
        Panel.SetLineBorders({lbTop, lbLeft, lbRight, lbBottom});

        List.resize(415, 119);
        List.SetFont(TrebuchetFont(16, ListText));
        List.SetItemHeight(35);
        List.addItem(QStringLiteral("MP4 video (H.264/AAC)"));
        List.SetImageIndex(0);

        Tree.Header.Columns = {{500}, {100}};
        Tree.DefaultNodeHeight = 25;
        Tree.Color = ListGrey;
        Tree.setFrameShape(QFrame::NoFrame);
        Manager = std::make_unique<TTreeManager>(&Tree);
        for (const char* file : {"/home/me/Videos/holiday.avi", "/home/me/Videos/talk.mkv"}) {
            TItemData item;
            item.FileName = QString::fromLatin1(file);
            MakeItemNode(&Tree, item);
        }
        Tree.resize(600, 300);
        QCoreApplication::sendPostedEvents();

        Menu.Add(QStringLiteral("&Delete"));
        Menu.Add(QStringLiteral("-"));
        Menu.Add(QStringLiteral("&Properties"));

        Hint.resize(180, 40);
        Hint.SetCaption(QStringLiteral("add files to the list"));
    }

    TScene Scene(const QString& name)
    {
        if (name == QLatin1String("gradient button"))
            return {Button.size(), [this](TCanvas& c, qreal) { Button.Paint(c); }};
        if (name == QLatin1String("image button"))
            return {Tool.size(), [this](TCanvas& c, qreal ratio) {
                        Tool.SetImage(Art("btn_add_normal.png", ratio));
                        Tool.Paint(c);
                    }};
        if (name == QLatin1String("progress bar"))
            return {Bar.size(), [this](TCanvas& c, qreal) { Bar.Paint(c); }, false};
        if (name == QLatin1String("combo box"))
            return {Combo.size(), [this](TCanvas& c, qreal) { Combo.Paint(c); }, false};
        if (name == QLatin1String("line panel"))
            return {Panel.size(), [this](TCanvas& c, qreal) { Panel.Paint(c); }};
        if (name == QLatin1String("list box"))
            return {QSize(415, 35), [this](TCanvas& c, qreal ratio) {
                        List.SetImageList({Art("folder_plus_32.png", ratio)});
                        List.PaintItem(c, 0, Rect(0, 0, 415, 35), TOwnerDrawState{});
                    }};
        if (name == QLatin1String("list rows"))
            return {Tree.viewport()->size(), [this](TCanvas& c, qreal ratio) {
                        TImageList images(16, 16);
                        for (const char* status : {"status_0.png", "status_1.png", "status_2.png", "status_3.png"})
                            images.Add(Art(status, ratio));
                        Tree.Images = &images;
                        // The watermark lies in the bottom-right corner.
                        Tree.Background = ReadPictureFor(QStringLiteral(":/art/list_background.bmp"), "bmp", ratio);
                        Tree.OnResize(&Tree);
                        Tree.PaintRows(c, Tree.viewport()->rect());
                        Tree.Images = nullptr;
                    }};
        if (name == QLatin1String("menu")) {
            const QVector<TRect> rects = Menu.ItemRects();
            return {QSize(rects.last().Right, rects.last().Bottom),
                [this](TCanvas& c, qreal ratio) { c.Draw(0, 0, Menu.RenderItems(0, ratio)); }};
        }
        return {Hint.size(), [this](TCanvas& c, qreal) { Hint.Paint(c); }};
    }

    // The one-pixel frames a scene draws, each with the logical row and
    // column across it where its sides are measured (clear of text and
    // pictures).
    struct TFrame
    {
        TRect Bounds;
        TColor Color;
        int Row;
        int Column;
    };

    QVector<TFrame> Frames(const QString& name)
    {
        if (name == QLatin1String("progress bar"))
            return {{Rect(0, 0, Bar.width(), Bar.height()), Bar.ColorBorder(), Bar.height() / 2, Bar.width() - 20}};
        if (name == QLatin1String("combo box")) {
            // The edit's frame and the button's share a side.
            const int button = Combo.width() - TMyFlatComboBox::ButtonWidth - 2;
            return {{Rect(0, 0, Combo.width(), Combo.height()), Combo.ColorBorder(), 2, 10},
                {Rect(button, 0, Combo.width(), Combo.height()), Combo.ColorBorder(), 2, Combo.width() - 3}};
        }
        if (name == QLatin1String("line panel"))
            return {{Rect(0, 0, Panel.width(), Panel.height()), Panel.LineColor(), 5, 5}};
        if (name == QLatin1String("list rows"))
            // The progress frames of both rows.
            return {{Rect(505, 5, 595, 20), RGB(127, 157, 185), 12, 520}, {Rect(505, 30, 595, 45), RGB(127, 157, 185), 37, 520}};
        return {{Rect(0, 0, Hint.width(), Hint.height()), clWindowFrame, 1, 1}};
    }
};

QImage Paint(const TScene& scene, qreal ratio)
{
    QImage image = NewPicture(scene.Size, ratio, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    TCanvas canvas(&image);
    scene.Paint(canvas, ratio);
    return image;
}

int Distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

class TestScaledPaint : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TScenes> Scenes;

private Q_SLOTS:
    void initTestCase()
    {
        InstallFontSubstitutes();
        Scenes = std::make_unique<TScenes>();
    }

    void cleanupTestCase() { Scenes.reset(); }

    void scenes_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<qreal>("ratio");
        for (const char* scene :
            {"gradient button", "image button", "progress bar", "combo box", "line panel", "list box", "list rows", "menu", "hint"})
            for (qreal ratio : {1.0, 1.25, 1.5, 2.0})
                QTest::addRow("%s at %g", scene, ratio) << QString::fromLatin1(scene) << ratio;
    }

    void scenes()
    {
        QFETCH(QString, scene);
        QFETCH(qreal, ratio);
        const TScene s = Scenes->Scene(scene);
        const QImage plain = RenderWith(s.Size, [&](TCanvas& c) { s.Paint(c, 1.0); });
        const QImage fine = Paint(s, ratio);
        if (qEnvironmentVariableIsSet("SCALEDPAINT_DUMP")) {
            plain.save(QStringLiteral("/tmp/p26/%1-1.png").arg(scene));
            fine.save(QStringLiteral("/tmp/p26/%1-%2.png").arg(scene).arg(ratio));
        }
        if (ratio == 1.0) {
            QCOMPARE(fine, plain);
            return;
        }
        QCOMPARE(fine.size(), QSize(qCeil(s.Size.width() * ratio - 1e-6), qCeil(s.Size.height() * ratio - 1e-6)));

        // The device pixels past the logical size rounded (halves up) belong
        // to the neighbour.
        const QImage shown = fine.copy(0, 0, qFloor(s.Size.width() * ratio + 0.5), qFloor(s.Size.height() * ratio + 0.5));

        // The same layout: brought back down to the logical size the fine
        // picture is close to the plain one everywhere, and it covers every
        // pixel the plain one covers (nothing cut off or left unpainted).
        const QImage down = shown.scaled(s.Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        qint64 sum = 0;
        for (int y = 0; y < s.Size.height(); ++y)
            for (int x = 0; x < s.Size.width(); ++x)
                sum += Distance(down.pixel(x, y), plain.pixel(x, y));
        const double area = s.Size.width() * s.Size.height();
        QVERIFY2(sum / area < 12, qPrintable(QStringLiteral("mean difference %1").arg(sum / area)));
        // Text and edges differ a little pixel by pixel; a part missing or
        // misplaced differs over its whole area, also in blocks of 8 x 8.
        const QSize blocks(std::max(1, s.Size.width() / 8), std::max(1, s.Size.height() / 8));
        const QImage coarse = down.scaled(blocks, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage coarsePlain = plain.scaled(blocks, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int worst = 0;
        for (int y = 0; y < blocks.height(); ++y)
            for (int x = 0; x < blocks.width(); ++x)
                worst = std::max(worst, Distance(coarse.pixel(x, y), coarsePlain.pixel(x, y)));
        QVERIFY2(worst <= 20, qPrintable(QStringLiteral("a block %1 apart").arg(worst)));
        if (Find(plain, RGB(255, 0, 255)).isNull())
            QVERIFY(Find(shown, RGB(255, 0, 255)).isNull());

        // Finer detail: pixels that neither a blocky nor a smooth enlargement
        // of the plain picture has.
        if (!s.HasDetail)
            return;
        const QImage blocky = plain.scaled(fine.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QImage smooth = plain.scaled(fine.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int detail = 0;
        for (int y = 0; y < fine.height(); ++y)
            for (int x = 0; x < fine.width(); ++x)
                detail += std::min(Distance(fine.pixel(x, y), blocky.pixel(x, y)), Distance(fine.pixel(x, y), smooth.pixel(x, y))) > 48;
        QVERIFY2(detail >= 40, qPrintable(QStringLiteral("%1 pixels of finer detail").arg(detail)));
    }

    // At a fractional ratio logical pixels cover whole device pixels of two
    // widths; a frame's sides must all be as wide, whichever they fall on.
    void frameSides_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<qreal>("ratio");
        for (const char* scene : {"progress bar", "combo box", "line panel", "list rows", "hint"})
            for (int quarters = 4; quarters <= 12; ++quarters)
                QTest::addRow("%s at %g", scene, quarters / 4.0) << QString::fromLatin1(scene) << quarters / 4.0;
    }

    void frameSides()
    {
        QFETCH(QString, scene);
        QFETCH(qreal, ratio);
        const QImage picture = Paint(Scenes->Scene(scene), ratio);
        auto device = [ratio](int logical) { return qRound(logical * ratio); };
        // The run of the frame's colour from a device pixel inwards.
        auto run = [&](QPoint from, QPoint step, TColor color) {
            int n = 0;
            for (QPoint p = from; picture.rect().contains(p) && At(picture, p) == ColorToRGB(color); p += step)
                ++n;
            return n;
        };
        QString widths;
        QSet<int> seen;
        for (const auto& frame : Scenes->Frames(scene)) {
            const TRect d
                = Rect(device(frame.Bounds.Left), device(frame.Bounds.Top), device(frame.Bounds.Right), device(frame.Bounds.Bottom));
            const int row = device(frame.Row), column = device(frame.Column);
            const int sides[] = {run(QPoint(d.Left, row), QPoint(1, 0), frame.Color), run(QPoint(column, d.Top), QPoint(0, 1), frame.Color),
                run(QPoint(d.Right - 1, row), QPoint(-1, 0), frame.Color), run(QPoint(column, d.Bottom - 1), QPoint(0, -1), frame.Color)};
            widths += QStringLiteral(" left %1 top %2 right %3 bottom %4;").arg(sides[0]).arg(sides[1]).arg(sides[2]).arg(sides[3]);
            for (int side : sides)
                seen.insert(side);
        }
        if (qEnvironmentVariableIsSet("SCALEDPAINT_FRAMES"))
            qInfo("%s at %g:%s", qPrintable(scene), ratio, qPrintable(widths));
        // Never wider than a logical pixel, nor missing.
        QVERIFY2(seen.size() == 1 && *seen.begin() >= 1 && *seen.begin() <= qCeil(ratio), qPrintable(widths));
    }
};

QTEST_MAIN(TestScaledPaint)
#include "tst_scaledpaint.moc"
