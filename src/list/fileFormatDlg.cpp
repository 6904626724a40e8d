/*
 * Builds the dialog that Add Files and Item Property share: a file list, a profile choice, a
 * read-only folder field with a browse button, and a memo with information lines. The constructor
 * creates the controls, then installs the key filter and fills the profiles, as both need the
 * controls to exist. Escape reaches btnCancelClick through the event filter or keyPressEvent.
 * Derived dialogs read the result through Confirmed, FormatIndex and Directory, and write the memo
 * through AddMemoLine and SetMemoLine.
 */
#include "list/fileFormatDlg.h"

#include "controls/FlatEditUnit.h"
#include "controls/LinePanelUnit.h"
#include "controls/MyButtonEx.h"
#include "controls/MyListBox.h"
#include "controls/controlpaint.h"
#include "controls/look.h"
#include "core/commandManager.h"
#include "core/exceptions.h"
#include "core/paths.h"
#include "list/BrowseFolder.h"
#include "platform/accessible.h"
#include "platform/application.h"
#include "platform/color.h"
#include "platform/extctrls.h"
#include "platform/fonts.h"
#include "platform/hints.h"
#include "platform/label.h"
#include "platform/screenfit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>

namespace {

// Both buttons share one row and size: Cancel at 184 ends at 305, and OK starts at 312.
void SetupButton(TMyButtonEx* button, const QString& caption, int left)
{
    button->setGeometry(left, 496, 121, 41);
    button->SetCaption(caption);
    SetGradientButtonLook(button);
}

// The border of 5 on each side has to be left free by the child: a width of 425 leaves 415, and
// the heights 129 and 177 leave 119 and 167. Change these numbers together.
TLinePanel* MakePanel(QWidget* parent, int top, int height, TColor color)
{
    auto* panel = new TLinePanel(parent);
    panel->setGeometry(9, top, 425, height);
    panel->SetColor(color);
    panel->SetBorderWidth(5);
    panel->SetLineColor(FrameBlue);
    panel->SetLineBorders({});
    return panel;
}

// The folder-browse button: a flat tool button that the keyboard reaches
// too. A read-only field beside it means the chooser is the only way to a
// folder, so Space and Enter open it and a dotted frame shows the focus.
class TFolderButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Enter on the number pad carries KeypadModifier, so that one is masked out; Ctrl+Enter
        // and the like go to the base class. A held key is swallowed without a click, so the
        // chooser does not open again and again.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !(event->modifiers() & ~Qt::KeypadModifier)) {
            event->accept();
            if (!event->isAutoRepeat())
                click();
            return;
        }
        QToolButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent* event) override
    {
        // The button is painted first, so that the frame lies on top of it.
        QToolButton::paintEvent(event);
        if (!hasFocus())
            return;
        PaintThroughBitmap(
            this, event->rect(), [this](TCanvas& canvas) { canvas.DrawDottedFrame(Rect(1, 1, width() - 1, height() - 1), clBlack); }, true);
    }
};

TLabel* MakeLabel(QWidget* parent, const QString& caption, int left, int top, int width, int height)
{
    auto* label = new TLabel(parent);
    label->SetFont(TrebuchetFont(16, CaptionBlue));
    label->SetTransparent(true);
    label->SetCaption(caption);
    label->SetBounds(left, top, width, height);
    return label;
}
} // namespace

TFileFormatDlg::TFileFormatDlg(const QString& caption)
    : QDialog(
        nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , FMainWindow(QApplication::activeWindow())
{
    setWindowTitle(caption);
    setFixedSize(442, 547);
    setFont(TrebuchetFont(12, clWindowText).ToQFont());
    setAutoFillBackground(true);
    QPalette formPalette = palette();
    formPalette.setColor(QPalette::Window, ToQColor(WindowBlue));
    setPalette(formPalette);

    const QImage folderPlus = ReadPictureFor(QStringLiteral(":/art/folder_plus_32.png"), "png", qGuiApp->devicePixelRatio());
    // An unreadable picture is left out and the dialog still opens.
    if (!folderPlus.isNull())
        PngImageList1.append(folderPlus);

    LinePanel1 = MakePanel(this, 8, 129, clWhite);
    MyListBox1 = new TMyListBox(LinePanel1);
    MyListBox1->setGeometry(5, 5, 415, 119);
    MyListBox1->setFrameShape(QFrame::NoFrame);
    // A list box scrolls sideways only when told how wide its lines are.
    MyListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MyListBox1->SetImageList(PngImageList1);
    MyListBox1->SetImageIndex(0);
    MyListBox1->SetFont(TrebuchetFont(16, ListText));
    MyListBox1->SetItemHeight(35);

    ComboBox1 = new TMyFlatComboBox(this);
    ComboBox1->SetStyle(csDropDownList);
    ComboBox1->SetFont(TrebuchetFont(16, ListText));
    ComboBox1->setGeometry(9, 152, 425, 30);
    ComboBox1->SetColor(clWindow);
    ComboBox1->SetColorArrowBackground(clBtnFace);
    ComboBox1->SetColorBorder(clWhite);
    ComboBox1->SetItemHeight(22);

    Label2 = MakeLabel(this, QStringLiteral("save path (leave it blank to use global path)"), 8, 192, 315, 22);

    etDirectory = new TMyFlatEdit(this);
    etDirectory->SetFont(TrebuchetFont(16, ListText));
    etDirectory->setGeometry(8, 224, 393, 28);
    // Text gets in through SetDirectory alone, which ChooseDirectory calls with a finished path.
    etDirectory->setReadOnly(true);
    etDirectory->SetColorBorder(clWhite);
    etDirectory->SetColorFlat(clWhite);

    btDirectory = new TFolderButton(this);
    btDirectory->setGeometry(410, 226, 24, 24);
    btDirectory->setAutoRaise(true);
    // Tab reaches the button, but a mouse click does not move the focus to it.
    btDirectory->setFocusPolicy(Qt::TabFocus);
    btDirectory->setIconSize(QSize(16, 16));
    // Both densities: the icon picks the one for the screen it is shown on.
    QIcon folder;
    for (qreal ratio : {1.0, 2.0}) {
        const QImage picture = ReadPictureFor(QStringLiteral(":/art/folder_16.png"), "png", ratio);
        if (!picture.isNull())
            folder.addPixmap(QPixmap::fromImage(picture));
    }
    if (!folder.isNull())
        btDirectory->setIcon(folder);
    SetControlHint(btDirectory, QStringLiteral("directory select"));
    SetControlShowHint(btDirectory, true);
    // The call is virtual and made at click time, so a derived dialog's override runs although the
    // connection is made in the base constructor.
    connect(btDirectory, &QToolButton::clicked, this, [this] { btDirectoryClick(); });

    Label1 = MakeLabel(this, QStringLiteral("Information"), 8, 272, 82, 22);

    LinePanel2 = MakePanel(this, 304, 177, clBlack);
    Memo1 = new QPlainTextEdit(LinePanel2);
    Memo1->setGeometry(5, 5, 415, 167);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::StrongFocus);
    Memo1->setFont(TrebuchetFont(16, clLime).ToQFont());
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Base, Qt::black);
    memoPalette.setColor(QPalette::Text, ToQColor(clLime));
    Memo1->setPalette(memoPalette);
    // The viewport is the widget under the mouse, so the cursor set on the memo itself would not
    // replace the text cursor.
    Memo1->viewport()->setCursor(Qt::ArrowCursor);
    Memo1->installEventFilter(this);

    btnCancel = new TMyButtonEx(this);
    SetupButton(btnCancel, QStringLiteral("&Cancel"), 184);
    btnCancel->OnClick = [this](TObject*) { btnCancelClick(); };
    btnOk = new TMyButtonEx(this);
    SetupButton(btnOk, QStringLiteral("&OK"), 312);
    btnOk->OnClick = [this](TObject*) { btnOkClick(); };

    // A screen reader names the fields by the labels beside them; the
    // profile choice has none, and is named by what it chooses.
    MyListBox1->setAccessibleName(QStringLiteral("files"));
    ComboBox1->setAccessibleName(QStringLiteral("format"));
    etDirectory->setAccessibleName(AccessibleCaption(Label2->Caption()));
    btDirectory->setAccessibleName(QStringLiteral("directory select"));
    Memo1->setAccessibleName(AccessibleCaption(Label1->Caption()));

    // The panels first (the file list, then the memo), then OK, Cancel, the
    // folder field with its browse button and the profile choice.
    setTabOrder(MyListBox1, Memo1);
    // Each call places its second widget right after its first, so the chain has to be built from
    // front to back.
    setTabOrder(Memo1, btnOk);
    setTabOrder(btnOk, btnCancel);
    setTabOrder(btnCancel, etDirectory);
    setTabOrder(etDirectory, btDirectory);
    setTabOrder(btDirectory, ComboBox1);

    // Comes after the last control is made, because it reaches just the children that exist now.
    // Memo1 already has this filter; Qt does not run the same filter object twice for one event.
    PreviewKeys(this);
    FormCreate();
}

TFileFormatDlg::~TFileFormatDlg() = default;

void TFileFormatDlg::FormCreate()
{
    // Without a command manager the box stays empty and its index stays -1.
    if (GCommandManager)
        ComboBox1->addItems(GCommandManager->Formats());
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
}

// The form sees every key before the focused control.
void TFileFormatDlg::PreviewKeys(QWidget* widget)
{
    // The search is recursive, so the controls inside the panels and their viewports are covered
    // as well.
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool TFileFormatDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Keys of the dialog's own window only: an open drop-down list is a
    // window of its own, which Escape closes before it cancels the dialog.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this) {
        FormKeyDown(Qt::Key_Escape);
        return true;
    }
    // The event is not swallowed: the focus moves on to OK, and the memo still gets its own focus
    // event.
    if (watched == Memo1 && event->type() == QEvent::FocusIn)
        Memo1Enter(static_cast<QFocusEvent*>(event)->reason());
    return QDialog::eventFilter(watched, event);
}

void TFileFormatDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // The filter sits on the children, so an Escape sent to the dialog itself arrives here.
    case Qt::Key_Escape: FormKeyDown(Qt::Key_Escape); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter means nothing in this dialog.
        event->ignore();
        break;
    default: QDialog::keyPressEvent(event);
    }
}

void TFileFormatDlg::FormKeyDown(int key)
{
    if (key == Qt::Key_Escape)
        btnCancelClick();
}

void TFileFormatDlg::Memo1Enter(Qt::FocusReason reason)
{
    // The memo never keeps a caret. OK takes the focus the way the memo
    // got it, so a Tab that passes through shows OK's focus mark.
    btnOk->setFocus(reason == Qt::BacktabFocusReason ? Qt::TabFocusReason : reason);
}

void TFileFormatDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Placing happens at the first show only; a dialog that is hidden and shown again stays where
    // the user left it.
    if (FPlaced)
        return;
    FPlaced = true;
    // May change the size, so it precedes the centring, which uses width and height.
    FitWindowToScreen(this);
    QRect area;
    QRect free;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        free = area = screen->availableGeometry();
    if (FMainWindow && FMainWindow->isVisible())
        area = FMainWindow->frameGeometry();
    if (area.isValid())
        move(KeptInArea(area.center() - QPoint(width() / 2, height() / 2), size(), free));
    MyListBox1->setFocus(Qt::OtherFocusReason);
}

void TFileFormatDlg::btnOkClick()
{
    // OK and Cancel both just close the dialog, so this flag is what tells them apart for the
    // caller.
    Confirmed = true;
    close();
}

void TFileFormatDlg::btnCancelClick()
{
    close();
}

bool TFileFormatDlg::ChooseDirectory()
{
    const QString folder = BrowseForFolder(this, QStringLiteral("Save Directory"), QString());
    // An empty answer means no folder was chosen: the field keeps its text and the caller gets
    // false.
    if (folder.isEmpty())
        return false;
    // The separator at the end lets a file name be appended directly.
    SetDirectory(WithTrailingSeparator(folder));
    return true;
}

QString TFileFormatDlg::Directory() const
{
    return etDirectory->text();
}

void TFileFormatDlg::SetDirectory(const QString& folder)
{
    etDirectory->setText(folder);
}

int TFileFormatDlg::FormatIndex() const
{
    // The drop-down shows the shipped profiles, then the user's, whose
    // numbers are their own.
    return GCommandManager ? GCommandManager->NumberAt(ComboBox1->currentIndex()) : ComboBox1->currentIndex();
}

// Without a command manager the number is the position itself: of 5 entries 4 selects the last,
// and 5 or -1 clears the selection. Setting the index in code does not emit activated, so handlers
// for a user's pick do not run.
void TFileFormatDlg::SetFormatIndex(int Number)
{
    ComboBox1->setCurrentIndex(
        GCommandManager ? GCommandManager->PositionOf(Number) : (Number >= 0 && Number < ComboBox1->count() ? Number : -1));
}

QStringList TFileFormatDlg::MemoLines() const
{
    QStringList lines;
    // An empty document still has one block, which would otherwise come back as one empty line.
    if (Memo1->document()->isEmpty())
        return lines;
    for (QTextBlock block = Memo1->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

void TFileFormatDlg::AddMemoLine(const QString& line)
{
    // The first line fills the empty document's block and every further one starts a new block, so
    // the first has index 0.
    Memo1->appendPlainText(line);
}

void TFileFormatDlg::SetMemoLine(int index, const QString& line)
{
    if (index < 0 || index >= MemoLines().size())
        throw EListError::OutOfBounds(index);
    QTextCursor cursor(Memo1->document()->findBlockByNumber(index));
    // The selection runs from the block's start to its end without the line break, so insertText
    // replaces the text and the lines below keep their numbers. A line break inside the new text
    // would shift them.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(line);
}
