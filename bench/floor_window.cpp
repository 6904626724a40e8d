// The fair floor for the window's idle memory and start: a toolkit window of
// the main window's size that draws a few labels in the fonts the main window
// uses (Lato at its sizes: regular, bold, italic and bold italic) and shows one picture of the list
// panel's size (828x289). What the program spends beyond this is its own.

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {
QLabel* Caption(QWidget* parent, const QString& text, int pixels, bool bold, int left, int top, bool italic = false)
{
    auto* label = new QLabel(text, parent);
    QFont font(QStringLiteral("Lato"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    label->setFont(font);
    label->move(left, top);
    return label;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("floor window"));
    window.setFixedSize(861, 529);
    Caption(&window, QStringLiteral("Add"), 13, true, 24, 100);
    Caption(&window, QStringLiteral("Convert"), 13, true, 120, 100);
    Caption(&window, QStringLiteral("check for updates"), 12, true, 740, 8, true);
    Caption(&window, QStringLiteral("timestamp: 00:00:00"), 12, false, 600, 456, true);
    Caption(&window, QStringLiteral("List"), 11, true, 48, 157);
    Caption(&window, QStringLiteral("0 files finished 0 of 0"), 12, false, 592, 144);
    Caption(&window, QStringLiteral("Drag and drop files here"), 16, false, 300, 300);
    // A picture drawn once, of the size the list panel shows.
    QImage picture(828, 289, QImage::Format_RGB32);
    {
        QPainter painter(&picture);
        QLinearGradient shade(0, 0, 0, 289);
        shade.setColorAt(0, QColor(0xe8, 0xf0, 0xfa));
        shade.setColorAt(1, QColor(0xc0, 0xd4, 0xee));
        painter.fillRect(picture.rect(), shade);
    }
    auto* panel = new QLabel(&window);
    panel->setPixmap(QPixmap::fromImage(picture));
    panel->setGeometry(16, 136, 828, 289);
    panel->lower();
    window.show();
    return app.exec();
}
