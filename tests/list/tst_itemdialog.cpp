/*
 * Drives the item property dialog through GTreeManager->ShowProperties and checks what it leaves
 * in the row. Each test builds a TDialogFixture, adds a row for a file and, where the dialog is
 * expected, queues an action in TModalSeam before making the call. The action receives the open
 * dialog, works its controls with real key and mouse events and copies out what it saw. The
 * comparisons after the call read those copies and the row's record, so the action must have run
 * by the time ShowProperties returns. The last test also runs the command queue, to see when a
 * confirmed change reaches the row.
 */
#include "list/dialogfixture.h"

#include "controls/FlatEditUnit.h"
#include "controls/MyButtonEx.h"
#include "controls/MyListBox.h"
#include "core/exceptions.h"
#include "list/ItemForm.h"
#include "platform/dialogs.h"

#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

#include <cerrno>

namespace {
// Accepts the dialog only if it has the right type and is also the one ItemDlg points to.
// Otherwise the result is null and the action returns at once, which leaves its captured results
// at their initial values for the checks after the call.
TItemDlg* Dialog(QDialog* d)
{
    auto* dialog = dynamic_cast<TItemDlg*>(d);
    return dialog == ItemDlg ? dialog : nullptr;
}

// A source file of the given size; sparse, so sizes beyond 4 GiB cost nothing.
QString MakeSource(const QTemporaryDir& dir, const QString& name, qint64 size)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // The QFile closes when the function returns, so the size is in place before a row refers to
    // the path.
    if (file.open(QIODevice::WriteOnly))
        file.resize(size);
    return path;
}

// Copies of what the dialog showed. The tests compare them after ShowProperties has returned, when
// ItemDlg is null again and the controls can no longer be asked.
struct TSeen
{
    bool Shown = false;
    QStringList Listed;
    // Starts at -2 because -1 is a genuine answer, a combo box without a selection. A test that
    // expects -1 therefore cannot pass on a record that was never filled.
    int Format = -2;
    QString ComboText;
    QString Folder;
    QStringList Memo;
};

void Record(TItemDlg* dialog, TSeen& seen)
{
    // Shown tells an action that reached the dialog from one that returned early.
    seen.Shown = true;
    seen.Listed = dialog->MyListBox1->Items();
    seen.Format = dialog->ComboBox1->currentIndex();
    seen.ComboText = dialog->ComboBox1->currentText();
    seen.Folder = dialog->etDirectory->text();
    seen.Memo = dialog->MemoLines();
}
} // namespace

class TestItemDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensWithTheItemAndOkKeepsIt()
    {
        TDialogFixture fixture;
        QTemporaryDir sources;
        const QString file = MakeSource(sources, QStringLiteral("a b.avi"), 1234);
        PVirtualNode node = fixture.AddRow(file, 3, QStringLiteral("/srv/out/"));
        TModalSeam modal;
        TSeen seen;
        // A failing QCOMPARE in here returns from the lambda only. The test function goes on after
        // the call, which is why it checks seen.Shown first.
        modal.Actions.push_back([&](QDialog* d) {
            TItemDlg* dialog = Dialog(d);
            if (!dialog)
                return;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Item Property"));
            Record(dialog, seen);
            QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        });

        GTreeManager->ShowProperties(node);

        QVERIFY(seen.Shown);
        QCOMPARE(seen.Listed, QStringList{file});
        QCOMPARE(seen.Format, 3);
        // Index 3 counts from zero, so it names the fourth profile of the fixture's catalogue.
        QCOMPARE(seen.ComboText, QStringLiteral("Profile D"));
        QCOMPARE(seen.Folder, QStringLiteral("/srv/out/"));
        // The memo gives the bare file name without its folder; the blank in the name must
        // survive.
        QCOMPARE(seen.Memo, (QStringList{"file name: a b.avi", "file size: 1234 Bytes"}));
        const auto rows = fixture.Rows();
        QCOMPARE(rows[0].Data.FormatIndex, 3);
        QCOMPARE(rows[0].Data.SavePath, QStringLiteral("/srv/out/"));
        // The global pointer has to be null once the dialog is done, as Dialog() compares against
        // it.
        QCOMPARE(ItemDlg, nullptr);
    }

    void newProfileAndFolderStoredOnOk()
    {
        TDialogFixture fixture;
        QTemporaryDir sources;
        PVirtualNode node = fixture.AddRow(MakeSource(sources, QStringLiteral("a.avi"), 1), 0, QString());
        TFolderChooserSeam folders;
        // The answers are used in order, one for each click on the folder button. The empty string
        // stands for a cancelled choice.
        folders.Answers = {"/srv/clips", ""};
        TModalSeam modal;
        QStringList memoAfter;
        QString folderAfterCancel;
        modal.Actions.push_back([&](QDialog* d) {
            TItemDlg* dialog = Dialog(d);
            if (!dialog)
                return;
            dialog->ComboBox1->setFocus();
            // Two steps down from index 0 select index 2, the value expected in the row after OK.
            QTest::keyClick(dialog->ComboBox1, Qt::Key_Down);
            QTest::keyClick(dialog->ComboBox1, Qt::Key_Down);
            QTest::mouseClick(dialog->btDirectory, Qt::LeftButton);
            // A cancelled choice changes nothing.
            QTest::mouseClick(dialog->btDirectory, Qt::LeftButton);
            // Read after the second click, so it shows whether the cancelled choice left the first
            // folder standing.
            folderAfterCancel = dialog->etDirectory->text();
            memoAfter = dialog->MemoLines();
            QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        });

        GTreeManager->ShowProperties(node);

        // The chooser answered without a final slash and the dialog added one: /srv/clips becomes
        // /srv/clips/.
        QCOMPARE(folderAfterCancel, QStringLiteral("/srv/clips/"));
        // The memo describes the source file, so a new profile or folder must not alter it.
        QCOMPARE(memoAfter, (QStringList{"file name: a.avi", "file size: 1 Bytes"}));
        // Two calls prove that the second click did open the chooser, and that the folder was not
        // kept merely because nothing was asked.
        QCOMPARE(folders.Calls.size(), size_t(2));
        QCOMPARE(folders.Calls[0].Title, QStringLiteral("Save Directory"));
        const auto rows = fixture.Rows();
        QCOMPARE(rows[0].Data.FormatIndex, 2);
        QCOMPARE(rows[0].Data.SavePath, QStringLiteral("/srv/clips/"));
    }

    void closedWithoutOkKeepsTheItem_data()
    {
        // The number selects a case of the switch in the test: 0 clicks the button, 1 sends the
        // key, 2 calls close().
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Escape in the combo box") << 1;
        QTest::newRow("title bar") << 2;
    }

    void closedWithoutOkKeepsTheItem()
    {
        QFETCH(int, how);
        TDialogFixture fixture;
        QTemporaryDir sources;
        PVirtualNode node = fixture.AddRow(MakeSource(sources, QStringLiteral("a.avi"), 1), 3, QStringLiteral("/srv/out/"));
        TFolderChooserSeam folders;
        folders.Answers = {"/elsewhere"};
        TModalSeam modal;
        modal.Actions.push_back([&](QDialog* d) {
            TItemDlg* dialog = Dialog(d);
            if (!dialog)
                return;
            dialog->ComboBox1->setFocus();
            // Moves the selection from 3 to 2, so that there is a pending change to lose. Without
            // it, the unchanged row would prove nothing.
            QTest::keyClick(dialog->ComboBox1, Qt::Key_Up);
            QTest::mouseClick(dialog->btDirectory, Qt::LeftButton);
            switch (how) {
            case 0: QTest::mouseClick(dialog->btnCancel, Qt::LeftButton); break;
            // The key goes to the focused combo box rather than to the dialog, and must close the
            // dialog all the same.
            case 1: QTest::keyClick(dialog->ComboBox1, Qt::Key_Escape); break;
            case 2: dialog->close(); break;
            }
            // Checked inside the action, so it is the chosen way of closing that hid the dialog
            // and not something that happens after the action.
            QVERIFY(!dialog->isVisible());
        });

        GTreeManager->ShowProperties(node);

        const auto rows = fixture.Rows();
        QCOMPARE(rows[0].Data.FormatIndex, 3);
        QCOMPARE(rows[0].Data.SavePath, QStringLiteral("/srv/out/"));
    }

    // An index the catalogue lacks shows no profile; OK then stores -1
    // unless a profile was picked.
    void indexOutsideTheCatalogue_data()
    {
        // The stored column is the row's index before the dialog opens, result the one after OK.
        // With 7 stored and no pick, OK writes -1 over the 7; with a pick of the first profile it
        // writes 0.
        QTest::addColumn<bool>("withCatalogue");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("pick");
        QTest::addColumn<int>("result");
        QTest::newRow("beyond the end, OK") << true << 7 << false << -1;
        QTest::newRow("beyond the end, profile picked") << true << 7 << true << 0;
        QTest::newRow("minus one, OK") << true << -1 << false << -1;
        // Without a catalogue even index 0 lies outside, so it ends as -1 too.
        QTest::newRow("empty catalogue") << false << 0 << false << -1;
    }

    void indexOutsideTheCatalogue()
    {
        QFETCH(bool, withCatalogue);
        QFETCH(int, stored);
        QFETCH(bool, pick);
        QFETCH(int, result);
        TDialogFixture fixture(withCatalogue);
        QTemporaryDir sources;
        PVirtualNode node = fixture.AddRow(MakeSource(sources, QStringLiteral("a.avi"), 1), stored, QString());
        TModalSeam modal;
        TSeen seen;
        modal.Actions.push_back([&](QDialog* d) {
            TItemDlg* dialog = Dialog(d);
            if (!dialog)
                return;
            // Recorded before the pick, so the checks below see the state in which the dialog
            // opened.
            Record(dialog, seen);
            if (pick)
                dialog->ComboBox1->setCurrentIndex(0);
            QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        });
        GTreeManager->ShowProperties(node);
        QCOMPARE(seen.Format, -1);
        QCOMPARE(seen.ComboText, QString());
        QCOMPARE(fixture.Rows()[0].Data.FormatIndex, result);
    }

    void sizeBeyond32Bits()
    {
        TDialogFixture fixture;
        QTemporaryDir sources;
        // The sum is 5,147,483,648, above the 4,294,967,296 that 32 bits can count; cut to 32 bits
        // it would read 852,516,352. The qint64 at the head of each product keeps the
        // multiplication itself from overflowing int.
        const qint64 size = qint64(3) * 1000 * 1000 * 1000 + qint64(2) * 1024 * 1024 * 1024;
        PVirtualNode node = fixture.AddRow(MakeSource(sources, QStringLiteral("a b.avi"), size), 0, QString());
        TModalSeam modal;
        TSeen seen;
        modal.Actions.push_back([&](QDialog* d) {
            if (TItemDlg* dialog = Dialog(d))
                Record(dialog, seen);
        });
        GTreeManager->ShowProperties(node);
        QCOMPARE(seen.Memo, (QStringList{"file name: a b.avi", QStringLiteral("file size: %1 Bytes").arg(size)}));
    }

    void missingFileRaisesBeforeTheDialogShows()
    {
        TDialogFixture fixture;
        PVirtualNode node = fixture.AddRow(QStringLiteral("/nonexistent/gone.avi"), 2, QStringLiteral("/srv/out/"));
        TModalSeam modal;
        try {
            GTreeManager->ShowProperties(node);
            // Reached only if the call returns normally; QFAIL then ends the test.
            QFAIL("no exception");
        } catch (const EOSError& error) {
            // The error carries the system's own code, here the one for a file that does not
            // exist.
            QCOMPARE(error.ErrorCode(), ENOENT);
        }
        QCOMPARE(modal.Shown, 0);
        QCOMPARE(ItemDlg, nullptr);
        // The row keeps its profile, as the failure comes before there is anything to confirm.
        QCOMPARE(fixture.Rows()[0].Data.FormatIndex, 2);
    }

    void noNodeOpensNothing()
    {
        TDialogFixture fixture;
        TModalSeam modal;
        // Both a null node and the tree's invisible root count as no item. Neither may open a
        // dialog or raise an error.
        GTreeManager->ShowProperties(nullptr);
        GTreeManager->ShowProperties(fixture.Tree->RootNode());
        QCOMPARE(modal.Shown, 0);
    }

    // During a run, and after a stop request until the run has ended, a
    // confirmed change is dropped.
    void confirmDuringARun()
    {
        // The script sleeps far longer than the test needs, so the run cannot end by itself
        // between the steps. With exec the sleep takes the place of the shell, and no child
        // process is left behind when it is stopped.
        TDialogFixture fixture(true, "#!/bin/sh\nexec sleep 60\n");
        QTemporaryDir sources;
        PVirtualNode node = fixture.AddRow(MakeSource(sources, QStringLiteral("a.avi"), 1), 0, QString());
        bool ended = false;
        GCommand->OnQueueDone = [&](TObject*, bool) { ended = true; };
        TModalSeam modal;
        // Builds the action for one opening of the dialog. The flag is captured by value because
        // the returned lambda outlives this call.
        auto pickAndConfirm = [](bool stopFirst) {
            return [stopFirst](QDialog* d) {
                TItemDlg* dialog = Dialog(d);
                if (!dialog)
                    return;
                // The stop is requested with the dialog already open, and OK follows without a
                // return to the test, so the confirmation falls between the request and the end of
                // the run.
                if (stopFirst)
                    GCommand->StopQueue();
                dialog->ComboBox1->setFocus();
                QTest::keyClick(dialog->ComboBox1, Qt::Key_Down);
                QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
            };
        };

        GCommand->StartQueue();
        QVERIFY(!GCommand->Idle);
        modal.Actions.push_back(pickAndConfirm(false));
        GTreeManager->ShowProperties(node);
        QCOMPARE(fixture.Rows()[0].Data.FormatIndex, 0);

        modal.Actions.push_back(pickAndConfirm(true));
        GTreeManager->ShowProperties(node);
        QCOMPARE(fixture.Rows()[0].Data.FormatIndex, 0);

        // Keeps the event loop turning until OnQueueDone has fired. The limit of 20 seconds is
        // below the 60 of the sleep, so only the stop can end the run in time.
        QTRY_VERIFY_WITH_TIMEOUT(ended, 20000);
        modal.Actions.push_back(pickAndConfirm(false));
        GTreeManager->ShowProperties(node);
        // The same steps that were dropped twice now take effect: one key down from index 0 stores
        // 1.
        QCOMPARE(fixture.Rows()[0].Data.FormatIndex, 1);
    }
};

QTEST_MAIN(TestItemDialog)
#include "tst_itemdialog.moc"
