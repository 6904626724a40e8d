#include "app/mainForm.h"

#include "app/uihook.h"
#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/cursors.h"
#include "platform/extctrls.h"
#include "platform/label.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

TmainDlg* mainDlg = nullptr;

namespace {
constexpr TColor WindowBlue = RGB(129, 164, 209);
constexpr TColor CaptionBlue = RGB(21, 66, 139);

TFont WindowFont(int height, bool bold = false, TColor color = clWindowText)
{
    TFont font;
    font.Name = QStringLiteral("Trebuchet MS");
    font.Height = height;
    font.Bold = bold;
    font.Color = color;
    return font;
}

QImage Art(const char* name)
{
    return QImage(QStringLiteral(":/art/") + QLatin1String(name));
}

// A caption label lying over the lower edge of its tool button.
TLabel* CaptionLabel(QWidget* parent, const QString& caption, int left, int top, int width, int height)
{
    auto* label = new TLabel(parent);
    label->SetFont(WindowFont(13, true, CaptionBlue));
    label->SetTransparent(true);
    label->SetCaption(caption);
    label->SetBounds(left, top, width, height);
    return label;
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 72, 96, 128, 256}) {
        const QImage image = Art(QStringLiteral("icon_%1.png").arg(size).toLatin1().constData());
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
}

TmainDlg::TmainDlg()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    // The form is known by its variable while it builds itself, so that its
    // creation handler and the controller reach it.
    mainDlg = this;
    setWindowTitle(QStringLiteral("Zavo Clipmill"));
    setFixedSize(ClientWidth, ClientHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(WindowBlue));
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(WindowFont(12).ToQFont());
    setWindowIcon(ProgramIcon());

    // Controls without a window of their own, in creation order: a later one
    // lies over an earlier one.
    Image1 = new TImage(this);
    Image1->setGeometry(0, 0, 400, 200);
    Image1->SetAutoSize(true);
    Image1->SetPicture(Art("image1.png"));

    lbAdd = CaptionLabel(this, QStringLiteral("&Add"), 60, 96, 24, 18);

    Image2 = new TImage(this);
    Image2->setGeometry(0, ClientHeight - 21, ClientWidth, 21);
    Image2->SetStretch(true);
    Image2->SetPicture(Art("image2.png"));

    lbUpdate = new TLabel(this);
    lbUpdate->SetFont([] {
        TFont font = WindowFont(12, true, clWhite);
        font.Italic = true;
        font.Underline = true;
        return font;
    }());
    lbUpdate->SetColor(WindowBlue);
    lbUpdate->SetAlignment(taRightJustify);
    lbUpdate->SetCaption(QStringLiteral("check for updates"));
    lbUpdate->SetBounds(740, 8, 104, 18);
    lbUpdate->setCursor(ScreenCursor(crHandPoint));

    Image3 = new TImage(this);
    Image3->setGeometry(849, 517, 11, 11);
    Image3->SetAutoSize(true);
    Image3->SetPicture(Art("image3.png"));

    lbConvert = CaptionLabel(this, QStringLiteral("&Convert"), 176, 96, 48, 18);

    lbTimer = new TLabel(this);
    lbTimer->SetAutoSize(false);
    lbTimer->SetFont([] {
        TFont font = WindowFont(12, false, clWhite);
        font.Italic = true;
        return font;
    }());
    lbTimer->SetColor(WindowBlue);
    lbTimer->SetAlignment(taRightJustify);
    lbTimer->SetCaption(QStringLiteral("timestamp: 00:00:00"));
    lbTimer->SetBounds(600, 456, 244, 18);

    lbStop = CaptionLabel(this, QStringLiteral("&Stop"), 315, 96, 27, 18);
    lbSupport = CaptionLabel(this, QStringLiteral("S&upport"), 432, 96, 49, 18);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    // The framework shows an exception that leaves OnCreate and goes on
    // building the window.
    GuardedCall([this] { FormCreate(this); });
}

TmainDlg::~TmainDlg()
{
    // OnDestroy runs while every control still exists.
    FormDestroy(this);
    if (mainDlg == this)
        mainDlg = nullptr;
}

void TmainDlg::FormCreate(TObject*)
{
    auto* hook = new TUIHook();
    FUIHook = hook;
    FUIHook->HookControls();
}

void TmainDlg::FormDestroy(TObject*)
{
    delete FUIHook;
    FUIHook = nullptr;
}
