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

QString ExtractFileName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
