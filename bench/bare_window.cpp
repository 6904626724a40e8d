// The toolkit alone: an application object and one empty window, of the main
// window's size so that its first paint covers as many pixels. The window
// benchmark's baseline for start-up time and idle memory.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.setFixedSize(861, 529);
    window.show();
    return app.exec();
}
