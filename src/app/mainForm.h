#pragma once

// The main window's controls and layout (TmainDlg).

#include "core/tobject.h"
#include "platform/imagelist.h"
#include "platform/menus.h"

#include <QWidget>

class TFSProgressBar;
class TImage;
class TImageButton;
class TLabel;
class TLinePanel;
class TMyButtonEx;
class TMyFlatHint;
class TShape;
class TUIHook;
class TVirtualStringTree;

// The main window: the tool buttons with their caption labels, the list
// panel with the queue, the progress bar, counter and clock. Its commands are
// bound at run time by the controller it creates.
class TmainDlg : public QWidget, public TObject
{
public:
    TmainDlg();
    ~TmainDlg() override;

    TImage* Image1;
    TImageButton* btnAdd;
    TLabel* lbAdd;
    TImage* Image2;
    TFSProgressBar* ProgressBar1;
    TLabel* lbUpdate;
    TImage* Image3;
    TImageButton* btnConvert;
    TLabel* lbConvert;
    TLabel* lbTimer;
    TImageButton* btnStop;
    TLabel* lbStop;
    TImageButton* btnSupport;
    TLabel* lbSupport;
    TMyButtonEx* btnImport;
    TMyButtonEx* btnExport;
    TLinePanel* LinePanel1;
    // On LinePanel1:
    TImageButton* btnOption;
    TImageButton* btnList;
    TShape* Shape1;
    TLabel* lbList;
    TLabel* lbOption;
    TLabel* lbCount;
    TVirtualStringTree* VirtualStringTree1;
    TLinePanel* LinePanel2;

    // Components without a window.
    TImageList listImage{16, 16};
    TMyFlatHint* MyFlatHint1;
    TPopupMenu PopupMenu1;
    TMenuItem* pmiDelete;
    TMenuItem* pmiClear;
    TMenuItem* N1;
    TMenuItem* pmiProperties;

    // The controller, or none when it failed to come up.
    TUIHook* UIHook() const { return FUIHook; }

    static constexpr int ClientWidth = 861;
    static constexpr int ClientHeight = 529;

protected:
    // Files and folders dropped anywhere on the window go to the controller.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);

    TUIHook* FUIHook = nullptr;
};

extern TmainDlg* mainDlg;
