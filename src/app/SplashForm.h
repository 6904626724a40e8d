#pragma once

// The splash window shown while the main window is built.

#include "core/tobject.h"

#include <QWidget>

class TImage;

// The splash window: a borderless, partly see-through picture in the centre
// of the desktop, shown while the main window builds itself.
class TSplashDlg : public QWidget, public TObject
{
public:
    explicit TSplashDlg(QWidget* parent = nullptr);

    TImage* Image1;

    // Constant alpha of the window, 200 of 255.
    static constexpr int Alpha = 200;

protected:
    // The window-creation parameters: a window without border or title bar
    // that casts the desktop's drop shadow where the desktop draws one.
    static Qt::WindowFlags CreateParams();
    void FormCreate(TObject* Sender);
};

extern TSplashDlg* SplashDlg;
