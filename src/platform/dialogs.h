#pragma once

// The file open and save dialogs, the folder chooser and web pages, each with a test seam.

#include "core/tobject.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class QDialog;
class QWidget;

// One entry of a "Desc|*.a;*.b|Desc2|*.c" filter.
struct TFileFilter
{
    QString Description;
    QStringList Patterns; // as written, e.g. "*.mpg"; "*.*" stays "*.*"
};

// Splits a "Desc|*.a;*.b|…" filter into its entries; a trailing description
// without patterns gets none. Empty patterns and empty entries are dropped.
std::vector<TFileFilter> ParseFileFilter(const QString& filter);

// The QFileDialog name filter of one entry: "Desc (*.a *.b)". "*.*" matches
// every name on this system, so it becomes "*".
QString QtNameFilter(const TFileFilter& entry);

// Dialog options of the system; only the ones the program relies on.
enum TOpenOption : unsigned {
    ofHideReadOnly = 0x1,
    ofAllowMultiSelect = 0x2,
    ofEnableSizing = 0x4,
    ofFileMustExist = 0x8,
    ofOverwritePrompt = 0x10,
};
using TOpenOptions = unsigned;

enum class TFileDialogKind { Open, Save };

// What a dialog was asked to show; recorded by the seam.
struct TFileDialogCall
{
    TFileDialogKind Kind = TFileDialogKind::Open;
    QString Filter;
    int FilterIndex = 1;
    TOpenOptions Options = 0;
    QString Title;
    QString InitialDir;
    QString FileName;
};

// Common part of the open and save dialogs. Filter and Title are the
// program's 8-bit texts; FilterIndex counts from 1 as the system's dialogs do.
class TFileDialog : public TObject
{
public:
    explicit TFileDialog(QWidget* owner = nullptr);

    std::string Filter;
    int FilterIndex = 1;
    TOpenOptions Options = ofHideReadOnly | ofEnableSizing;
    std::string Title;
    QString InitialDir;
    QString FileName; // the first chosen file after Execute
    QStringList Files; // every chosen file, in the dialog's order

    // Shows the dialog modally; true when the user confirmed. On cancel
    // FileName, Files and FilterIndex keep their values.
    bool Execute();

protected:
    TFileDialog(QWidget* owner, TFileDialogKind kind);

private:
    QWidget* FOwner;
    TFileDialogKind FKind;
};

class TOpenDialog : public TFileDialog
{
public:
    explicit TOpenDialog(QWidget* owner = nullptr);
};

class TSaveDialog : public TFileDialog
{
public:
    explicit TSaveDialog(QWidget* owner = nullptr);
};

// Test seam for the file dialogs: while one exists, every Execute() is
// recorded in Calls and answered from the queue instead of being shown. An
// empty queue answers "cancelled".
class TFileDialogSeam
{
public:
    TFileDialogSeam();
    ~TFileDialogSeam();
    TFileDialogSeam(const TFileDialogSeam&) = delete;
    TFileDialogSeam& operator=(const TFileDialogSeam&) = delete;

    struct TAnswer
    {
        bool Confirmed = false;
        QStringList Files;
        int FilterIndex = 0; // 0 keeps the dialog's own FilterIndex
    };

    void QueueFiles(QStringList files, int filterIndex = 0);
    void QueueCancel();

    std::deque<TAnswer> Answers;
    std::vector<TFileDialogCall> Calls;

private:
    TFileDialogSeam* FPrevious;
};

// The system's folder chooser: returns the chosen folder's local path, or an
// empty string when cancelled. Opens on initialFolder when it is not empty.
QString ChooseFolder(QWidget* owner, const QString& title, const QString& initialFolder);

struct TFolderChooserCall
{
    QString Title;
    QString InitialFolder;
    QWidget* Owner = nullptr;
};

// Test seam for the folder chooser: answers from the queue (an empty string
// is a cancel; an empty queue answers cancel) and records every call.
class TFolderChooserSeam
{
public:
    TFolderChooserSeam();
    ~TFolderChooserSeam();
    TFolderChooserSeam(const TFolderChooserSeam&) = delete;
    TFolderChooserSeam& operator=(const TFolderChooserSeam&) = delete;

    std::deque<QString> Answers;
    std::vector<TFolderChooserCall> Calls;

private:
    TFolderChooserSeam* FPrevious;
};

// Opens a web page in the user's browser. Returns whether the desktop
// accepted the request.
bool OpenUrl(const QString& url);

// Test seam for OpenUrl: records the addresses instead of opening them.
class TOpenUrlSeam
{
public:
    explicit TOpenUrlSeam(bool result = true);
    ~TOpenUrlSeam();
    TOpenUrlSeam(const TOpenUrlSeam&) = delete;
    TOpenUrlSeam& operator=(const TOpenUrlSeam&) = delete;

    bool Result;
    QStringList Urls;

private:
    TOpenUrlSeam* FPrevious;
};

// Shows a form modally and returns QDialog's result. Every modal form of the
// program goes through here so that tests can answer it.
int ShowModal(QDialog* dialog);

// Test seam for modal forms: while one exists, each ShowModal runs the next
// queued action on the shown form from inside its modal loop (the action
// drives it: keys, clicks, close). With no action left the form is closed
// at once, so a test can never hang on a form nobody answers.
class TModalSeam
{
public:
    TModalSeam();
    ~TModalSeam();
    TModalSeam(const TModalSeam&) = delete;
    TModalSeam& operator=(const TModalSeam&) = delete;

    std::deque<std::function<void(QDialog*)>> Actions;
    int Shown = 0;

private:
    TModalSeam* FPrevious;
};
