#pragma once

// The Add Files dialog (TaddDlg) and the flow that leads through it.

#include "list/fileFormatDlg.h"

#include <QStringList>

#include <functional>

class QWidget;

// The Add Files dialog: lists the chosen files and lets the user pick one
// profile and, if wished, one output folder for all of them.
class TaddDlg : public TFileFormatDlg
{
public:
    TaddDlg();

    // Fills the file list and the five information lines.
    void ShowFiles(const QStringList& files);

    void ComboBox1Change();
    void btDirectoryClick() override;

private:
    QString SaveToLine() const;
};

// The dialog of the add flow while it exists, otherwise none.
extern TaddDlg* addDlg;

// The filter of the add flow's file dialog.
extern const char* const AddFilesFilter;

// The add flow behind the main window's Add command: file dialog, Add Files
// dialog, new list items. mainWindow (may be none) is repainted once the
// file dialog has gone; refreshCounter runs at the end, whether or not files
// were added, but not when the flow failed.
void AddFilesFlow(QWidget* mainWindow, const std::function<void()>& refreshCounter);

// The add flow from the Add Files dialog on, for files that came another way
// (a drop, the command line): the dialog, then the new list items.
// refreshCounter runs at the end, as in AddFilesFlow.
void AddFilesDialogFlow(const QStringList& files, const std::function<void()>& refreshCounter);
