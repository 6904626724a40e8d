/*
 * Shows the Item Property dialog for one row: fills it from the row's record, runs it modally,
 * then reads it. The profile and folder go back into the record only after OK and while no run is
 * in progress. The record is used on both sides of the modal call, so the node must stay in the
 * list until the end.
 */
#include "list/treeManager.h"

#include "controls/FlatEditUnit.h"
#include "controls/MyListBox.h"
#include "core/filesize.h"
#include "core/mediaprober.h"
#include "core/paths.h"
#include "engine/command.h"
#include "list/ItemForm.h"
#include "platform/dialogs.h"

#include <QScopeGuard>

#include <memory>

void TTreeManager::ShowProperties(PVirtualNode Node)
{
    // GetNodeLevel gives 0 for the root too, hence the separate root test.
    if (!Tree || !Node || Node == Tree->RootNode() || Tree->GetNodeLevel(Node) != 0)
        return;
    TItemNodeData* data = Tree->GetNodeData<TItemNodeData>(Node);
    if (!data)
        return;

    std::unique_ptr<TItemDlg> dialog(new TItemDlg());
    ItemDlg = dialog.get();
    // Declared after the dialog, so ItemDlg is null before the dialog is destroyed, also when an
    // exception leaves here.
    const auto clear = qScopeGuard([] { ItemDlg = nullptr; });

    dialog->MyListBox1->addItem(data->Data.FileName);
    // An index the catalogue lacks leaves no profile selected.
    dialog->SetFormatIndex(data->Data.FormatIndex);
    dialog->SetDirectory(data->Data.SavePath);
    dialog->AddMemoLine(QStringLiteral("file name: %1").arg(ExtractFileName(data->Data.FileName)));
    dialog->AddMemoLine(QStringLiteral("file size: %1 Bytes").arg(FileSizeOf(data->Data.FileName)));
    // What the file is: read now if it was not yet.
    ProbeAndWait({data}, 1, GMediaProber);
    for (const QString& line : FactsMemoLines(data->Data.Facts))
        dialog->AddMemoLine(line);

    ShowModal(dialog.get());

    // Idle is asked after the dialog has closed; a choice confirmed during a run is dropped.
    if (dialog->Confirmed && (!GCommand || GCommand->Idle)) {
        const TListUpdate update(Tree);
        data->Data.FormatIndex = dialog->FormatIndex();
        data->Data.SavePath = dialog->Directory();
        Tree->InvalidateNode(Node);
    }
}
