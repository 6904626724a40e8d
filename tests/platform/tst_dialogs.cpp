/*
 * Checks the file, folder and message dialogs, link opening, modal display and file sizes of the
 * platform layer. Some tests put a seam object on the stack, which answers the calls from its
 * queue or a fixed value and records them. The tests named "real" open the actual window, and
 * since that call blocks, they first queue a zero-delay timer. Its callback runs inside the
 * window's own event loop, finds the active modal widget, inspects it or types into it, and closes
 * it. What it saw travels back in captured locals that are compared once the call has returned.
 */
#include "core/exceptions.h"
#include "core/filesize.h"
#include "platform/dialogs.h"
#include "platform/messagebox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <memory>

#include <unistd.h>

namespace {
// Key presses with their text, letters beyond Latin-1 included.
void TypeInto(QWidget* widget, const QString& text)
{
    // A line edit inserts the text a key event carries, so the key code may stay unknown. The loop
    // goes by UTF-16 units, one event for each.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with _data appended has
// added, and fetches the columns by name.
class TestDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseFileFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("descriptions");
        QTest::addColumn<QStringList>("qtFilters");
        // The pattern *.* is expected to turn into *, which in Qt's matching also takes names
        // without a dot.
        QTest::newRow("video and all files")
            << "All Supported Formats|*.mpg;*.mpeg;*.wmv;*.avi;*.vob;*.mov;*.mp2;*.mpv;*.mp4;*.flv|All Files|*.*"
            << QStringList{"All Supported Formats", "All Files"}
            << QStringList{"All Supported Formats (*.mpg *.mpeg *.wmv *.avi *.vob *.mov *.mp2 *.mpv *.mp4 *.flv)", "All Files (*)"};
        // The bracket in the description stays, and the patterns get a bracket of their own behind
        // it, so (*.zfl) appears twice.
        QTest::newRow("description with its own bracket")
            << "Zavo File List File (*.zfl)|*.zfl" << QStringList{"Zavo File List File (*.zfl)"}
            << QStringList{"Zavo File List File (*.zfl) (*.zfl)"};
        // Split at the semicolons, the pattern part gives " *.txt ", an empty piece, "*.log" and
        // another empty piece. Trimming and dropping the empty ones leaves *.txt and *.log, and
        // the closing bar starts no second entry.
        QTest::newRow("blanks and empty patterns dropped")
            << "Text| *.txt ;;*.log;|" << QStringList{"Text"} << QStringList{"Text (*.txt *.log)"};
        QTest::newRow("description without patterns") << "Anything" << QStringList{"Anything"} << QStringList{"Anything (*)"};
        QTest::newRow("empty") << "" << QStringList{} << QStringList{};
    }

    void parseFileFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, descriptions);
        QFETCH(QStringList, qtFilters);
        QStringList gotDescriptions, gotFilters;
        // Both lists are gathered from one parse, so equal positions belong to the same entry.
        for (const TFileFilter& entry : ParseFileFilter(filter)) {
            gotDescriptions << entry.Description;
            gotFilters << QtNameFilter(entry);
        }
        QCOMPARE(gotDescriptions, descriptions);
        QCOMPARE(gotFilters, qtFilters);
    }

    void fileDialogSeamAnswersInOrder()
    {
        TFileDialogSeam seam;
        // Open and save dialogs draw on the same queue: the first Execute gets the two files, the
        // second the cancel, and the save dialog the list file with filter 2.
        seam.QueueFiles({"/v/a.avi", "/v/b c.mp4"});
        seam.QueueCancel();
        seam.QueueFiles({"/l/list.zfl"}, 2);

        TOpenDialog open;
        open.Filter = "Video|*.avi|All|*.*";
        open.Options |= ofAllowMultiSelect;
        QVERIFY(open.Execute());
        QCOMPARE(open.Files, (QStringList{"/v/a.avi", "/v/b c.mp4"}));
        QCOMPARE(open.FileName, QString("/v/a.avi"));
        // Filters are counted from 1, and files queued without an index report the first.
        QCOMPARE(open.FilterIndex, 1);

        // A cancel keeps what the last confirmed choice left.
        QVERIFY(!open.Execute());
        QCOMPARE(open.FileName, QString("/v/a.avi"));

        TSaveDialog save;
        QVERIFY(save.Execute());
        QCOMPARE(save.FileName, QString("/l/list.zfl"));
        QCOMPARE(save.FilterIndex, 2);

        // Nothing queued: the dialog counts as cancelled.
        QVERIFY(!save.Execute());

        // Every Execute is recorded, the cancelled one and the one with nothing queued included,
        // so the first save is at index 2.
        QCOMPARE(seam.Calls.size(), size_t(4));
        QCOMPARE(seam.Calls[0].Kind, TFileDialogKind::Open);
        QCOMPARE(seam.Calls[0].Filter, QStringLiteral("Video|*.avi|All|*.*"));
        // The test itself added only ofAllowMultiSelect; the other two options are what a new
        // dialog starts with.
        QCOMPARE(seam.Calls[0].Options, TOpenOptions(ofHideReadOnly | ofEnableSizing | ofAllowMultiSelect));
        QCOMPARE(seam.Calls[2].Kind, TFileDialogKind::Save);
    }

    // The real dialog: the user sees the descriptions only, and gets every
    // chosen file back.
    void realOpenDialog()
    {
        QTemporaryDir dir;
        for (const char* name : {"a.avi", "b.mp4", "c.txt"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        TOpenDialog open;
        open.Filter = "All Supported Formats|*.avi;*.mp4|All Files|*.*";
        open.Options |= ofAllowMultiSelect;
        open.InitialDir = dir.path();

        QStringList shownFilters;
        // A start value other than the expected one, so a callback that never reached the dialog
        // fails the comparison.
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            mode = dialog->fileMode();
            // This is the object name inside Qt's own widget dialog. Without such a child
            // shownFilters stays empty and the comparison below fails.
            if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
                for (int i = 0; i < combo->count(); ++i)
                    shownFilters << combo->itemText(i);
            // Qt's dialog reads quoted words in its name field as a list, here two files.
            dialog->selectFile(QStringLiteral("\"a.avi\" \"b.mp4\""));
            // accept is protected in QFileDialog, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QVERIFY(open.Execute());
        QCOMPARE(mode, QFileDialog::ExistingFiles);
        QCOMPARE(shownFilters, (QStringList{"All Supported Formats", "All Files"}));
        QCOMPARE(open.Files.size(), 2);
        QCOMPARE(open.Files[0], dir.filePath("a.avi"));
        QCOMPARE(open.Files[1], dir.filePath("b.mp4"));
        QCOMPARE(open.FilterIndex, 1);
    }

    // What is typed into a dialog of one name is that name, whatever the
    // quotes, blanks and letters in it; Qt's dialog would read quotes as a
    // list of names and take a word of it.
    void realSingleNameDialogTakesTheTypedText_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("typed");
        QTest::newRow("save, quote inside") << true << "my\"list.zfl";
        // The whole text, quotes and blank included, is the name of one file. The test also
        // creates a.zfl and b.zfl, so taking it as a list would find real files.
        QTest::newRow("save, quoted words") << true << "\"a.zfl\" \"b.zfl\"";
        QTest::newRow("save, trailing quote") << true << "list.zfl\"";
        QTest::newRow("save, blanks around") << true << "  spaced name.zfl ";
        QTest::newRow("save, leading dashes") << true << "--list.zfl";
        QTest::newRow("save, letters beyond ASCII") << true << "\u00dcbung \u00e4.zfl";
        QTest::newRow("open, quote inside") << false << "my\"list.zfl";
        QTest::newRow("open, quoted words") << false << "\"a.zfl\" \"b.zfl\"";
        // No file of this name is created, yet the dialog is expected to confirm: choosing a name
        // to open does not depend on its existence.
        QTest::newRow("open, name that does not exist") << false << "gone\".zfl";
    }

    void realSingleNameDialogTakesTheTypedText()
    {
        QFETCH(bool, save);
        QFETCH(QString, typed);
        QTemporaryDir dir;
        // The words Qt would take, ready to be picked by mistake.
        for (const char* name : {"list.zfl", "a.zfl", "b.zfl", "my\"list.zfl", "\"a.zfl\" \"b.zfl\""}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The expected path holds the typed text unchanged, leading and trailing blanks included.
        const QString wanted = dir.filePath(typed);
        std::unique_ptr<TFileDialog> dialog;
        if (save)
            dialog = std::make_unique<TSaveDialog>();
        else
            dialog = std::make_unique<TOpenDialog>();
        dialog->Filter = "Zavo File List File|*.zfl";
        dialog->InitialDir = dir.path();
        // Two of the save rows name a file created just above. For the others remove returns
        // false, which changes nothing.
        if (save)
            QFile::remove(wanted); // a new file: no question

        bool typedIn = false;
        QStringList otherMarked;
        QTimer::singleShot(0, [&] {
            auto* window = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* edit = window ? window->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!edit)
                return;
            // Typing goes to the focused field of the active dialog; the
            // dialog rewrites a field without focus from its file list.
            window->activateWindow();
            if (!QTest::qWaitForWindowActive(window))
                return;
            edit->setFocus();
            edit->clear();
            TypeInto(edit, typed);
            // Read before Return is pressed, so a field that altered the text on the way is told
            // apart from a dialog that returned the wrong name.
            typedIn = edit->text() == typed;
            // The file list marks no other file as the chosen one.
            if (auto* view = window->findChild<QAbstractItemView*>(QStringLiteral("listView")))
                for (const QModelIndex& row : view->selectionModel()->selectedRows())
                    if (row.data().toString() != typed)
                        otherMarked << row.data().toString();
            QTest::keyClick(edit, Qt::Key_Return);
            // A dialog the key did not close must not hold the test.
            if (window->isVisible())
                window->reject();
        });
        const bool confirmed = dialog->Execute();
        // Checked ahead of the result, since the remaining comparisons mean nothing if the text
        // did not get into the field.
        QVERIFY(typedIn);
        QCOMPARE(otherMarked, QStringList());
        QVERIFY(confirmed);
        QCOMPARE(dialog->Files.size(), 1);
        QCOMPARE(dialog->FileName, wanted);
    }

    // A typed name of an existing file is asked about before it is replaced.
    void realSaveDialogAsksAboutATypedName()
    {
        QTemporaryDir dir;
        const QString typed = QStringLiteral("my\"list.zfl");
        QFile f(dir.filePath(typed));
        QVERIFY(f.open(QIODevice::WriteOnly));
        TSaveDialog dialog;
        dialog.Options |= ofOverwritePrompt;
        dialog.InitialDir = dir.path();
        // The seam answers the overwrite question with No for the first Return, which must leave
        // the dialog open. The callback then switches the answer to Yes, and the second Return
        // closes the dialog with the name confirmed.
        TMessageBoxSeam boxes(IDNO);
        bool asks = false;
        bool stayedOpen = false;
        QTimer::singleShot(0, [&] {
            auto* window = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* edit = window ? window->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!edit)
                return;
            asks = !window->testOption(QFileDialog::DontConfirmOverwrite);
            // Typing goes to the focused field of the active dialog; the
            // dialog rewrites a field without focus from its file list.
            window->activateWindow();
            if (!QTest::qWaitForWindowActive(window))
                return;
            edit->setFocus();
            TypeInto(edit, typed);
            QTest::keyClick(edit, Qt::Key_Return);
            stayedOpen = window->isVisible();
            boxes.Answer = IDYES;
            // The name is still in the field, so this asks the same question again; hence the two
            // recorded calls.
            QTest::keyClick(edit, Qt::Key_Return);
            if (window->isVisible())
                window->reject();
        });
        QVERIFY(dialog.Execute());
        QVERIFY(asks);
        QVERIFY(stayedOpen);
        QCOMPARE(boxes.Calls.size(), size_t(2));
        QCOMPARE(boxes.Calls[0].Text, QStringLiteral("my\"list.zfl already exists.\nDo you want to replace it?"));
        QCOMPARE(boxes.Calls[0].Flags, unsigned(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
        QCOMPARE(dialog.FileName, dir.filePath(typed));
    }

    // A question whose second button is the default takes Return as No.
    void realMessageBoxDefaultButton_data()
    {
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<int>("onReturn");
        QTest::newRow("yes/no") << unsigned(MB_YESNO) << int(IDYES);
        QTest::newRow("yes/no, second default") << unsigned(MB_YESNO | MB_DEFBUTTON2) << int(IDNO);
        QTest::newRow("ok/cancel, second default") << unsigned(MB_OKCANCEL | MB_DEFBUTTON2) << int(IDCANCEL);
    }

    void realMessageBoxDefaultButton()
    {
        QFETCH(unsigned, flags);
        QFETCH(int, onReturn);
        QTimer::singleShot(0, [] {
            // The key goes to the box and not to a particular button, so the default button is the
            // one that takes it.
            if (QWidget* box = QApplication::activeModalWidget())
                QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(MessageBox(nullptr, QStringLiteral("a.zfl already exists."), QStringLiteral("t"), flags | MB_ICONWARNING), onReturn);
    }

    // Escape or the window's close answers no question: IDCANCEL, never
    // the No that may give something up; a notice is still acknowledged.
    void realMessageBoxDismissed_data()
    {
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<bool>("byClose");
        QTest::addColumn<int>("answer");
        QTest::newRow("yes/no, Escape") << unsigned(MB_YESNO) << false << int(IDCANCEL);
        QTest::newRow("yes/no, closed") << unsigned(MB_YESNO) << true << int(IDCANCEL);
        QTest::newRow("yes/no second default, Escape") << unsigned(MB_YESNO | MB_DEFBUTTON2) << false << int(IDCANCEL);
        QTest::newRow("yes/no/cancel, closed") << unsigned(MB_YESNOCANCEL) << true << int(IDCANCEL);
        // A box with only OK has nothing to decline, so Escape gives IDOK where the question rows
        // give IDCANCEL.
        QTest::newRow("ok, Escape") << unsigned(MB_OK) << false << int(IDOK);
    }

    void realMessageBoxDismissed()
    {
        QFETCH(unsigned, flags);
        QFETCH(bool, byClose);
        QFETCH(int, answer);
        // Minus one means the callback found no box, which differs from a box without visible
        // buttons.
        int visibleButtons = -1;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            visibleButtons = 0;
            // Counted before the box is dismissed, because a closed box shows no buttons. Hidden
            // buttons add nothing to the sum.
            for (const QPushButton* button : box->findChildren<QPushButton*>())
                visibleButtons += button->isVisible();
            if (byClose)
                box->close();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        QCOMPARE(MessageBox(nullptr, QStringLiteral("Restore?"), QStringLiteral("t"), flags | MB_ICONQUESTION), answer);
        // The low four bits select the button set. For MB_YESNO | MB_DEFBUTTON2 the mask removes
        // the default-button flag and leaves MB_YESNO, so two buttons are expected; the
        // three-button case is the MB_YESNOCANCEL row.
        QCOMPARE(visibleButtons, (flags & 0x0F) == MB_YESNO ? 2 : (flags & 0x0F) == MB_OK ? 1 : 3);
    }

    void folderChooserSeam()
    {
        TFolderChooserSeam seam;
        // Two answers serve three calls. The last call finds the queue used up, returns an empty
        // path and is still recorded.
        seam.Answers = {"/srv/out", ""};
        QWidget owner;
        QCOMPARE(ChooseFolder(&owner, "Save Directory", ""), QString("/srv/out"));
        QCOMPARE(ChooseFolder(nullptr, "Save Directory", "/tmp"), QString());
        QCOMPARE(ChooseFolder(nullptr, "t", ""), QString()); // queue empty
        QCOMPARE(seam.Calls.size(), size_t(3));
        QCOMPARE(seam.Calls[0].Title, QStringLiteral("Save Directory"));
        // Compares the pointer itself, so the recorded owner is the very widget passed in.
        QCOMPARE(seam.Calls[0].Owner, &owner);
        QCOMPARE(seam.Calls[1].InitialFolder, QStringLiteral("/tmp"));
    }

    void realFolderChooserOpensOnInitialFolder()
    {
        QTemporaryDir dir;
        QString shownDir;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shownDir = dialog->directory().absolutePath();
            dialog->reject();
        });
        // Rejecting the dialog gives an empty path, not the folder it was opened on.
        QCOMPARE(ChooseFolder(nullptr, "Save Directory", dir.path()), QString());
        QCOMPARE(shownDir, dir.path());
    }

    void openUrlSeam()
    {
        // The argument is the result OpenUrl reports; the address is recorded even though opening
        // counts as failed.
        TOpenUrlSeam seam(false);
        QVERIFY(!OpenUrl(QStringLiteral("https://example.invalid/support.html")));
        QCOMPARE(seam.Urls, QStringList{"https://example.invalid/support.html"});
    }

    void modalSeamRunsActionsAndClosesUnansweredForms()
    {
        TModalSeam seam;
        // Each shown form takes the next action. The first is accepted by its action. The second
        // only gets a title, so the seam has to reject it, or ShowModal would not return. The
        // third finds no action left and is rejected as well.
        seam.Actions.push_back([](QDialog* d) { d->accept(); });
        seam.Actions.push_back([](QDialog* d) { d->setWindowTitle("left open"); });
        QDialog first, second, third;
        QCOMPARE(ShowModal(&first), int(QDialog::Accepted));
        QCOMPARE(ShowModal(&second), int(QDialog::Rejected));
        QCOMPARE(second.windowTitle(), QStringLiteral("left open"));
        QCOMPARE(ShowModal(&third), int(QDialog::Rejected));
        QCOMPARE(seam.Shown, 3);
    }

    void fileSizeOf()
    {
        QTemporaryDir dir;
        const QString big = dir.filePath("a b.avi");
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Sparse: the size is beyond 32 bits without the disk space.
            QVERIFY(f.resize(qint64(5) * 1024 * 1024 * 1024 + 7));
        }
        QCOMPARE(FileSizeOf(big), qint64(5) * 1024 * 1024 * 1024 + 7);
        // A folder exists but has no file size, so it gives zero, while the missing name below
        // throws.
        QCOMPARE(FileSizeOf(dir.path()), qint64(0));

        try {
            FileSizeOf(dir.filePath("gone.avi"));
            QFAIL("no exception");
        } catch (const EOSError& e) {
            // The exception carries the system's error number, so callers can tell a missing file
            // from other failures.
            QCOMPARE(e.ErrorCode(), ENOENT);
        }
    }

    // A symbolic link has its target's size; a link to a folder or to
    // nothing has none.
    void fileSizeOfFollowsLinks_data()
    {
        QTest::addColumn<QString>("target"); // the link's text; empty: a plain file of 7 bytes
        QTest::addColumn<qint64>("size");
        QTest::newRow("plain file") << QString() << qint64(7);
        QTest::newRow("link to a file") << QStringLiteral("data.avi") << qint64(1000);
        // The chain runs from entry.avi over hop.avi to data.avi. A link's own size is the length
        // of its text, 7 bytes for hop.avi, so 1000 shows that the final file was measured.
        QTest::newRow("link to a link to a file") << QStringLiteral("hop.avi") << qint64(1000);
        QTest::newRow("link to a folder") << QStringLiteral("sub") << qint64(0);
        // The link itself exists, so this is expected to give zero and not the exception that a
        // missing name causes.
        QTest::newRow("dangling link") << QStringLiteral("/gone/for/good.avi") << qint64(0);
        // The link is named entry.avi too, so it points at itself and cannot be resolved.
        QTest::newRow("link in a loop") << QStringLiteral("entry.avi") << qint64(0);
    }

    void fileSizeOfFollowsLinks()
    {
        QFETCH(QString, target);
        QFETCH(qint64, size);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        {
            // The block closes the file at its end, which writes out buffered bytes before any
            // size is asked for.
            QFile data(dir.filePath(QStringLiteral("data.avi")));
            QVERIFY(data.open(QIODevice::WriteOnly));
            QCOMPARE(data.write(QByteArray(1000, 'x')), qint64(1000));
        }
        // A relative link text is resolved from the folder holding the link, so the test does not
        // depend on the current directory.
        QCOMPARE(::symlink("data.avi", dir.filePath(QStringLiteral("hop.avi")).toLocal8Bit().constData()), 0);
        const QString name = dir.filePath(QStringLiteral("entry.avi"));
        // An empty target selects the plain file. In the other rows entry.avi is a link, and the
        // target need not exist for symlink to succeed.
        if (target.isEmpty()) {
            QFile plain(name);
            QVERIFY(plain.open(QIODevice::WriteOnly));
            QCOMPARE(plain.write("1234567"), qint64(7));
        } else {
            QCOMPARE(::symlink(target.toLocal8Bit().constData(), name.toLocal8Bit().constData()), 0);
        }
        QCOMPARE(FileSizeOf(name), size);
    }
};

// The dialogs need a full QApplication, which this macro creates before the tests run.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
