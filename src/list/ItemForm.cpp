/*
 * Gives the shared file dialog its own caption and lets the folder button store the chosen folder.
 */
#include "list/ItemForm.h"

TItemDlg* ItemDlg = nullptr;

TItemDlg::TItemDlg()
    : TFileFormatDlg(QStringLiteral("Item Property"))
{
}

void TItemDlg::btDirectoryClick()
{
    ChooseDirectory();
}
