#include "app/SplashForm.h"

#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/color.h"
#include "platform/extctrls.h"

#include <QGuiApplication>
#include <QScreen>

TSplashDlg* SplashDlg = nullptr;

TSplashDlg::TSplashDlg(QWidget* parent)
    : QWidget(parent, CreateParams())
{
    setWindowTitle(QStringLiteral("SplashDlg"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(clBtnFace));
    setPalette(pal);
    setAutoFillBackground(true);
    TFont font;
    font.Name = QStringLiteral("MS Sans Serif");
    font.Height = 11;
    setFont(font.ToQFont());

    Image1 = new TImage(this);
    Image1->setGeometry(0, 0, 570, 330);
    Image1->SetAutoSize(true);
    Image1->SetPicture(ReadPictureFor(QStringLiteral(":/art/splash.jpg"), "jpeg", qGuiApp->devicePixelRatio()));

    // The window sizes itself to its content.
    setFixedSize(Image1->size());
    setWindowOpacity(Alpha / 255.0);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(KeptInArea(screen->geometry().center() - rect().center(), size(), screen->availableGeometry()));

    FormCreate(this);
}

Qt::WindowFlags TSplashDlg::CreateParams()
{
    // A splash-type window carries no frame; leaving out NoDropShadowWindowHint
    // lets the desktop give it its shadow.
    return Qt::SplashScreen | Qt::FramelessWindowHint;
}

void TSplashDlg::FormCreate(TObject*)
{
    // Painting goes through the off-screen backing store, never straight to
    // the screen, so the picture does not flicker while the start-up wait
    // pumps events.
    setAttribute(Qt::WA_PaintOnScreen, false);
}
