#pragma once

// The system's message box, with its flags, answers and test seam.

#include <QString>

#include <functional>
#include <vector>

class QWidget;

// Flags and answers of the system's message box.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONSTOP = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100, // the second button (No, Cancel) is the default
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct TMessageBoxCall
{
    QString Text;
    QString Caption;
    unsigned Flags = 0;
};

// Shows a modal message box and returns the button pressed. A question
// dismissed without an answer (Escape, the window's close, the program
// ending while it shows) returns IDCANCEL, even one with only Yes and No.
int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags);

// Test seam: while one exists, message boxes are recorded and answered with
// Answer instead of being shown.
class TMessageBoxSeam
{
public:
    explicit TMessageBoxSeam(int answer = IDOK);
    ~TMessageBoxSeam();
    TMessageBoxSeam(const TMessageBoxSeam&) = delete;
    TMessageBoxSeam& operator=(const TMessageBoxSeam&) = delete;

    int Answer;
    std::vector<TMessageBoxCall> Calls;
    std::function<void(const TMessageBoxCall&)> OnShow;

private:
    TMessageBoxSeam* FPrevious;
};
