#include "platform/dialogs.h"

#include "core/codepage.h"
#include "platform/messagebox.h"

#include <QAbstractItemView>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace {
template<typename Seam> Seam*& activeSeam()
{
    static Seam* seam = nullptr;
    return seam;
}

QStringList qtNameFilters(const QString& filter)
{
    QStringList result;
    for (const TFileFilter& entry : ParseFileFilter(filter))
        result << QtNameFilter(entry);
    return result;
}
} // namespace

std::vector<TFileFilter> ParseFileFilter(const QString& filter)
{
    std::vector<TFileFilter> result;
    if (filter.isEmpty())
        return result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        TFileFilter entry;
        entry.Description = parts[i];
        if (i + 1 < parts.size()) {
            for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'))) {
                const QString trimmed = pattern.trimmed();
                if (!trimmed.isEmpty())
                    entry.Patterns << trimmed;
            }
        }
        // A trailing "|" leaves an empty entry that names nothing.
        if (!entry.Description.isEmpty() || !entry.Patterns.isEmpty())
            result.push_back(std::move(entry));
    }
    return result;
}

QString QtNameFilter(const TFileFilter& entry)
{
    QStringList patterns;
    for (const QString& pattern : entry.Patterns)
        patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
    if (patterns.isEmpty())
        patterns << QStringLiteral("*");
    // The dialog is told to hide this bracket, so the user sees the
    // description exactly as written.
    return entry.Description + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// --- file dialogs -----------------------------------------------------------

namespace {
// Qt's own file dialog reads quotes in the typed name as a list of names
// ("a" "b"), and then uses the second word of my"list.zfl. A dialog that
// takes one name takes the typed text whole instead, quotes and all; a text
// without quotes Qt already reads as one name. A platform's native dialog
// has no such field and is left alone. (No Q_OBJECT: with it Qt would never
// offer the native dialog.)
class TFileDialogWindow : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    // Call once the dialog is set up, before it is shown.
    void WatchTypedName()
    {
        QLineEdit* edit = TypedName();
        if (!edit || !SingleName())
            return;
        // Connected after Qt's own handler, so this runs last.
        QObject::connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!text.contains(QLatin1Char('"')))
                return;
            // Qt marks the files named by the words it read in the list;
            // none of them is the one typed.
            if (auto* view = findChild<QAbstractItemView*>(QStringLiteral("listView")); view && view->selectionModel()) {
                for (const QModelIndex& row : view->selectionModel()->selectedRows())
                    if (row.data().toString() != text)
                        view->selectionModel()->select(row, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
            }
            // Qt disables its button for some quoted texts (a trailing quote
            // leaves it an empty last word); as one name, any text is a name.
            if (QPushButton* button = AcceptButton())
                button->setEnabled(true);
        });
    }

    // What the dialog was accepted with.
    QStringList ChosenFiles() const { return FChosen.isEmpty() ? selectedFiles() : QStringList{FChosen}; }

    void accept() override
    {
        QLineEdit* edit = TypedName();
        const QString typed = edit ? edit->text() : QString();
        if (!SingleName() || !typed.contains(QLatin1Char('"'))) {
            QFileDialog::accept();
            return;
        }
        const QString path = QDir::cleanPath(directory().absoluteFilePath(typed));
        const QFileInfo info(path);
        if (info.isDir()) {
            setDirectory(path);
            edit->clear();
            return;
        }
        // The questions and the wording of Qt's dialog.
        if (acceptMode() == AcceptSave && info.exists() && !testOption(DontConfirmOverwrite)
            && MessageBox(this, QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(info.fileName()), windowTitle(),
                   MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
                != IDYES)
            return;
        if (fileMode() == ExistingFile && !info.exists()) {
            MessageBox(this, QStringLiteral("%1\nFile not found.\nPlease verify the correct file name was given.").arg(info.fileName()),
                windowTitle(), MB_OK | MB_ICONWARNING);
            return;
        }
        FChosen = path;
        QDialog::accept();
    }

private:
    bool SingleName() const { return fileMode() == AnyFile || fileMode() == ExistingFile; }

    // The name field of Qt's own dialog; none while a native one is used.
    QLineEdit* TypedName() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

    QPushButton* AcceptButton() const
    {
        auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        return buttons ? buttons->button(acceptMode() == AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save) : nullptr;
    }

    QString FChosen;
};
} // namespace

TFileDialogSeam::TFileDialogSeam()
    : FPrevious(activeSeam<TFileDialogSeam>())
{
    activeSeam<TFileDialogSeam>() = this;
}

TFileDialogSeam::~TFileDialogSeam()
{
    activeSeam<TFileDialogSeam>() = FPrevious;
}

void TFileDialogSeam::QueueFiles(QStringList files, int filterIndex)
{
    Answers.push_back(TAnswer{true, std::move(files), filterIndex});
}

void TFileDialogSeam::QueueCancel()
{
    Answers.push_back(TAnswer{});
}

TFileDialog::TFileDialog(QWidget* owner)
    : TFileDialog(owner, TFileDialogKind::Open)
{
}

TFileDialog::TFileDialog(QWidget* owner, TFileDialogKind kind)
    : FOwner(owner)
    , FKind(kind)
{
}

TOpenDialog::TOpenDialog(QWidget* owner)
    : TFileDialog(owner, TFileDialogKind::Open)
{
}

TSaveDialog::TSaveDialog(QWidget* owner)
    : TFileDialog(owner, TFileDialogKind::Save)
{
}

bool TFileDialog::Execute()
{
    if (TFileDialogSeam* seam = activeSeam<TFileDialogSeam>()) {
        seam->Calls.push_back(TFileDialogCall{FKind, AnsiToWide(Filter), FilterIndex, Options, AnsiToWide(Title), InitialDir, FileName});
        if (seam->Answers.empty())
            return false;
        TFileDialogSeam::TAnswer answer = std::move(seam->Answers.front());
        seam->Answers.pop_front();
        if (!answer.Confirmed)
            return false;
        Files = std::move(answer.Files);
        FileName = Files.isEmpty() ? QString() : Files.front();
        if (answer.FilterIndex > 0)
            FilterIndex = answer.FilterIndex;
        return true;
    }

    TFileDialogWindow dialog(FOwner);
    dialog.setAcceptMode(FKind == TFileDialogKind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (FKind == TFileDialogKind::Save)
        dialog.setFileMode(QFileDialog::AnyFile);
    else if (Options & ofAllowMultiSelect)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else if (Options & ofFileMustExist)
        dialog.setFileMode(QFileDialog::ExistingFile);
    else
        dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(Options & ofOverwritePrompt));
    dialog.setSizeGripEnabled(Options & ofEnableSizing);
    if (!Title.empty())
        dialog.setWindowTitle(AnsiToWide(Title));

    const QStringList filters = qtNameFilters(AnsiToWide(Filter));
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (FilterIndex >= 1 && FilterIndex <= filters.size())
            dialog.selectNameFilter(filters[FilterIndex - 1]);
    }
    if (!InitialDir.isEmpty())
        dialog.setDirectory(InitialDir);
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);

    dialog.WatchTypedName();
    if (dialog.exec() != QDialog::Accepted)
        return false;

    Files = dialog.ChosenFiles();
    FileName = Files.isEmpty() ? QString() : Files.front();
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    if (chosen >= 0)
        FilterIndex = int(chosen) + 1;
    return true;
}

// --- folder chooser ---------------------------------------------------------

TFolderChooserSeam::TFolderChooserSeam()
    : FPrevious(activeSeam<TFolderChooserSeam>())
{
    activeSeam<TFolderChooserSeam>() = this;
}

TFolderChooserSeam::~TFolderChooserSeam()
{
    activeSeam<TFolderChooserSeam>() = FPrevious;
}

QString ChooseFolder(QWidget* owner, const QString& title, const QString& initialFolder)
{
    if (TFolderChooserSeam* seam = activeSeam<TFolderChooserSeam>()) {
        seam->Calls.push_back(TFolderChooserCall{title, initialFolder, owner});
        if (seam->Answers.empty())
            return QString();
        QString answer = std::move(seam->Answers.front());
        seam->Answers.pop_front();
        return answer;
    }

    QFileDialog dialog(owner, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!initialFolder.isEmpty())
        dialog.setDirectory(initialFolder);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // Only a place with a local path counts as a folder.
    const QList<QUrl> urls = dialog.selectedUrls();
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return QString();
    return urls.front().toLocalFile();
}

// --- web pages --------------------------------------------------------------

TOpenUrlSeam::TOpenUrlSeam(bool result)
    : Result(result)
    , FPrevious(activeSeam<TOpenUrlSeam>())
{
    activeSeam<TOpenUrlSeam>() = this;
}

TOpenUrlSeam::~TOpenUrlSeam()
{
    activeSeam<TOpenUrlSeam>() = FPrevious;
}

bool OpenUrl(const QString& url)
{
    if (TOpenUrlSeam* seam = activeSeam<TOpenUrlSeam>()) {
        seam->Urls << url;
        return seam->Result;
    }
    return QDesktopServices::openUrl(QUrl(url));
}

// --- modal forms ------------------------------------------------------------

TModalSeam::TModalSeam()
    : FPrevious(activeSeam<TModalSeam>())
{
    activeSeam<TModalSeam>() = this;
}

TModalSeam::~TModalSeam()
{
    activeSeam<TModalSeam>() = FPrevious;
}

int ShowModal(QDialog* dialog)
{
    if (TModalSeam* seam = activeSeam<TModalSeam>()) {
        ++seam->Shown;
        std::function<void(QDialog*)> action;
        if (!seam->Actions.empty()) {
            action = std::move(seam->Actions.front());
            seam->Actions.pop_front();
        }
        QPointer<QDialog> guard(dialog);
        QTimer::singleShot(0, dialog, [guard, action = std::move(action)] {
            if (guard && action)
                action(guard);
            // A form the action left open would block the test forever.
            if (guard && guard->isVisible())
                guard->reject();
        });
    }
    return dialog->exec();
}
