#include "app/mainForm.h"

#include "app/uihook.h"
#include "controls/FSProgressBar.h"
#include "controls/LinePanelUnit.h"
#include "controls/MyButtonEx.h"
#include "controls/MyFlatHintUnit.h"
#include "controls/imagebutton.h"
#include "controls/look.h"
#include "platform/VirtualTrees.h"
#include "platform/accessible.h"
#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/cursors.h"
#include "platform/extctrls.h"
#include "platform/fonts.h"
#include "platform/hints.h"
#include "platform/label.h"
#include "platform/screenfit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <array>
#include <utility>

TmainDlg* mainDlg = nullptr;

namespace {

// A picture of the window, at twice the density where the screens have
// finer pixels than the logical ones.
QImage Art(const QString& name, const char* format = "png", qreal ratio = qGuiApp->devicePixelRatio())
{
    return ReadPictureFor(QStringLiteral(":/art/") + name, format, ratio);
}

TImageButton::TPictureReader ArtReader(const QString& name)
{
    return [name] { return Art(name); };
}

void SetHint(QWidget* control, const QString& hint)
{
    SetControlHint(control, hint);
    SetControlShowHint(control, true);
}

// A tool button with its four pictures btn_<name>_*.png.
TImageButton* ToolButton(QWidget* parent, const QString& name, int left, const QString& hint)
{
    auto* button = new TImageButton(parent);
    button->setGeometry(left, 16, 112, 101);
    button->SetImage(Art(QStringLiteral("btn_%1_normal.png").arg(name)));
    // The other looks are read when shown: a window at rest holds only the
    // pictures it shows.
    button->SetImageOver(ArtReader(QStringLiteral("btn_%1_hover.png").arg(name)));
    button->SetImageDown(ArtReader(QStringLiteral("btn_%1_pressed.png").arg(name)));
    button->SetImageDisable(ArtReader(QStringLiteral("btn_%1_disabled.png").arg(name)));
    button->SetUseDown(false);
    button->SetEnabled(true);
    SetHint(button, hint);
    return button;
}

// A tab above the list; tabs have no disabled picture.
TImageButton* TabButton(QWidget* parent, int left)
{
    auto* button = new TImageButton(parent);
    button->setGeometry(left, 14, 66, 29);
    button->SetImage(Art(QStringLiteral("tab_normal.png")));
    button->SetImageOver(ArtReader(QStringLiteral("tab_hover.png")));
    button->SetImageDown(ArtReader(QStringLiteral("tab_pressed.png")));
    button->SetUseDown(false);
    button->SetEnabled(true);
    return button;
}

TLabel* Label(QWidget* parent, const QString& caption, const TFont& font, int left, int top, int width, int height)
{
    auto* label = new TLabel(parent);
    label->SetFont(font);
    label->SetTransparent(true);
    label->SetCaption(caption);
    label->SetBounds(left, top, width, height);
    return label;
}

// A caption label lying over the lower edge of its tool button.
TLabel* CaptionLabel(QWidget* parent, const QString& caption, int left, int top, int width, int height)
{
    return Label(parent, caption, TrebuchetFont(13, CaptionBlue, true), left, top, width, height);
}

// A label that paints its own background in its parent's colour, its text
// kept right in a box of fixed size.
TLabel* FixedRightLabel(
    QWidget* parent, const QString& caption, const TFont& font, TColor background, int left, int top, int width, int height)
{
    auto* label = new TLabel(parent);
    label->SetAutoSize(false);
    label->SetFont(font);
    label->SetColor(background);
    label->SetAlignment(taRightJustify);
    label->SetCaption(caption);
    label->SetBounds(left, top, width, height);
    return label;
}

TMyButtonEx* ListButton(QWidget* parent, const QString& caption, int left, const QString& hint)
{
    auto* button = new TMyButtonEx(parent);
    button->setGeometry(left, 456, 121, 41);
    button->SetCaption(caption);
    SetGradientButtonLook(button);
    SetHint(button, hint);
    return button;
}

// The program icon in every size drawn for it. Each picture is read when it
// is asked for and not kept: the window hands all sizes to the window system
// once, which keeps its own copy, so holding them here would double them
// for the life of the window.
class TProgramIconEngine : public QIconEngine
{
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override { return scaledPixmap(size, mode, state, 1.0); }

    // Above a scale of 1 the drawing for the logical size at twice the
    // density, scaled to the device pixels asked for.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal scale) override
    {
        int chosen = Sizes.back();
        for (int drawn : Sizes) {
            if (drawn >= std::max(size.width(), size.height())) {
                chosen = drawn;
                break;
            }
        }
        const qreal ratio = scale > 1.0 ? scale : 1.0;
        QPixmap picture = QPixmap::fromImage(Art(QStringLiteral("icon_%1.png").arg(chosen), "png", ratio));
        const QSize device = size * ratio;
        if (!picture.isNull() && picture.size() != device && !size.isEmpty()) {
            picture = picture.scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            picture.setDevicePixelRatio(ratio);
        }
        return picture;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int size : Sizes)
            sizes.push_back(QSize(size, size));
        return sizes;
    }

    QIconEngine* clone() const override { return new TProgramIconEngine(); }

private:
    static constexpr std::array<int, 9> Sizes = {16, 24, 32, 48, 64, 72, 96, 128, 256};
};

QIcon ProgramIcon()
{
    return QIcon(new TProgramIconEngine());
}
} // namespace

// The local paths of a drag, or none when it carries anything but local files.
QStringList DroppedPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        paths.push_back(url.toLocalFile());
    }
    return paths;
}

TmainDlg::TmainDlg()
    : QWidget(nullptr,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    // The form is known by its variable while it builds itself, so that its
    // creation handler and the controller reach it.
    mainDlg = this;
    setWindowTitle(QStringLiteral("Zavo Clipmill"));
    setFixedSize(ClientWidth, ClientHeight);
    setAcceptDrops(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(WindowBlue));
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(TrebuchetFont(12, clWindowText, false).ToQFont());
    setWindowIcon(ProgramIcon());

    // Controls without a window of their own, in creation order: a later one
    // lies over an earlier one. The windowed controls come last, above them.
    Image1 = new TImage(this);
    Image1->setGeometry(0, 0, 400, 200);
    Image1->SetAutoSize(true);
    Image1->SetPicture(Art(QStringLiteral("image1.png")));

    btnAdd = ToolButton(this, QStringLiteral("add"), 16, QStringLiteral("add video files"));
    lbAdd = CaptionLabel(this, QStringLiteral("&Add"), 60, 96, 24, 18);

    Image2 = new TImage(this);
    Image2->setGeometry(0, ClientHeight - 21, ClientWidth, 21);
    Image2->SetStretch(true);
    Image2->SetPicture(Art(QStringLiteral("image2.png")));

    ProgressBar1 = new TFSProgressBar(this);
    ProgressBar1->setGeometry(16, 432, 828, 17);
    // The desert scheme's faces within the window's own frame colour.
    ProgressBar1->SetColorScheme(csDesert);
    ProgressBar1->SetColorBorder(FrameBlue);
    ProgressBar1->SetMax(100);
    ProgressBar1->SetMin(0);
    ProgressBar1->SetPosition(0);
    ProgressBar1->SetStep(10);
    ProgressBar1->SetOrientation(pbHorizontal);
    ProgressBar1->setAccessibleName(QStringLiteral("progress"));

    lbUpdate = new TLabel(this);
    lbUpdate->SetFont([] {
        TFont font = TrebuchetFont(12, clWhite, true);
        font.Italic = true;
        font.Underline = true;
        return font;
    }());
    lbUpdate->SetColor(WindowBlue);
    lbUpdate->SetAlignment(taRightJustify);
    lbUpdate->SetCaption(QStringLiteral("check for updates"));
    lbUpdate->SetBounds(740, 8, 104, 18);
    lbUpdate->setCursor(ScreenCursor(crHandPoint));
    lbUpdate->SetTabStop(true);

    Image3 = new TImage(this);
    Image3->setGeometry(849, 517, 11, 11);
    Image3->SetAutoSize(true);
    Image3->SetPicture(Art(QStringLiteral("image3.png")));

    btnConvert = ToolButton(this, QStringLiteral("convert"), 144, QStringLiteral("start converting"));
    lbConvert = CaptionLabel(this, QStringLiteral("&Convert"), 176, 96, 48, 18);

    lbTimer = FixedRightLabel(
        this, QStringLiteral("timestamp: 00:00:00"),
        [] {
            TFont font = TrebuchetFont(12, clWhite, false);
            font.Italic = true;
            return font;
        }(),
        WindowBlue, 600, 456, 244, 18);

    btnStop = ToolButton(this, QStringLiteral("stop"), 272, QStringLiteral("stop converting"));
    lbStop = CaptionLabel(this, QStringLiteral("&Stop"), 315, 96, 27, 18);
    btnSupport = ToolButton(this, QStringLiteral("support"), 400, QStringLiteral("online support"));
    lbSupport = CaptionLabel(this, QStringLiteral("S&upport"), 432, 96, 49, 18);
    // A screen reader names each tool button by the caption lying over it,
    // and hears the caption once: as the button's name.
    for (auto [button, label] : {std::pair{btnAdd, lbAdd}, {btnConvert, lbConvert}, {btnStop, lbStop}, {btnSupport, lbSupport}}) {
        button->setAccessibleName(AccessibleCaption(label->Caption()));
        SetAccessibleHidden(label);
    }

    btnImport = ListButton(this, QStringLiteral("&Import"), 16, QStringLiteral("load list from a disk file"));
    btnExport = ListButton(this, QStringLiteral("&Export"), 144, QStringLiteral("save list to a disk file"));
    setTabOrder(btnImport, btnExport);

    LinePanel1 = new TLinePanel(this);
    LinePanel1->setGeometry(16, 136, 828, 289);
    LinePanel1->SetLineColor(FrameBlue);
    LinePanel1->SetLineBorders({});
    LinePanel1->SetColor(PanelBlue);
    LinePanel1->SetCaption(QStringLiteral("LinePanel1"));

    btnOption = TabButton(LinePanel1, 73);
    btnList = TabButton(LinePanel1, 8);
    btnOption->setAccessibleName(QStringLiteral("Option"));
    btnList->setAccessibleName(QStringLiteral("List"));

    Shape1 = new TShape(LinePanel1);
    Shape1->setGeometry(0, 39, 828, 1);
    Shape1->Pen.Color = FrameBlue;
    Shape1->Brush.Style = bsClear;

    const TFont tabFont = TrebuchetFont(11, CaptionBlue, true);
    lbList = Label(LinePanel1, QStringLiteral("List"), tabFont, 32, 21, 18, 16);
    lbOption = Label(LinePanel1, QStringLiteral("Option"), tabFont, 88, 21, 36, 16);
    for (auto [tab, label] : {std::pair{btnList, lbList}, {btnOption, lbOption}}) {
        SetAccessibleRole(tab, QAccessible::PageTab);
        SetAccessibleHidden(label);
    }
    lbCount = FixedRightLabel(
        LinePanel1, QStringLiteral("0 files finished 0 of 0"), TrebuchetFont(12, CaptionBlue, false), PanelBlue, 576, 8, 244, 18);

    VirtualStringTree1 = new TVirtualStringTree(LinePanel1);
    {
        TVirtualStringTree* tree = VirtualStringTree1;
        tree->setGeometry(0, 40, 828, 249);
        tree->Header.Columns = {{700}, {100}};
        tree->Header.AutoSizeIndex = 0;
        tree->Header.Visible = false;
        tree->DefaultNodeHeight = 25;
        tree->Color = ListGrey;
        tree->SetBorderColor(ListGrey);
        tree->Font = TrebuchetFont(16, ListText, false);
        tree->setFrameShape(QFrame::NoFrame);
        tree->SetBorderWidth(5);
        tree->Background = Art(QStringLiteral("list_background.bmp"), "bmp");
        tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        tree->Images = &listImage;
        tree->HintMode = hmHint;
        SetControlShowHint(tree, true);
        tree->FocusedSelectionColor = ListSelection;
        tree->FocusedSelectionBorderColor = ListSelection;
        tree->UnfocusedSelectionColor = ListSelectionUnfocused;
        tree->UnfocusedSelectionBorderColor = ListSelectionUnfocused;
        tree->SelectionTextColor = CaptionBlue;
        tree->UnfocusedSelectionTextColor = CaptionBlue;
        tree->setAccessibleName(QStringLiteral("queue"));
    }
    // The link is the last stop of the keyboard's round.
    setTabOrder(VirtualStringTree1, lbUpdate);
    for (int status = 0; status < 4; ++status)
        listImage.Add(Art(QStringLiteral("status_%1.png").arg(status)));

    LinePanel2 = new TLinePanel(LinePanel1);
    LinePanel2->setGeometry(0, 40, 828, 249);
    LinePanel2->SetLineBorders({});
    LinePanel2->SetColor(ListGrey);
    LinePanel2->hide();

    MyFlatHint1 = new TMyFlatHint(this);
    MyFlatHint1->SetColorBackground(clInfoBk);
    MyFlatHint1->SetColorArrowBackground(clInfoBk);
    MyFlatHint1->SetColorArrow(CaptionBlue);
    MyFlatHint1->SetFont(TrebuchetFont(16, CaptionBlue, false));
    MyFlatHint1->SetBidiMode(bdLeftToRight);

    pmiDelete = PopupMenu1.Add(QStringLiteral("&Delete"), QStringLiteral("delete selected item"));
    pmiClear = PopupMenu1.Add(QStringLiteral("&Clear"), QStringLiteral("clear all items"));
    N1 = PopupMenu1.Add(QStringLiteral("-"));
    pmiProperties = PopupMenu1.Add(QStringLiteral("&Properties"), QStringLiteral("show properties"));

    FitWindowToScreen(this);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(KeptInArea(screen->geometry().center() - rect().center(), size(), screen->availableGeometry()));

    // The framework shows an exception that leaves OnCreate and goes on
    // building the window.
    GuardedCall([this] { FormCreate(this); });
}

TmainDlg::~TmainDlg()
{
    // OnDestroy runs while every control still exists.
    FormDestroy(this);
    // The controls go before the components they draw with.
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
    if (mainDlg == this)
        mainDlg = nullptr;
}

void TmainDlg::FormCreate(TObject*)
{
    FUIHook = new TUIHook();
    FUIHook->HookControls();
}

void TmainDlg::FormDestroy(TObject*)
{
    delete FUIHook;
    FUIHook = nullptr;
}

void TmainDlg::dragEnterEvent(QDragEnterEvent* event)
{
    // Refused, as Add is, while a run is in progress; the cursor shows it.
    if (FUIHook && FUIHook->CanOpenPaths() && !DroppedPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TmainDlg::dragMoveEvent(QDragMoveEvent* event)
{
    if (FUIHook && FUIHook->CanOpenPaths())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TmainDlg::dropEvent(QDropEvent* event)
{
    const QStringList paths = DroppedPaths(event->mimeData());
    if (!FUIHook || !FUIHook->CanOpenPaths() || paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The dialogs that follow run their own loops: not inside the drop.
    QMetaObject::invokeMethod(
        this,
        [this, paths] {
            if (FUIHook)
                FUIHook->OpenPaths(paths);
        },
        Qt::QueuedConnection);
}
