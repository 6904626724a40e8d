/*
 * Shows a message box built from the system's flags and translates the button pressed into the
 * system's answer. When a seam is active, the call is recorded and answered by it instead, and no
 * box is created. Seams form a stack through the pointer each keeps to the one before, so they
 * must be destroyed in reverse order of creation.
 */
#include "platform/messagebox.h"

#include <QMessageBox>
#include <QPushButton>

namespace {
TMessageBoxSeam*& activeSeam()
{
    static TMessageBoxSeam* seam = nullptr;
    return seam;
}
} // namespace

TMessageBoxSeam::TMessageBoxSeam(int answer)
    : Answer(answer)
    , FPrevious(activeSeam())
{
    activeSeam() = this;
}

TMessageBoxSeam::~TMessageBoxSeam()
{
    activeSeam() = FPrevious;
}

int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags)
{
    if (TMessageBoxSeam* seam = activeSeam()) {
        TMessageBoxCall call{text, caption, flags};
        seam->Calls.push_back(call);
        // Runs before Answer is read, so the handler can still choose the answer for this call.
        if (seam->OnShow)
            seam->OnShow(call);
        return seam->Answer;
    }

    QMessageBox box(owner);
    box.setWindowTitle(caption);
    box.setText(text);
    // The icon and the buttons sit in separate hex digits: 0x134 holds warning (0x30), Yes/No
    // (0x4) and second button default (0x100).
    switch (flags & 0xF0) {
    case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        if (flags & MB_DEFBUTTON2)
            box.setDefaultButton(QMessageBox::Cancel);
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Escape and the window's close answer neither Yes nor No: they
        // press a button that is never shown, and the caller hears IDCANCEL.
        box.addButton(QMessageBox::Cancel)->hide();
        box.setEscapeButton(QMessageBox::Cancel);
        if (flags & MB_DEFBUTTON2)
            box.setDefaultButton(QMessageBox::No);
        else
            box.setDefaultButton(QMessageBox::Yes);
        break;
    // MB_OK and unlisted button values get a single OK, which Escape presses too.
    default:
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    }
    box.exec();
    // A box that went without a button (the program is ending) was not
    // answered: a question hears IDCANCEL, a notice IDOK.
    switch (box.standardButton(box.clickedButton())) {
    // Tested against MB_OK, so an unlisted button value hears IDCANCEL here although its box
    // showed only OK.
    case QMessageBox::NoButton: return (flags & 0x0F) == MB_OK ? IDOK : IDCANCEL;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDOK;
    }
}
