#pragma once

// The Item Property dialog (TItemDlg).

#include "list/fileFormatDlg.h"

// The Item Property dialog: one item's file, name and size, and its profile
// and output folder to change.
class TItemDlg : public TFileFormatDlg
{
public:
    TItemDlg();

    void btDirectoryClick() override;
};

// The dialog while ShowProperties runs, otherwise none.
extern TItemDlg* ItemDlg;
