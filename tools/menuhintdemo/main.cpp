// Right-click the list area for the popup menu; rest the mouse on a button or
// a row for its hint.
#include "controls/MyFlatHintUnit.h"
#include "controls/look.h"
#include "controls/menuDraw.h"
#include "platform/application.h"
#include "platform/hints.h"
#include "platform/menus.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Painting, hints and the popup menu all turn y into a row with this height, so they must keep
// sharing it or the mouse would hit a different row than the one drawn.
constexpr int RowHeight = 22;

// A few rows, each with a three-line hint, that offer a popup menu.
class TRows : public QWidget
{
public:
    // The menu is borrowed, not owned, and must live as long as rows can be clicked.
    TRows(QWidget* parent, TPopupMenu* menu)
        : QWidget(parent)
        , FMenu(menu)
    {
        // Room for six rows while only three are filled, which leaves an empty part to try where
        // neither hint nor menu may appear.
        setMinimumHeight(RowHeight * 6);
        SetControlShowHint(this, true);
        SetHintProvider(this, [this](const QPoint& pos, QString& hint, QRect& cursorRect) {
            // y = 50 gives row 2, the last one; y = 70 gives row 3, which is past the end and has
            // no hint.
            const int row = pos.y() / RowHeight;
            if (row >= FRows.size())
                return false;
            hint = QStringLiteral("[file]: %1\n[format]: MP4 video\n[path]: ").arg(FRows[row]);
            // The hint belongs to the whole width of its row, not just to the text.
            cursorRect = QRect(0, row * RowHeight, width(), RowHeight);
            return true;
        });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Without Qt::TextShowMnemonic, drawText paints the "&" in the second name as it is
        // instead of underlining the next letter.
        QPainter painter(this);
        painter.fillRect(rect(), QColor(233, 234, 238));
        for (int i = 0; i < FRows.size(); ++i)
            painter.drawText(QRect(8, i * RowHeight, width() - 16, RowHeight), Qt::AlignVCenter, FRows[i]);
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // The row is found in widget coordinates, but Popup gets screen coordinates.
        if (event->pos().y() / RowHeight < FRows.size())
            FMenu->Popup(event->globalPos().x(), event->globalPos().y());
    }

private:
    TPopupMenu* FMenu;
    QStringList FRows{QStringLiteral("holiday.avi"), QStringLiteral("concert & encore.mkv"),
        QStringLiteral("a clip with a rather long name that goes on.mov")};
};

} // namespace

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    app.SetTitle(QStringLiteral("Menu and hint demo"));

    QWidget window;
    window.setWindowTitle(app.Title());
    window.resize(520, 330);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(207, 218, 236));
    window.setPalette(palette);
    window.setAutoFillBackground(true);

    auto* hint = new TMyFlatHint(&window);
    hint->SetColorBackground(clInfoBk);
    hint->SetColorArrowBackground(clInfoBk);
    hint->SetColorArrow(CaptionBlue);
    TFont font;
    font.Name = QStringLiteral("Trebuchet MS");
    font.Height = 16;
    font.Color = CaptionBlue;
    hint->SetFont(font);

    TPopupMenu menu;
    menu.Add(QStringLiteral("&Delete"), QStringLiteral("delete selected item"));
    menu.Add(QStringLiteral("&Clear"), QStringLiteral("clear all items"));
    menu.Add(QStringLiteral("-"));
    menu.Add(QStringLiteral("&Properties"), QStringLiteral("show properties"));
    // Attached only after the menu has all its items.
    GMenuDraw = new TMenuDraw;
    GMenuDraw->AttachMenu(&menu);

    auto* layout = new QVBoxLayout(&window);
    auto* buttons = new QHBoxLayout;
    auto* status = new QLabel(QStringLiteral("Right-click a row"), &window);
    // std::pair turns each literal into a const char*, so texts of different lengths still make
    // pairs of one type, as the list needs.
    for (const auto& [caption, text] : {std::pair{"Add", "add video files"}, std::pair{"Convert", "start converting"},
             std::pair{"Stop", "stop converting"}, std::pair{"Support", "online support"}}) {
        auto* button = new QPushButton(QString::fromLatin1(caption), &window);
        button->setMinimumSize(100, 60);
        SetControlHint(button, QString::fromLatin1(text));
        SetControlShowHint(button, true);
        // Stop is disabled while idle, as in the program; its hint still shows.
        button->setEnabled(QLatin1String(caption) != QLatin1String("Stop"));
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    layout->addWidget(new TRows(&window, &menu));
    layout->addWidget(status);
    // Gives each item the same handler. The sender is the item that was clicked, so its caption
    // tells which one ran.
    for (int i = 0; i < menu.Count(); ++i)
        menu.Items(i)->OnClick
            = [status](TObject* sender) { status->setText(QStringLiteral("ran ") + static_cast<TMenuItem*>(sender)->Caption); };

    window.show();
    // The result is kept so that the cleanup can run after the event loop has ended.
    const int result = app.exec();
    // Goes while the menu it was attached to still exists. The global is then cleared, so that
    // nothing run during the destruction of the locals finds a dangling pointer.
    delete GMenuDraw;
    GMenuDraw = nullptr;
    return result;
}
