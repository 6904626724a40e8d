// The option page in the main window: the tab, the settings and the command
// they make, the refused words, the user's own profiles kept across starts
// and offered by the file dialogs, a sample with its estimate, the keyboard
// order and the names a screen reader hears.
#include "app/mainForm.h"
#include "app/optionpage.h"
#include "app/uihook.h"
#include "controls/FlatEditUnit.h"
#include "controls/LinePanelUnit.h"
#include "controls/MyButtonEx.h"
#include "controls/imagebutton.h"
#include "core/DosCommand.h"
#include "core/commandManager.h"
#include "list/ItemForm.h"
#include "list/addForm.h"
#include "list/treeManager.h"
#include "platform/VirtualTrees.h"
#include "platform/label.h"
#include "platform/messagebox.h"
#include "support/fixtures.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestOptionPage : public QObject
{
    Q_OBJECT

    TProgramFolder FFolder;
    QTemporaryDir FConfig;
    std::unique_ptr<TmainDlg> FForm;

    TOptionPage* Page() const { return FForm->LinePanel2->findChild<TOptionPage*>(); }
    QString ProfilesFile() const { return FConfig.filePath(QStringLiteral("clipmill/profiles.xml")); }

    static void Choose(TMyFlatComboBox* box, const QString& text)
    {
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        box->setCurrentIndex(index);
    }

    // The window with one row, selected, and the option page open.
    void OpenWithRow(const QString& source, int format = 0)
    {
        FForm = std::make_unique<TmainDlg>();
        TItemData item;
        item.FileName = FFolder.FilePath(source);
        item.FormatIndex = format;
        PVirtualNode node = MakeItemNode(FForm->VirtualStringTree1, item);
        FForm->VirtualStringTree1->SetSelected(node, true);
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
        FForm->btnOption->Click();
        QVERIFY(FForm->LinePanel2->isVisible());
        QVERIFY(!FForm->VirtualStringTree1->isVisible());
    }

    // Where Tab goes from Widget: the next in the chain that Tab stops at.
    static QWidget* NextTabStop(QWidget* widget)
    {
        QWidget* next = widget->nextInFocusChain();
        while (next != widget && (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible()))
            next = next->nextInFocusChain();
        return next;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FConfig.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(FConfig.path()));
        QVERIFY(FFolder.CopyShippedCatalogue());
        QVERIFY(FFolder.LinkRealEncoder());
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral(CLIPMILL_FFMPEG),
            {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=30", "-f", "lavfi",
                "-i", "sine=duration=30", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", FFolder.FilePath("clip.mp4")});
        QVERIFY(ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0);
        ffmpeg.start(QStringLiteral(CLIPMILL_FFMPEG),
            {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=duration=3", FFolder.FilePath("sound.m4a")});
        QVERIFY(ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0);
        QVERIFY(FFolder.Write(QStringLiteral("text.mp4"), "not a video\n"));
    }

    void cleanup() { FForm.reset(); }

    // The tab shows the page, List goes back; both by their keys too.
    void tabsShowThePage()
    {
        OpenWithRow(QStringLiteral("clip.mp4"));
        QVERIFY(FForm->btnOption->isVisible() && FForm->lbOption->isVisible());
        FForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
        QTest::keyClick(FForm.get(), Qt::Key_L, Qt::AltModifier);
        QVERIFY(FForm->VirtualStringTree1->isVisible());
        QVERIFY(!FForm->LinePanel2->isVisible());
        // The keyboard goes on where the eye does: from the list into the
        // page's first field, and back.
        FForm->VirtualStringTree1->setFocus();
        QTest::keyClick(FForm.get(), Qt::Key_O, Qt::AltModifier);
        QVERIFY(FForm->LinePanel2->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Page()->cbBase));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Page()->cbQuality));
        QTest::keyClick(FForm.get(), Qt::Key_L, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(FForm->VirtualStringTree1));
    }

    // The page opens on the row's profile and shows the exact command of
    // the row with the settings chosen; words that would read or write
    // elsewhere are named and nothing can be kept or tried with them.
    void commandFollowsTheSettings()
    {
        OpenWithRow(QStringLiteral("clip.mp4"), 3);
        TOptionPage* page = Page();
        QVERIFY(page);
        QCOMPARE(page->cbBase->currentText(), GCommandManager->Formats()[3]);
        QVERIFY(page->mmCommand->toPlainText().contains("-crf 23"));
        QVERIFY(page->mmCommand->toPlainText().contains("\"" + FFolder.FilePath("clip.mp4") + "\""));
        Choose(page->cbQuality, QStringLiteral("Smaller file"));
        Choose(page->cbSpeed, QStringLiteral("Faster"));
        QVERIFY(page->mmCommand->toPlainText().contains("-preset fast -crf 27"));
        Choose(page->cbAudio, QStringLiteral("No audio"));
        QVERIFY(page->mmCommand->toPlainText().contains(" -an "));
        QVERIFY(!page->mmCommand->toPlainText().contains("aac"));

        page->etExtra->setText(QStringLiteral("-tune film -i other.mp4"));
        QVERIFY2(page->lbMessage->Caption().contains("\"-i\""), qPrintable(page->lbMessage->Caption()));
        QVERIFY(!page->btnSave->Enabled());
        QVERIFY(!page->btnTry->Enabled());
        page->etExtra->setText(QStringLiteral("-tune film"));
        QVERIFY(page->lbMessage->Caption().isEmpty());
        QVERIFY(page->mmCommand->toPlainText().contains("-tune film -y"));
        QVERIFY(page->btnSave->Enabled());

        // An audio profile has no picture to size.
        Choose(page->cbBase, QStringLiteral("MP3 audio"));
        QVERIFY(!page->cbSize->isEnabled() && !page->cbRate->isEnabled() && !page->cbSpeed->isEnabled());
        QVERIFY(page->cbQuality->isEnabled());
        QCOMPARE(page->cbQuality->currentText(), QStringLiteral("As the profile"));

        page->SetRunning(true);
        for (QWidget* control : std::initializer_list<QWidget*>{page->cbBase, page->cbQuality, page->etExtra, page->etName, page->etJobs})
            QVERIFY(!control->isEnabled());
        QVERIFY(!page->btnSave->Enabled());
        page->SetRunning(false);
        QVERIFY(page->cbBase->isEnabled());
    }

    // A kept profile is read again at the next start, offered after the
    // shipped ones by the file dialogs, and keeps its number; a deleted
    // number is never given again, and a shipped profile is never replaced.
    void ownProfilesAreKept()
    {
        QFile::remove(ProfilesFile());
        OpenWithRow(QStringLiteral("clip.mp4"));
        TOptionPage* page = Page();
        const int shipped = GCommandManager->ShippedCount();
        Choose(page->cbSize, QStringLiteral("720 lines"));
        page->etName->setText(QStringLiteral(" My  small "));
        page->SaveClick();
        QVERIFY(QFileInfo::exists(ProfilesFile()));
        QCOMPARE(GCommandManager->Formats().last(), QStringLiteral("My small"));
        QCOMPARE(GCommandManager->NumberAt(shipped), 1000);
        QCOMPARE(page->cbBase->currentText(), QStringLiteral("My small"));

        page->etName->setText(GCommandManager->Formats()[0]);
        page->SaveClick();
        QVERIFY(page->lbMessage->Caption().contains("shipped profile"));
        QCOMPARE(GCommandManager->Formats().size(), shipped + 1);

        // The next start.
        FForm.reset();
        OpenWithRow(QStringLiteral("clip.mp4"), 1000);
        page = Page();
        QCOMPARE(GCommandManager->PositionOf(1000), shipped);
        QCOMPARE(page->cbBase->currentText(), QStringLiteral("My small"));
        QCOMPARE(page->cbSize->currentText(), QStringLiteral("720 lines"));
        QCOMPARE(page->etName->text(), QStringLiteral("My small"));
        QVERIFY(page->btnDelete->Enabled());
        QVERIFY(SplitWords(GCommandManager->GetParams(1000)).contains(FitFilter(720)));
        TaddDlg add;
        TItemDlg properties;
        for (TFileFormatDlg* dialog : std::initializer_list<TFileFormatDlg*>{&add, &properties}) {
            QCOMPARE(dialog->ComboBox1->itemText(shipped), QStringLiteral("My small"));
            dialog->SetFormatIndex(1000);
            QCOMPARE(dialog->ComboBox1->currentIndex(), shipped);
            QCOMPARE(dialog->FormatIndex(), 1000);
        }

        // Changed and kept under its own name: the same number, asked first.
        Choose(page->cbRate, QStringLiteral("24"));
        {
            TMessageBoxSeam answer(IDYES);
            page->SaveClick();
            QCOMPARE(int(answer.Calls.size()), 1);
        }
        QCOMPARE(GCommandManager->Formats().size(), shipped + 1);
        QCOMPARE(GCommandManager->UserProfile(1000)->Settings.FrameRate, 24);

        {
            TMessageBoxSeam answer(IDYES);
            page->DeleteClick();
        }
        QCOMPARE(GCommandManager->Formats().size(), shipped);
        QVERIFY(!GCommandManager->Knows(1000));
        page->etName->setText(QStringLiteral("Another"));
        page->SaveClick();
        QCOMPARE(GCommandManager->NumberAt(shipped), 1001);
        TCommandManager again;
        QVERIFY(again.LoadUserProfiles(ProfilesFile()).isEmpty());
        QCOMPARE(again.FormatOf(1001), QStringLiteral("Another"));
        QVERIFY(!again.Knows(1000));
    }

    // Ten seconds from the middle of the row's file, and the whole file's
    // size estimated from them; the sample goes when the page closes.
    void sampleEstimatesTheWholeFile()
    {
        OpenWithRow(QStringLiteral("clip.mp4"));
        TOptionPage* page = Page();
        page->TryClick();
        QTRY_VERIFY_WITH_TIMEOUT(page->lbSample->Caption().startsWith(QStringLiteral("About ")), 120000);
        const QString caption = page->lbSample->Caption();
        QVERIFY2(caption.contains(" for the whole file (0:30), at ") && caption.endsWith("× real time"), qPrintable(caption));
        const QString sample = page->SamplePath();
        QVERIFY(QFileInfo(sample).size() > 0);
        QVERIFY(page->btnOpenSample->Enabled());
        FForm->btnList->Click();
        QVERIFY(!QFileInfo::exists(sample));
        QVERIFY(!page->btnOpenSample->Enabled());
    }

    // A source the format cannot take is told as the check before a run
    // tells it, and no encoder starts.
    void sampleOfASourceThatCannotBe_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("caption");
        QTest::newRow("audio only, a video format") << "sound.m4a"
                                                    << "No sample: the source has no video, which the format needs.";
        QTest::newRow("a text file named .mp4") << "text.mp4"
                                                << "Not a video or audio file: ";
    }
    void sampleOfASourceThatCannotBe()
    {
        QFETCH(QString, source);
        QFETCH(QString, caption);
        OpenWithRow(source);
        Page()->TryClick();
        QVERIFY2(Page()->lbSample->Caption().startsWith(caption), qPrintable(Page()->lbSample->Caption()));
        QVERIFY(Page()->btnTry->Enabled());
        QVERIFY(Page()->SamplePath().isEmpty());
    }

    // Top left to bottom right by Tab, each field named as its label.
    void keyboardOrderAndNames()
    {
        OpenWithRow(QStringLiteral("clip.mp4"));
        TOptionPage* page = Page();
        const QList<QWidget*> order{page->cbBase, page->cbQuality, page->cbSize, page->cbRate, page->cbAudio, page->cbSpeed, page->etJobs,
            page->etExtra, page->mmCommand, page->etName, page->btnSave, page->btnDelete, page->btnTry, page->btnOpenSample};
        const QStringList names{"Base profile", "Quality", "Picture size", "Frame rate", "Audio", "Speed", "Files converted at once",
            "Extra options", "Command line", "Profile name", "Save as new profile", "Delete profile", "Try on selected file",
            "Open sample"};
        for (qsizetype i = 0; i < order.size(); ++i) {
            QCOMPARE(order[i]->accessibleName(), names[i]);
            if (i + 1 < order.size())
                QCOMPARE(NextTabStop(order[i]), order[i + 1]);
        }
    }
};

QTEST_MAIN(TestOptionPage)
#include "tst_optionpage.moc"
