#include "app/uihook.h"

#include "app/mainForm.h"
#include "platform/application.h"
#include "platform/cursors.h"

void InstallHandCursor()
{
    SetScreenCursor(crHandPoint, Qt::PointingHandCursor);
}

TUIHook::TUIHook() = default;

TUIHook::~TUIHook() = default;

void TUIHook::HookControls()
{
    mainDlg->setWindowTitle(ApplicationTitle());
}
