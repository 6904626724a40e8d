#pragma once

#include "platform/tobject.h"

// Registers the system's hand as the screen's hand cursor; called first of
// all, before any window exists.
void InstallHandCursor();

// The main window's controller: binds every command of mainDlg at run time
// and keeps the window in step with the queue runner.
class TUIHook : public TObject
{
public:
    TUIHook();
    ~TUIHook() override;

    void HookControls();
};
