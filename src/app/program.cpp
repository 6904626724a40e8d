#include "app/program.h"

#include "platform/application.h"

#include <QScreen>
#include <QWidget>

int RunProgram(int argc, char** argv)
{
    TApplication app(argc, argv);
    app.SetTitle(QStringLiteral("Zavo Clipmill"));

    QWidget window;
    window.setWindowTitle(app.Title());
    window.setFixedSize(861, 529);
    window.setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window.setPalette(QPalette(QColor(129, 164, 209)));
    window.setAutoFillBackground(true);
    if (QScreen* screen = app.primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
