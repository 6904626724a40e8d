#pragma once

#include "platform/tobject.h"

#include <QWidget>

class TImage;
class TLabel;
class TUIHook;

// The main window: the tool buttons with their caption labels, the list
// panel with the queue, the progress bar, counter and clock. Its commands are
// bound at run time by the controller it creates.
class TmainDlg : public QWidget, public TObject
{
public:
    TmainDlg();
    ~TmainDlg() override;

    TImage* Image1;
    TLabel* lbAdd;
    TImage* Image2;
    TLabel* lbUpdate;
    TImage* Image3;
    TLabel* lbConvert;
    TLabel* lbTimer;
    TLabel* lbStop;
    TLabel* lbSupport;

    // The controller, or none when it failed to come up.
    TUIHook* UIHook() const { return FUIHook; }

    static constexpr int ClientWidth = 861;
    static constexpr int ClientHeight = 529;

private:
    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);

    TUIHook* FUIHook = nullptr;
};

extern TmainDlg* mainDlg;
