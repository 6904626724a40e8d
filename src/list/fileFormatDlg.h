#pragma once

// The window the Add Files and Item Property dialogs share (TFileFormatDlg).

#include "core/tobject.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>

class QPlainTextEdit;
class QToolButton;
class TLabel;
class TLinePanel;
class TMyButtonEx;
class TMyFlatComboBox;
class TMyFlatEdit;
class TMyListBox;

// The window the Add Files and Item Property dialogs share: the files, a
// profile choice, an output folder and an information memo, with OK and
// Cancel. Created for one use, shown modally, read after it has closed.
class TFileFormatDlg : public QDialog, public TObject
{
public:
    ~TFileFormatDlg() override;

    TLinePanel* LinePanel1;
    TMyListBox* MyListBox1;
    TMyFlatComboBox* ComboBox1;
    TLabel* Label2;
    TMyFlatEdit* etDirectory;
    QToolButton* btDirectory;
    TLabel* Label1;
    TLinePanel* LinePanel2;
    QPlainTextEdit* Memo1;
    TMyButtonEx* btnCancel;
    TMyButtonEx* btnOk;
    QList<QImage> PngImageList1; // the one 32 x 32 picture beside every file

    // Set by OK; read once the dialog has closed.
    bool Confirmed = false;

    // The memo's lines; SetMemoLine replaces one in place (EListError when
    // there is no such line).
    QStringList MemoLines() const;
    void AddMemoLine(const QString& line);
    void SetMemoLine(int index, const QString& line);

    // The folder field.
    QString Directory() const;
    void SetDirectory(const QString& folder);

    // Index of the chosen profile, -1 when none.
    int FormatIndex() const;
    // Selects profile Number; none for a number the catalogue lacks.
    void SetFormatIndex(int Number);

    void btnOkClick();
    void btnCancelClick();
    virtual void btDirectoryClick() = 0;

protected:
    explicit TFileFormatDlg(const QString& caption);

    // Asks the folder chooser; a chosen folder goes into the folder field
    // ending with "/". False when nothing was chosen.
    bool ChooseDirectory();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormKeyDown(int key);
    void Memo1Enter(Qt::FocusReason reason);
    void PreviewKeys(QWidget* widget);

    QPointer<QWidget> FMainWindow;
    bool FPlaced = false;
};
