/*
 * Drives the Add Files dialog as a user would, with simulated keys and clicks, and checks the rows
 * that reach the list. The flow tests queue answers in the file dialog and folder chooser seams,
 * push an action into TModalSeam and then call AddFilesFlow, which runs the action while the
 * dialog is open. What the action sees is copied into local variables, because the dialog no
 * longer exists when the flow returns. Other tests build the dialog directly to look at tab order,
 * focus marks, accessibility and geometry. TDialogFixture must be constructed first, since it sets
 * the global managers that the dialogs use.
 */
#include "list/dialogfixture.h"

#include "controls/FlatEditUnit.h"
#include "controls/LinePanelUnit.h"
#include "controls/MyButtonEx.h"
#include "controls/MyListBox.h"
#include "list/ItemForm.h"
#include "list/addForm.h"
#include "platform/dialogs.h"
#include "platform/hints.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {
// These two lines close the memo whatever has been chosen, so the tests spell out just the lines
// before them.
const QStringList FinalLines{QStringLiteral("Ready to go...click OK"), QStringLiteral("Cancel the operation...click Cancel")};

// Builds a complete expected memo: the given lines first, then FinalLines. Three given lines make
// a memo of five.
QStringList Lines(std::initializer_list<QString> first)
{
    QStringList lines(first);
    return lines + FinalLines;
}

// Returns null unless the open dialog is a TaddDlg and also the one that the global addDlg points
// to. An action that gets null leaves early, and the untouched local variables then make the
// checks after the flow fail.
TaddDlg* Dialog(QDialog* d)
{
    auto* dialog = dynamic_cast<TaddDlg*>(d);
    return dialog == addDlg ? dialog : nullptr;
}

void ClickOk(TaddDlg* dialog)
{
    QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
}
} // namespace

class TestAddFlow : public QObject
{
    Q_OBJECT

private:
    // Counts calls of the callback handed to AddFilesFlow. One call is expected per flow, whether
    // files were added or not.
    int FRefreshed = 0;
    std::function<void()> Refresh()
    {
        return [this] { ++FRefreshed; };
    }

private Q_SLOTS:
    // QtTest calls this before every test function and data row, so the counts do not add up
    // across tests.
    void init() { FRefreshed = 0; }

    void threeFilesWithSecondProfileAndFolder()
    {
        TDialogFixture fixture;
        // A row that is already there shows that new files are appended: they are expected at
        // positions 1 to 3, behind it.
        fixture.AddRow(QStringLiteral("/old/first.avi"), 0, QString());
        TFileDialogSeam files;
        files.QueueFiles({"/v/c.mpg", "/v/a b.avi", "/v/b.mp4"});
        TFolderChooserSeam folders;
        folders.Answers = {"/srv/out"};
        TModalSeam modal;
        QStringList memo, listed;
        // Shows that the action got the right dialog. Without it a failure inside the action would
        // be harder to tell from a dialog that did not appear.
        bool found = false;
        // The action has to be in place before AddFilesFlow is called, because the modal dialog
        // opens and closes inside that call.
        modal.Actions.push_back([&](QDialog* d) {
            TaddDlg* dialog = Dialog(d);
            if (!dialog)
                return;
            found = true;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Add Files"));
            listed = dialog->MyListBox1->Items();
            dialog->ComboBox1->setFocus();
            // Moves the selection from index 0 to index 1, so the memo must name Profile B and the
            // rows must carry FormatIndex 1.
            QTest::keyClick(dialog->ComboBox1, Qt::Key_Down);
            QTest::mouseClick(dialog->btDirectory, Qt::LeftButton);
            // Read before OK is clicked, while the dialog is still there.
            memo = dialog->MemoLines();
            ClickOk(dialog);
        });

        AddFilesFlow(nullptr, Refresh());

        QVERIFY(found);
        QCOMPARE(listed, (QStringList{"/v/c.mpg", "/v/a b.avi", "/v/b.mp4"}));
        // The chooser answered "/srv/out". The dialog adds the closing separator, and the rows get
        // the same "/srv/out/".
        QCOMPARE(memo, Lines({"file count: 3", "format: Profile B", "save to: /srv/out/"}));
        QCOMPARE(folders.Calls.size(), size_t(1));
        QCOMPARE(folders.Calls[0].Title, QStringLiteral("Save Directory"));
        // The folder field was still empty at the click, so the chooser is given no folder to
        // start in.
        QCOMPARE(folders.Calls[0].InitialFolder, QString());

        const auto rows = fixture.Rows();
        QCOMPARE(rows.size(), size_t(4));
        const QStringList names{"/v/c.mpg", "/v/a b.avi", "/v/b.mp4"};
        for (int i = 0; i < 3; ++i) {
            // Skips the old row at index 0: file i is found in row i + 1, in the order in which
            // the file dialog returned them.
            const TItemNodeData& row = rows[size_t(i) + 1];
            QCOMPARE(row.Data.FileName, names[i]);
            QCOMPARE(row.Data.FormatIndex, 1);
            QCOMPARE(row.Data.SavePath, QStringLiteral("/srv/out/"));
            QCOMPARE(row.Status, isWaiting);
            QVERIFY(!row.Data.Running);
        }
        // The item manager is empty again once the rows are in the list, so nothing is left over
        // for the next use of the dialogs.
        QCOMPARE(GItemManager->Count(), 0);
        QCOMPARE(FRefreshed, 1);
        QCOMPARE(addDlg, nullptr);

        QCOMPARE(files.Calls.size(), size_t(1));
        QCOMPARE(files.Calls[0].Kind, TFileDialogKind::Open);
        QCOMPARE(files.Calls[0].Filter, QString::fromLatin1(AddFilesFilter));
        QCOMPARE(files.Calls[0].FilterIndex, 1);
        QVERIFY(files.Calls[0].Options & ofAllowMultiSelect);
        QVERIFY(files.Calls[0].Title.isEmpty());
        QVERIFY(files.Calls[0].InitialDir.isEmpty());
    }

    // The folder field and line 3 after the folder chooser's answers, and
    // the SavePath the items get.
    void folderChoice_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("savePath");
        // An empty list means that the browse button is not clicked at all, while a list with one
        // empty string means one click that the user cancels. Both leave SavePath empty.
        QTest::newRow("no folder chosen") << QStringList{} << "save to: use global path"
                                          << "";
        QTest::newRow("chooser cancelled") << QStringList{""} << "save to: use global path"
                                           << "";
        // A separator is added only where it is missing, so "/" must not turn into "//".
        QTest::newRow("root keeps one separator") << QStringList{"/"} << "save to: /"
                                                  << "/";
        QTest::newRow("separator not doubled") << QStringList{"/srv/out/"} << "save to: /srv/out/"
                                               << "/srv/out/";
        // Two clicks: the first sets "/srv/out/", the second is cancelled and must not clear it.
        QTest::newRow("cancel keeps the earlier folder") << QStringList{"/srv/out", ""} << "save to: /srv/out/"
                                                         << "/srv/out/";
        QTest::newRow("second folder replaces the first") << QStringList{"/srv/a", "/srv/b"} << "save to: /srv/b/"
                                                          << "/srv/b/";
    }

    void folderChoice()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, line);
        QFETCH(QString, savePath);
        TDialogFixture fixture;
        TFileDialogSeam files;
        files.QueueFiles({"/v/a.avi"});
        TFolderChooserSeam folders;
        for (const QString& answer : answers)
            folders.Answers.push_back(answer);
        TModalSeam modal;
        QStringList memo;
        modal.Actions.push_back([&](QDialog* d) {
            TaddDlg* dialog = Dialog(d);
            if (!dialog)
                return;
            // One click for each queued answer, so the number of answers in a row also decides how
            // often the chooser opens.
            for (int i = 0; i < answers.size(); ++i)
                QTest::mouseClick(dialog->btDirectory, Qt::LeftButton);
            memo = dialog->MemoLines();
            ClickOk(dialog);
        });

        AddFilesFlow(nullptr, Refresh());

        QCOMPARE(memo, Lines({"file count: 1", "format: Profile A", line}));
        const auto rows = fixture.Rows();
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0].Data.SavePath, savePath);
        QCOMPARE(rows[0].Data.FormatIndex, 0);
    }

    // Every way of closing without OK adds nothing and leaves the buffer alone.
    void closedWithoutOk_data()
    {
        // The number picks the case in the switch of closedWithoutOk, so rows and cases have to be
        // changed together.
        QTest::addColumn<int>("how");
        QTest::newRow("Escape in the combo box") << 0;
        QTest::newRow("Escape in the folder field") << 1;
        QTest::newRow("Cancel button") << 2;
        QTest::newRow("title bar") << 3;
        QTest::newRow("Alt+C") << 4;
    }

    void closedWithoutOk()
    {
        QFETCH(int, how);
        TDialogFixture fixture;
        TFileDialogSeam files;
        files.QueueFiles({"/v/a.avi", "/v/b.avi"});
        TModalSeam modal;
        bool closedByAction = false;
        modal.Actions.push_back([&](QDialog* d) {
            TaddDlg* dialog = Dialog(d);
            if (!dialog)
                return;
            QTest::keyClick(dialog->ComboBox1, Qt::Key_Down); // a profile change, then dropped
            switch (how) {
            case 0:
                dialog->ComboBox1->setFocus();
                QTest::keyClick(dialog->ComboBox1, Qt::Key_Escape);
                break;
            case 1:
                dialog->etDirectory->setFocus();
                QTest::keyClick(dialog->etDirectory, Qt::Key_Escape);
                break;
            case 2: QTest::mouseClick(dialog->btnCancel, Qt::LeftButton); break;
            // Closing the widget stands in for the title bar button, which belongs to the window
            // system and cannot be clicked from here.
            case 3: dialog->close(); break;
            case 4:
                // Alt+C works through a shortcut, and Qt delivers shortcuts only in the active
                // window. The other ways send their event straight to a control and need no
                // activation.
                QApplication::setActiveWindow(dialog);
                QVERIFY(QTest::qWaitForWindowActive(dialog));
                dialog->ComboBox1->setFocus();
                QTest::keyClick(dialog->ComboBox1, Qt::Key_C, Qt::AltModifier);
                break;
            }
            // Taken inside the action, before the flow returns, to show that the key or click
            // itself closed the dialog.
            closedByAction = !dialog->isVisible();
            // In a lambda QVERIFY returns from the lambda alone. The failure is still recorded for
            // the test, and the flow goes on to its end.
            QVERIFY(!dialog->Confirmed);
        });

        AddFilesFlow(nullptr, Refresh());

        QVERIFY(closedByAction);
        QCOMPARE(fixture.Rows().size(), size_t(0));
        QCOMPARE(GItemManager->Count(), 0);
        // The callback runs after a cancelled dialog too, although no row was added.
        QCOMPARE(FRefreshed, 1);
        QCOMPARE(addDlg, nullptr);
    }

    // Escape with the profile list open closes only the list; the next
    // Escape cancels the dialog. Keys go to the window that has the
    // keyboard, as the window system delivers them: the open list's own.
    void escapeClosesAnOpenListFirst()
    {
        TDialogFixture fixture;
        TFileDialogSeam files;
        files.QueueFiles({"/v/a.avi"});
        TModalSeam modal;
        bool listOpened = false, listClosed = false, dialogStayed = false, dialogClosed = false;
        modal.Actions.push_back([&](QDialog* d) {
            TaddDlg* dialog = Dialog(d);
            if (!dialog)
                return;
            // The keys below go to whatever window has the focus, so the dialog must be active
            // before the first of them is sent.
            QApplication::setActiveWindow(dialog);
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            dialog->ComboBox1->setFocus();
            QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_F4);
            // The popup list lives in a top-level window of its own, and that window, not the view
            // inside it, is what opens and closes.
            QWidget* list = dialog->ComboBox1->view()->window();
            // Visible is not enough: until the popup also has the focus, Escape would go to the
            // dialog and cancel it.
            listOpened = QTest::qWaitFor([&] { return list->isVisible() && QGuiApplication::focusWindow() == list->windowHandle(); });
            QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
            listClosed = !list->isVisible() && !dialog->ComboBox1->DroppedDown();
            dialogStayed = dialog->isVisible();
            // The same call as before now reaches the dialog, because closing the list has given
            // the focus back.
            QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
            dialogClosed = !dialog->isVisible() && !dialog->Confirmed;
        });

        AddFilesFlow(nullptr, Refresh());

        QVERIFY(listOpened);
        QVERIFY(listClosed);
        QVERIFY(dialogStayed);
        QVERIFY(dialogClosed);
        QCOMPARE(fixture.Rows().size(), size_t(0));
    }

    // Enter has no meaning of its own in the dialog: it clicks only the
    // button that has the focus.
    void enterClicksOnlyTheFocusedButton()
    {
        TDialogFixture fixture;
        TFileDialogSeam files;
        files.QueueFiles({"/v/a.avi"});
        TModalSeam modal;
        bool stillOpen = false;
        modal.Actions.push_back([&](QDialog* d) {
            TaddDlg* dialog = Dialog(d);
            if (!dialog)
                return;
            // Neither the combo box nor the file list may turn Enter into an OK, so the dialog has
            // to be open and unconfirmed after both.
            for (QWidget* w : std::initializer_list<QWidget*>{dialog->ComboBox1, dialog->MyListBox1}) {
                w->setFocus();
                QTest::keyClick(w, Qt::Key_Return);
            }
            stillOpen = dialog->isVisible() && !dialog->Confirmed;
            dialog->btnOk->setFocus(Qt::TabFocusReason);
            QTest::keyClick(dialog->btnOk, Qt::Key_Return);
        });
        AddFilesFlow(nullptr, Refresh());
        QVERIFY(stillOpen);
        // The one row comes from Enter on the focused OK button. Had that key done nothing, the
        // list would be empty.
        QCOMPARE(fixture.Rows().size(), size_t(1));
    }

    void memoHandsTheFocusToOk()
    {
        TDialogFixture fixture;
        TFileDialogSeam files;
        files.QueueFiles({"/v/a.avi"});
        TModalSeam modal;
        bool firstIsList = false, clickGivesOk = false, tabGivesOk = false;
        modal.Actions.push_back([&](QDialog* d) {
            TaddDlg* dialog = Dialog(d);
            if (!dialog)
                return;
            QApplication::setActiveWindow(dialog);
            // The file list has the focus when the dialog opens. The other tests that count Tab
            // presses start from there too.
            firstIsList = QApplication::focusWidget() == dialog->MyListBox1;
            // The text area of a QPlainTextEdit takes the mouse in its viewport, so the click is
            // sent there and not to the memo.
            QTest::mouseClick(dialog->Memo1->viewport(), Qt::LeftButton, {}, QPoint(40, 20));
            clickGivesOk = QApplication::focusWidget() == dialog->btnOk;
            dialog->MyListBox1->setFocus();
            // The memo comes after the list in the tab chain. As it passes the focus on, a single
            // Tab ends at OK.
            QTest::keyClick(dialog->MyListBox1, Qt::Key_Tab);
            tabGivesOk = QApplication::focusWidget() == dialog->btnOk;
            QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
        });
        AddFilesFlow(nullptr, Refresh());
        QVERIFY(firstIsList);
        QVERIFY(clickGivesOk);
        QVERIFY(tabGivesOk);
    }

    void tabOrder_data()
    {
        QTest::addColumn<bool>("addFiles");
        QTest::newRow("Add Files") << true;
        QTest::newRow("Item Property") << false;
    }

    // The memo passes the focus straight on to OK; the folder-browse button
    // follows its field.
    void tabOrder()
    {
        QFETCH(bool, addFiles);
        TDialogFixture fixture;
        // Both dialogs share this base class, so one list of expected controls serves for the two.
        std::unique_ptr<TFileFormatDlg> dialog;
        if (addFiles)
            dialog = std::make_unique<TaddDlg>();
        else
            dialog = std::make_unique<TItemDlg>();
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        // Activation may take a few turns of the event loop, so the focus is polled and not read
        // once.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->MyListBox1));
        // Starts with the control after the file list and ends with the list itself, so six Tabs
        // make a full circle.
        const std::vector<QWidget*> order{
            dialog->btnOk, dialog->btnCancel, dialog->etDirectory, dialog->btDirectory, dialog->ComboBox1, dialog->MyListBox1};
        for (QWidget* expected : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        // The focus stands on the last entry, the file list, so the way back begins one before it,
        // at the combo box. Five Shift+Tabs end at OK.
        for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), *it);
        }
    }

    // The folder field is read-only: the keyboard chooses a folder through
    // the browse button, with Space as with Enter.
    void keyboardChoosesTheFolder()
    {
        TDialogFixture fixture;
        TFileDialogSeam files;
        files.QueueFiles({"/v/a.avi"});
        TFolderChooserSeam folders;
        // One answer per key press: Space on the button takes "/srv/a" and Enter then takes
        // "/srv/b", which replaces it.
        folders.Answers = {QStringLiteral("/srv/a"), QStringLiteral("/srv/b")};
        TModalSeam modal;
        QStringList memo;
        modal.Actions.push_back([&](QDialog* d) {
            TaddDlg* dialog = Dialog(d);
            if (!dialog)
                return;
            QApplication::setActiveWindow(dialog);
            dialog->etDirectory->setFocus(Qt::TabFocusReason);
            // The test starts in the read-only field and reaches the button with Tab, as a
            // keyboard user has to.
            QTest::keyClick(dialog->etDirectory, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->btDirectory));
            QTest::keyClick(dialog->btDirectory, Qt::Key_Space);
            // The field already shows the chosen folder with its separator, before OK is clicked.
            QCOMPARE(dialog->etDirectory->text(), QStringLiteral("/srv/a/"));
            QTest::keyClick(dialog->btDirectory, Qt::Key_Return);
            memo = dialog->MemoLines();
            // Enter on the button does not reach the dialog as a confirmation.
            QVERIFY(dialog->isVisible() && !dialog->Confirmed);
            ClickOk(dialog);
        });
        AddFilesFlow(nullptr, Refresh());
        QCOMPARE(folders.Calls.size(), size_t(2));
        QCOMPARE(memo, Lines({"file count: 1", "format: Profile A", "save to: /srv/b/"}));
        QCOMPARE(fixture.Rows().at(0).Data.SavePath, QStringLiteral("/srv/b/"));
    }

    // Each control that the keyboard reaches shows that it has the focus.
    // OK is reached through the memo, which hands the focus on.
    void focusMarks_data()
    {
        QTest::addColumn<QString>("control");
        // The pixel of the control where the first dot of the focus frame is expected. It lies at
        // (4, 4) in the two large buttons and at (1, 1) in the folder field and its button.
        QTest::addColumn<QPoint>("dot");
        QTest::newRow("OK") << "btnOk" << QPoint(4, 4);
        QTest::newRow("Cancel") << "btnCancel" << QPoint(4, 4);
        QTest::newRow("folder field") << "etDirectory" << QPoint(1, 1);
        QTest::newRow("folder button") << "btDirectory" << QPoint(1, 1);
    }

    void focusMarks()
    {
        QFETCH(QString, control);
        QFETCH(QPoint, dot);
        TDialogFixture fixture;
        TaddDlg dialog;
        // The dialog is shown without a modal loop here, so the test calls ShowFiles itself to
        // fill in the file.
        dialog.ShowFiles({QStringLiteral("/v/a.avi")});
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QWidget* target = control == QLatin1String("btnOk") ? static_cast<QWidget*>(dialog.btnOk)
            : control == QLatin1String("btnCancel")         ? static_cast<QWidget*>(dialog.btnCancel)
            : control == QLatin1String("etDirectory")       ? static_cast<QWidget*>(dialog.etDirectory)
                                                            : static_cast<QWidget*>(dialog.btDirectory);
        // Taken while the control does not have the focus. It serves as the reference for the dots
        // and for the picture after the focus has gone.
        const QImage before = target->grab().toImage();
        // The focus is moved with Tab from the file list, since a control may mark the focus
        // differently when it comes from the mouse.
        dialog.MyListBox1->setFocus(Qt::TabFocusReason);
        // Eight presses are more than the full circle of six, so the loop ends even if the control
        // cannot be reached. The browse button, the farthest of the four, takes four.
        for (int i = 0; i < 8 && !target->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(target->hasFocus());
        const QImage focused = target->grab().toImage();
        QVERIFY(focused.pixel(dot) != before.pixel(dot));
        // A dotted frame: every other pixel along its top edge.
        QCOMPARE(focused.pixel(dot + QPoint(1, 0)), before.pixel(dot + QPoint(1, 0)));
        // For OK this means that (4, 4) and (6, 4) change while (5, 4) between them keeps its
        // colour. A solid frame would fail at the middle pixel.
        QVERIFY(focused.pixel(dot + QPoint(2, 0)) != before.pixel(dot + QPoint(2, 0)));
        // Gone with the focus.
        dialog.ComboBox1->setFocus(Qt::TabFocusReason);
        // The combo box is not one of the controls under test, so whichever had the focus has now
        // lost it. The whole picture is compared, to catch stray dots anywhere.
        QCOMPARE(target->grab().toImage(), before);
    }

    // What a screen reader hears of the dialog's fields.
    void screenReaderReadsTheFields()
    {
        TDialogFixture fixture;
        TaddDlg dialog;
        dialog.ShowFiles({QStringLiteral("/v/a.avi"), QStringLiteral("/v/b.avi")});
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));

        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(dialog.btDirectory);
        // The button is expected to be announced with the same words as its hint.
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("directory select"));
        QCOMPARE(button->role(), QAccessible::Button);
        QVERIFY(button->state().focusable);

        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(dialog.etDirectory);
        QCOMPARE(field->text(QAccessible::Name), QStringLiteral("save path (leave it blank to use global path)"));
        // The field can be read but not changed, and a screen reader has to be told both.
        QVERIFY(field->state().readOnly);
        QVERIFY(!field->state().editable);

        QAccessibleInterface* format = QAccessible::queryAccessibleInterface(dialog.ComboBox1);
        QCOMPARE(format->role(), QAccessible::ComboBox);
        QCOMPARE(format->text(QAccessible::Name), QStringLiteral("format"));
        QCOMPARE(format->text(QAccessible::Value), QStringLiteral("Profile A"));
        dialog.ComboBox1->setCurrentIndex(2);
        // The name stays the label of the field while the value follows the selection. If the two
        // were mixed up, a change of profile would rename the control.
        QCOMPARE(format->text(QAccessible::Name), QStringLiteral("format"));
        QCOMPARE(format->text(QAccessible::Value), QStringLiteral("Profile C"));
        QCOMPARE(format->childCount(), 1);

        // The current file is focused only while the list has the focus.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(dialog.MyListBox1);
        dialog.MyListBox1->setFocus(Qt::TabFocusReason);
        // Makes the second file current, so that a wrong answer naming the first file would show.
        QTest::keyClick(dialog.MyListBox1, Qt::Key_Down);
        // Asks the children anew at every call, because their state changes with the focus. An
        // empty result means that no file is reported as focused.
        auto focusedItems = [list] {
            QStringList names;
            for (int i = 0; i < list->childCount(); ++i)
                if (list->child(i)->state().focused)
                    names << list->child(i)->text(QAccessible::Name);
            return names;
        };
        QCOMPARE(focusedItems(), QStringList{QStringLiteral("/v/b.avi")});
        dialog.ComboBox1->setFocus(Qt::TabFocusReason);
        QCOMPARE(focusedItems(), QStringList());
        dialog.MyListBox1->setFocus(Qt::TabFocusReason);
        // The list remembers its current file while the focus is elsewhere and reports it again on
        // return.
        QCOMPARE(focusedItems(), QStringList{QStringLiteral("/v/b.avi")});
    }

    void emptyCatalogue()
    {
        // Without a catalogue the combo box has no entries, yet files can still be added.
        TDialogFixture fixture(false);
        TFileDialogSeam files;
        files.QueueFiles({"/v/a.avi"});
        TModalSeam modal;
        QStringList memo;
        // Starts at a value that count() cannot return, so an action that did not run is not taken
        // for an empty combo box.
        int entries = -1;
        modal.Actions.push_back([&](QDialog* d) {
            TaddDlg* dialog = Dialog(d);
            if (!dialog)
                return;
            memo = dialog->MemoLines();
            entries = dialog->ComboBox1->count();
            ClickOk(dialog);
        });
        AddFilesFlow(nullptr, Refresh());
        QCOMPARE(entries, 0);
        QCOMPARE(memo, Lines({"file count: 1", "format: ", "save to: use global path"}));
        const auto rows = fixture.Rows();
        QCOMPARE(rows.size(), size_t(1));
        // A combo box without entries has the current index -1, and the row takes it over
        // unchanged.
        QCOMPARE(rows[0].Data.FormatIndex, -1);
    }

    void fileDialogCancelled()
    {
        TDialogFixture fixture;
        fixture.AddRow(QStringLiteral("/old/a.avi"), 2, QString());
        TFileDialogSeam files;
        files.QueueCancel();
        // No action is pushed, because no dialog should open. Shown must still be 0 after the
        // flow.
        TModalSeam modal;
        AddFilesFlow(nullptr, Refresh());
        QCOMPARE(modal.Shown, 0);
        // The row that was there before stays and nothing joins it.
        QCOMPARE(fixture.Rows().size(), size_t(1));
        QCOMPARE(FRefreshed, 1);
        QCOMPARE(addDlg, nullptr);
    }

    void layout()
    {
        TDialogFixture fixture;
        TaddDlg dialog;
        QCOMPARE(dialog.size(), QSize(442, 547));
        // Equal minimum and maximum sizes keep the user from resizing the dialog, which lets the
        // controls sit at fixed positions.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY(!(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(dialog.palette().color(QPalette::Window), QColor(129, 164, 209));
        QCOMPARE(dialog.LinePanel1->geometry(), QRect(9, 8, 425, 129));
        // Relative to LinePanel1, not to the dialog. The list leaves a margin of 5 on every side:
        // 5 + 415 + 5 = 425 and 5 + 119 + 5 = 129, the size of the panel.
        QCOMPARE(dialog.MyListBox1->geometry(), QRect(5, 5, 415, 119));
        QCOMPARE(dialog.ComboBox1->geometry(), QRect(9, 152, 425, 30));
        QCOMPARE(dialog.etDirectory->geometry(), QRect(8, 224, 393, 28));
        // Centred on the field beside it: the field covers 224 to 252 and the button 226 to 250, 2
        // pixels less at either end.
        QCOMPARE(dialog.btDirectory->geometry(), QRect(410, 226, 24, 24));
        QCOMPARE(dialog.LinePanel2->geometry(), QRect(9, 304, 425, 177));
        // The memo keeps the same margin of 5 in its panel: 5 + 167 + 5 = 177.
        QCOMPARE(dialog.Memo1->geometry(), QRect(5, 5, 415, 167));
        QCOMPARE(dialog.btnCancel->geometry(), QRect(184, 496, 121, 41));
        QCOMPARE(dialog.btnOk->geometry(), QRect(312, 496, 121, 41));
        QCOMPARE(dialog.Label2->Caption(), QStringLiteral("save path (leave it blank to use global path)"));
        QCOMPARE(dialog.Label1->Caption(), QStringLiteral("Information"));
        QCOMPARE(ControlHint(dialog.btDirectory), QStringLiteral("directory select"));
        QVERIFY(ControlShowHint(dialog.btDirectory));
        QVERIFY(dialog.etDirectory->isReadOnly());
        QVERIFY(dialog.Memo1->isReadOnly());
        QVERIFY(dialog.etDirectory->text().isEmpty());
        // The first profile is selected from the start, so OK without touching the combo box gives
        // FormatIndex 0.
        QCOMPARE(dialog.ComboBox1->currentIndex(), 0);
        QCOMPARE(dialog.ComboBox1->count(), 5);
        QVERIFY(!dialog.Confirmed);
    }
};

// The tests create widgets, which need a QApplication to exist first. This macro supplies a main()
// that makes one and then runs the slots.
QTEST_MAIN(TestAddFlow)
#include "tst_addflow.moc"
