/*
 * Leads from chosen files to new list items. AddFilesFlow asks for the files and passes them to
 * AddFilesDialogFlow, which shows a TaddDlg and, once it is confirmed, gives the files to the item
 * manager and then to the tree manager. The dialog's memo mirrors its profile and folder fields,
 * by fixed line numbers.
 */
#include "list/addForm.h"

#include "controls/FlatEditUnit.h"
#include "controls/MyListBox.h"
#include "list/itemManager.h"
#include "list/treeManager.h"
#include "platform/dialogs.h"

#include <QScopeGuard>
#include <QWidget>

#include <memory>

TaddDlg* addDlg = nullptr;

const char* const AddFilesFilter = "All Supported Formats|*.mpg;*.mpeg;*.wmv;*.avi;*.vob;*.mov;*.mp2;*.mpv;*.mp4;*.flv|All Files|*.*";

TaddDlg::TaddDlg()
    : TFileFormatDlg(QStringLiteral("Add Files"))
{
    // A pick by the user, not the selection the dialog makes itself.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
}

QString TaddDlg::SaveToLine() const
{
    const QString folder = etDirectory->text();
    return QStringLiteral("save to: %1").arg(folder.isEmpty() ? QStringLiteral("use global path") : folder);
}

void TaddDlg::ShowFiles(const QStringList& files)
{
    for (const QString& file : files)
        MyListBox1->addItem(file);
    AddMemoLine(QStringLiteral("file count: %1").arg(files.size()));
    AddMemoLine(QStringLiteral("format: %1").arg(ComboBox1->currentText()));
    AddMemoLine(SaveToLine());
    AddMemoLine(QStringLiteral("Ready to go...click OK"));
    AddMemoLine(QStringLiteral("Cancel the operation...click Cancel"));
}

void TaddDlg::ComboBox1Change()
{
    SetMemoLine(1, QStringLiteral("format: %1").arg(ComboBox1->currentText()));
}

void TaddDlg::btDirectoryClick()
{
    // A cancelled choice keeps the folder field, and the line tells what the
    // field holds, so the memo never promises another folder than the items get.
    ChooseDirectory();
    SetMemoLine(2, SaveToLine());
}

void AddFilesFlow(QWidget* mainWindow, const std::function<void()>& refreshCounter)
{
    QStringList files;
    bool chosen = false;
    {
        TOpenDialog dialog(nullptr);
        dialog.Filter = AddFilesFilter;
        // The filter index counts from 1, so this selects the supported formats.
        dialog.FilterIndex = 1;
        dialog.Options |= ofAllowMultiSelect;
        chosen = dialog.Execute();
        if (chosen)
            files = dialog.Files;
        if (mainWindow)
            mainWindow->repaint();
    }

    if (chosen)
        AddFilesDialogFlow(files, {});

    if (refreshCounter)
        refreshCounter();
}

void AddFilesDialogFlow(const QStringList& files, const std::function<void()>& refreshCounter)
{
    {
        std::unique_ptr<TaddDlg> dialog(new TaddDlg());
        addDlg = dialog.get();
        // Declared after the dialog and so destroyed before it: addDlg is already null when the
        // dialog is deleted, also when an exception leaves the block.
        const auto clear = qScopeGuard([] { addDlg = nullptr; });

        dialog->ShowFiles(files);
        ShowModal(dialog.get());
        if (dialog->Confirmed) {
            const int format = dialog->FormatIndex();
            const QString folder = dialog->Directory();
            try {
                // Both steps get the same files in the same order, since the pending items are
                // paired with them.
                for (const QString& file : files)
                    GItemManager->AddItem(file, format, folder);
                GTreeManager->AddItems(&files);
            } catch (...) {
                // Left-over pending items would pair with the next add's files.
                GItemManager->ClearItems();
                throw;
            }
        }
    }

    // Outside the block, so the dialog is gone by now; an exception passes this by.
    if (refreshCounter)
        refreshCounter();
}
