#include "app/uihook.h"

#include "app/mainForm.h"
#include "app/optionpage.h"
#include "app/queuerecovery.h"
#include "controls/FSProgressBar.h"
#include "controls/FlatEditUnit.h"
#include "controls/LinePanelUnit.h"
#include "controls/MyButtonEx.h"
#include "controls/imagebutton.h"
#include "controls/look.h"
#include "controls/menuDraw.h"
#include "core/codepage.h"
#include "core/commandManager.h"
#include "core/dropped.h"
#include "core/heap.h"
#include "core/paths.h"
#include "core/progress.h"
#include "core/runcheck.h"
#include "core/settings.h"
#include "core/tickcount.h"
#include "engine/_consts.h"
#include "engine/command.h"
#include "list/addForm.h"
#include "list/itemManager.h"
#include "list/saveManager.h"
#include "list/treeManager.h"
#include "platform/VirtualTrees.h"
#include "platform/application.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"
#include "platform/hints.h"
#include "platform/label.h"
#include "platform/messagebox.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QThread>

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <algorithm>
#include <vector>

const char* const MakerSite = "https://www.zavo.example";
const char* const ListFileFilter = "Zavo File List File (*.zfl)|*.zfl";

namespace {

// How long a new position of the item may wait before the bar shows it. While
// a run's clock ticks (once a second) the tick shows it first, so that the
// bar, the clock and the marker move in one repaint: each repaint is the
// dearest thing the window does while an item runs.
constexpr int PositionInterval = 1000;
// Between item ends the taskbar entry, a small gauge, is told every few
// seconds: each telling is a message to the desktop.
constexpr std::uint32_t TaskbarInterval = 3000;

// The label's mouse is the button's: each event goes straight to the
// button's own handling, as a left button at (0, 0) for presses.
void ForwardLabel(TLabel* label, TImageButton* button)
{
    label->OnMouseEnter = [button](TObject*) { button->MouseEnter(); };
    label->OnMouseLeave = [button](TObject*) { button->MouseLeave(); };
    label->OnMouseDown = [button](TObject*, TMouseButton, TShiftState, int, int) { button->MouseDown(mbLeft, TShiftState(), 0, 0); };
    label->OnMouseUp = [button](TObject*, TMouseButton, TShiftState, int, int) { button->MouseUp(mbLeft, TShiftState(), 0, 0); };
}

// Alt plus the underlined letter of a tool button's caption clicks the
// button as a click on it does: only while the button is enabled.
void BindMnemonic(TLabel* label, TImageButton* button)
{
    const QKeySequence mnemonic = QKeySequence::mnemonic(label->Caption());
    if (mnemonic.isEmpty())
        return;
    auto* shortcut = new QShortcut(mnemonic, label->window());
    QObject::connect(shortcut, &QShortcut::activated, button, [button] { button->Click(); });
}

void SetButtonState(TImageButton* button, TLabel* label, bool enabled)
{
    button->SetEnabled(enabled);
    label->SetFontColor(enabled ? CaptionBlue : CaptionGrey);
}

void OpenPage(const char* path)
{
    // A link that does nothing would leave the user guessing: the address
    // lets them open the page by hand.
    const QString url = QLatin1String(MakerSite) + QLatin1String(path);
    if (!OpenUrl(url))
        MessageBox(mainDlg, QStringLiteral("No web browser could be started. The page is %1.").arg(url), ApplicationTitle(),
            MB_OK | MB_ICONWARNING);
}

// The message at the end of a run: the congratulation when no item of the
// list failed, else how many items were converted and how many failed.
struct TRunResults
{
    unsigned Converted = 0;
    unsigned Failed = 0;
    unsigned Stopped = 0;
};

TRunResults CountResults(const TQueue& queue)
{
    TRunResults results;
    for (std::size_t i = 0; i < queue.Count(); ++i) {
        results.Converted += queue.At(i).Status == isDone;
        results.Failed += queue.At(i).Status == isFailed;
        results.Stopped += queue.At(i).Status == isStopped;
    }
    return results;
}

// "2 converted, 1 failed", with ", 1 stopped" when a stop ended some.
QString ResultsText(const TRunResults& results)
{
    QString text = QStringLiteral("%1 converted").arg(results.Converted);
    if (results.Failed > 0 || results.Stopped == 0)
        text += QStringLiteral(", %1 failed").arg(results.Failed);
    if (results.Stopped > 0)
        text += QStringLiteral(", %1 stopped").arg(results.Stopped);
    return text;
}

QString QueueDoneText(const TRunResults& results)
{
    if (results.Failed == 0 && results.Stopped == 0)
        return QStringLiteral("Congratulations, works done!");
    return QStringLiteral("Works done: %1.").arg(ResultsText(results));
}
} // namespace

void InstallHandCursor()
{
    SetScreenCursor(crHandPoint, Qt::PointingHandCursor);
}

QString ListFileName(const QString& chosen)
{
    return ExtractFileExt(chosen) == QLatin1String(".zfl") ? chosen : chosen + QLatin1String(".zfl");
}

QString TimestampText(int64_t elapsedSeconds)
{
    const long long hours = elapsedSeconds / 3600;
    const long long minutes = (elapsedSeconds / 60) % 60;
    const long long seconds = elapsedSeconds % 60;
    return QString::asprintf("timestamp: %.2lld:%.2lld:%.2lld", hours, minutes, seconds);
}

QString RunProgressHint(int percent, double secondsLeft)
{
    QString hint = QString::number(percent) + QLatin1Char('%');
    if (secondsLeft >= 0)
        hint += QStringLiteral(" \u2014 ") + QString::fromStdString(TimeLeftText(secondsLeft));
    return hint;
}

QString CounterText(unsigned total, unsigned finished, unsigned of)
{
    return QString::asprintf("%d files, finished %d of %d", int(total), int(finished), int(of));
}

TUIHook::TUIHook()
{
    // Should one fail, the owners free what was made before it.
    FCommandManager.Make();
    // The user's own profiles come after the shipped ones, before any list
    // or left queue is read that may name them.
    FProfileProblems = GCommandManager->LoadUserProfiles(UserProfilesFile());
    FItemManager.Make();
    FMenuDraw.Make();
}

// The owners free the singletons, the last made first: the list file
// manager, the runner (a running encoder is stopped with it), the list view,
// the queue after everything that reads it, then the rest.
TUIHook::~TUIHook() = default;

void TUIHook::StartRecovery(const QString& Folder)
{
    FRecovery = std::make_unique<TQueueRecovery>(mainDlg->VirtualStringTree1, Folder);
    // The outputs being written are recorded beside the queue.
    if (GOverwriteManager)
        GOverwriteManager->SetRecordFolder(Folder);
}

void TUIHook::RestoreLeftQueues()
{
    if (FRecovery && FRecovery->RestoreLeftQueues(mainDlg) > 0)
        RefreshCounter(0);
}

void TUIHook::WarnAboutCatalogue()
{
    if (!GCommandManager)
        return;
    if (const QString problem = CatalogueProblem(*GCommandManager); !problem.isEmpty())
        MessageBox(mainDlg, problem, ApplicationTitle(), MB_OK | MB_ICONWARNING);
    if (!FProfileProblems.isEmpty())
        MessageBox(mainDlg, FProfileProblems.join(QLatin1Char('\n')), ApplicationTitle(), MB_OK | MB_ICONWARNING);
    FProfileProblems.clear();
}

void TUIHook::QueueChanged()
{
    if (FRecovery)
        FRecovery->Changed();
}

void TUIHook::HookControls()
{
    TmainDlg* form = mainDlg;
    form->setWindowTitle(ApplicationTitle());
    // Qt paints every window through an off-screen backing store: the window
    // is double-buffered already.
    form->setAttribute(Qt::WA_PaintOnScreen, false);

    ForwardLabel(form->lbAdd, form->btnAdd);
    ForwardLabel(form->lbConvert, form->btnConvert);
    ForwardLabel(form->lbList, form->btnList);
    ForwardLabel(form->lbOption, form->btnOption);
    ForwardLabel(form->lbStop, form->btnStop);
    ForwardLabel(form->lbSupport, form->btnSupport);

    BindMnemonic(form->lbAdd, form->btnAdd);
    BindMnemonic(form->lbConvert, form->btnConvert);
    BindMnemonic(form->lbStop, form->btnStop);
    BindMnemonic(form->lbSupport, form->btnSupport);

    SetButtonState(form->btnStop, form->lbStop, false);

    form->btnAdd->OnClick = [this](TObject* Sender) { AddClick(Sender); };
    form->btnConvert->OnClick = [this](TObject* Sender) { ConvertClick(Sender); };
    form->btnStop->OnClick = [this](TObject* Sender) { StopClick(Sender); };
    form->btnSupport->OnClick = [this](TObject* Sender) { SupportClick(Sender); };
    form->btnList->OnClick = [this](TObject* Sender) { ListTabClick(Sender); };
    form->btnOption->OnClick = [this](TObject* Sender) { OptionTabClick(Sender); };
    form->btnImport->OnClick = [this](TObject* Sender) { ImportClick(Sender); };
    form->btnExport->OnClick = [this](TObject* Sender) { ExportClick(Sender); };
    form->lbUpdate->OnClick = [this](TObject* Sender) { UpdateClick(Sender); };

    // The tabs by their keys too; their captions stay as drawn.
    for (auto [key, tab] : {std::pair{Qt::ALT | Qt::Key_L, form->btnList}, {Qt::ALT | Qt::Key_O, form->btnOption}}) {
        auto* shortcut = new QShortcut(QKeySequence(key), form);
        TImageButton* button = tab;
        QObject::connect(shortcut, &QShortcut::activated, button, [button] { button->Click(); });
    }
    // The option tab follows the list tab.
    QWidget::setTabOrder(form->btnList, form->btnOption);

    GMenuDraw->AttachMenu(&form->PopupMenu1);

    form->pmiDelete->OnClick = [this](TObject* Sender) { DeleteClick(Sender); };
    form->pmiClear->OnClick = [this](TObject* Sender) { ClearClick(Sender); };
    form->pmiProperties->OnClick = [this](TObject* Sender) { PropertiesClick(Sender); };
    // The popup's commands from the keyboard: Delete as its Delete, Enter as
    // a double click (Properties).
    form->VirtualStringTree1->OnKeyDown = [this](TObject* Sender, int& Key, Qt::KeyboardModifiers Shift) {
        if ((Shift & ~Qt::KeypadModifier) != Qt::NoModifier)
            return;
        if (Key == Qt::Key_Delete) {
            DeleteClick(Sender);
            Key = 0;
        } else if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            PropertiesClick(Sender);
            Key = 0;
        }
    };

    FQueue = std::make_unique<TQueue>();
    FQueueView = std::make_unique<TQueueView>(form->VirtualStringTree1, *FQueue);
    // What each file is, read in the background as items come, with every core.
    FMediaProber.Make(*FQueue, QThread::idealThreadCount());
    GMediaProber->OnProbed = [](TObject*, TItemNodeData&) { ReadAvailableEncodersSoon(); };
    FTreeManager.Make(form->VirtualStringTree1);

    FCommand.Make(form->VirtualStringTree1);
    GCommand->OnProgress = [this](TObject* Sender, int Percent) { RunnerProgress(Sender, Percent); };
    GCommand->OnQueueDone = [this](TObject* Sender, bool Stopped) { RunnerQueueDone(Sender, Stopped); };
    GCommand->OnTick = [this](TObject* Sender) { RunnerTick(Sender); };
    // The bar follows the converting item between item ends.
    GCommand->OnPosition = [this](TObject*, int Position) { ItemPosition(Position); };
    FPositionTimer.setSingleShot(true);
    FPositionTimer.setInterval(PositionInterval);
    // A run's end stops the timer: nothing late follows the end box.
    QObject::connect(&FPositionTimer, &QTimer::timeout, [this] { ShowPosition(FPendingPosition); });
    SetHintProvider(form->ProgressBar1, [bar = form->ProgressBar1](const QPoint&, QString& hint, QRect& cursorRect) {
        if (!GCommand || GCommand->Idle)
            return false;
        hint = RunProgressHint(GCommand->Position, GCommand->RunSecondsLeft());
        cursorRect = bar->rect();
        return true;
    });
    SetControlShowHint(form->ProgressBar1, true);

    FSaveManager.Make(form->VirtualStringTree1);
}

void TUIHook::SetIdleState()
{
    if (FOptionPage)
        FOptionPage->SetRunning(false);
    SetButtonState(mainDlg->btnAdd, mainDlg->lbAdd, true);
    SetButtonState(mainDlg->btnConvert, mainDlg->lbConvert, true);
    SetButtonState(mainDlg->btnStop, mainDlg->lbStop, false);
}

void TUIHook::SetBusyState()
{
    if (FOptionPage)
        FOptionPage->SetRunning(true);
    SetButtonState(mainDlg->btnAdd, mainDlg->lbAdd, false);
    SetButtonState(mainDlg->btnConvert, mainDlg->lbConvert, false);
    SetButtonState(mainDlg->btnStop, mainDlg->lbStop, true);
}

void TUIHook::RefreshCounter(unsigned Finished, unsigned Of)
{
    const unsigned total = mainDlg->VirtualStringTree1->TotalCount();
    mainDlg->lbCount->SetCaption(CounterText(total, Finished, Of ? Of : total));
}

void TUIHook::AddClick(TObject*)
{
    AddFilesFlow(mainDlg, [this] {
        RefreshCounter(0);
        QueueChanged();
    });
}

void TUIHook::ConvertClick(TObject*)
{
    TVirtualStringTree* tree = mainDlg->VirtualStringTree1;
    const unsigned total = tree->TotalCount();
    if (total == 0 || !GCommand->Idle)
        return;
    // Finished conversions need not be made again: the user may convert
    // only the items that are not done.
    const unsigned done = CountResults(*FQueue).Converted;
    GCommand->SkipDone = false;
    if (done == total) {
        // Nothing is left to skip to: the one choice is all again or nothing.
        const QString question = QString::asprintf("All %d items are converted already. Convert them again?", int(total));
        if (MessageBox(mainDlg, question, ApplicationTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    } else if (done > 0) {
        const QString question = QString::asprintf(
            "%d of %d items are converted already. Convert only the other %d?", int(done), int(total), int(total - done));
        switch (MessageBox(mainDlg, question, ApplicationTitle(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES: GCommand->SkipDone = true; break;
        case IDNO: break;
        default: return;
        }
    }
    std::vector<std::size_t> items;
    if (!CheckBeforeRun(items))
        return;
    SetBusyState();
    // Read at each run, so that a changed setting counts from the next one.
    GCommand->SetJobs(ConvertJobs());
    GCommand->StartQueue(std::move(items));
    QueueChanged();
    if (FTaskbarPosition != 0) {
        FTaskbarPosition = 0;
        Desktop().ShowProgress(0, true);
    }
}

bool TUIHook::CheckBeforeRun(std::vector<std::size_t>& Items)
{
    // The items to run, as they are now: the list may change while the
    // facts are read.
    const auto collect = [this, &Items] {
        Items.clear();
        for (std::size_t i = 0; i < FQueue->Count(); ++i)
            if (!GCommand->SkipDone || FQueue->At(i).Status != isDone)
                Items.push_back(i);
    };
    collect();
    if (FChecking || Items.empty())
        return false;
    FChecking = true;
    const auto checked = qScopeGuard([this] { FChecking = false; });
    if (const QString problem = ToolProblem(); !problem.isEmpty()) {
        MessageBox(mainDlg, problem, ApplicationTitle(), MB_OK | MB_ICONERROR);
        return false;
    }
    {
        // The facts still being read are waited for: they tell what would fail.
        std::vector<TItemNodeData*> records;
        for (std::size_t index : Items)
            records.push_back(&FQueue->At(index));
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        ProbeAndWait(std::move(records), QThread::idealThreadCount(), GMediaProber);
    }
    if (!GCommand->Idle)
        return false;
    collect();
    const std::vector<TItemProblem> problems = CheckItems(*FQueue, Items, *GCommandManager);
    if (problems.empty())
        return !Items.empty();
    const int others = int(Items.size() - problems.size());
    QString text = ProblemList(*FQueue, problems);
    if (others == 0) {
        MessageBox(mainDlg, text, ApplicationTitle(), MB_OK | MB_ICONWARNING);
        return false;
    }
    text += QStringLiteral("\n\n") + QString::asprintf("Convert the other %d files?", others);
    if (MessageBox(mainDlg, text, ApplicationTitle(), MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;
    // They fail at once, with their reason, and no encoder starts for them.
    std::vector<bool> failing(FQueue->Count(), false);
    for (const TItemProblem& problem : problems) {
        TItemNodeData& record = FQueue->At(problem.Index);
        record.Status = isFailed;
        record.Data.FailReason = problem.Reason;
        failing[problem.Index] = true;
        FQueue->Changed(problem.Index);
    }
    Items.erase(std::remove_if(Items.begin(), Items.end(), [&](std::size_t index) { return failing[index]; }), Items.end());
    QueueChanged();
    return true;
}

TDesktopBus& TUIHook::Desktop()
{
    if (!FDesktop)
        FDesktop = std::make_unique<TDesktopBus>();
    return *FDesktop;
}

void TUIHook::StopClick(TObject*)
{
    GCommand->StopQueue();
}

void TUIHook::SupportClick(TObject*)
{
    OpenPage("/support.html");
}

void TUIHook::UpdateClick(TObject*)
{
    OpenPage("/clipmill/index.html");
}

// Made when first opened: a start that never opens it pays nothing for it.
void TUIHook::MakeOptionPage()
{
    TmainDlg* form = mainDlg;
    FOptionPage = new TOptionPage(form->LinePanel2, [form]() -> TItemNodeData* {
        TVirtualStringTree* tree = form->VirtualStringTree1;
        PVirtualNode node = tree->GetFirstSelected();
        return node ? tree->GetNodeData<TItemNodeData>(node) : nullptr;
    });
    // The page's fields come where the list stands in the round, before the
    // update link.
    QWidget::setTabOrder(form->btnOption, form->VirtualStringTree1);
    QWidget::setTabOrder(form->VirtualStringTree1, FOptionPage->cbBase);
    QWidget::setTabOrder(FOptionPage->btnOpenSample, form->lbUpdate);
}

void TUIHook::ListTabClick(TObject*)
{
    // A focus inside the page that goes would otherwise fall on whatever
    // follows it; the list takes it, as the page's first field did.
    const QWidget* focus = QApplication::focusWidget();
    const bool focusInPage = focus && mainDlg->LinePanel2->isAncestorOf(focus);
    mainDlg->VirtualStringTree1->show();
    mainDlg->LinePanel2->hide();
    if (focusInPage)
        mainDlg->VirtualStringTree1->setFocus(Qt::TabFocusReason);
    if (FOptionPage)
        FOptionPage->Closed();
}

void TUIHook::OptionTabClick(TObject*)
{
    if (!FOptionPage)
        MakeOptionPage();
    if (mainDlg->LinePanel2->isHidden()) {
        FOptionPage->SetRunning(GCommand && !GCommand->Idle);
        FOptionPage->Opened();
    }
    const bool focusInList = QApplication::focusWidget() == mainDlg->VirtualStringTree1;
    mainDlg->VirtualStringTree1->hide();
    mainDlg->LinePanel2->show();
    // The focus of the list that goes moves to the page's first field, so
    // that the keyboard goes on where the eye does.
    const QWidget* focus = QApplication::focusWidget();
    if (focusInList || !focus || !focus->isVisible())
        FOptionPage->cbBase->setFocus(Qt::TabFocusReason);
}

void TUIHook::ImportClick(TObject*)
{
    if (!GCommand->Idle)
        return;
    TOpenDialog dialog(nullptr);
    dialog.Filter = ListFileFilter;
    if (!dialog.Execute())
        return;
    ImportList(dialog.FileName);
}

void TUIHook::ImportList(const QString& FileName)
{
    try {
        GSaveManager->LoadList(FileName);
    } catch (...) {
        // An import that stops part-way keeps the items before the fault.
        RefreshCounter(0);
        QueueChanged();
        TrimHeap();
        throw;
    }
    RefreshCounter(0);
    QueueChanged();
    // The reading's buffers are free now; the list's nodes stay.
    TrimHeap();
}

bool TUIHook::CanOpenPaths() const
{
    return GCommand && GCommand->Idle && !addDlg;
}

void TUIHook::OpenPaths(const QStringList& Paths)
{
    if (!CanOpenPaths())
        return;
    static const std::vector<QString> extensions = FilterExtensions(AddFilesFilter);
    const TDroppedPaths dropped = ExpandDroppedPaths(Paths, extensions);
    // A list that cannot be read is named in its box, and costs nothing
    // else that was given.
    for (const QString& list : dropped.Lists) {
        try {
            ImportList(list);
        } catch (const Exception& error) {
            ShowErrorBox(Exception(QStringLiteral("Cannot read the list file \"%1\": %2").arg(list, error.Message())));
        }
    }
    if (!dropped.Refused.empty()) {
        QStringList lines;
        for (const QString& name : dropped.Refused)
            lines.push_back(NotTextMessage(name));
        ShowErrorBox(Exception(lines.join(QLatin1Char('\n'))));
    }
    if (!dropped.Missing.empty() || !dropped.Empty.empty()) {
        QStringList lines{QStringLiteral("These files were not opened:")};
        for (const QString& name : dropped.Missing)
            lines.push_back(QStringLiteral("%1: it does not exist").arg(name));
        for (const QString& name : dropped.Empty)
            lines.push_back(QStringLiteral("%1: it is empty").arg(name));
        MessageBox(mainDlg, lines.join(QLatin1Char('\n')), ApplicationTitle(), MB_OK | MB_ICONWARNING);
    }
    if (!dropped.Files.isEmpty())
        AddFilesDialogFlow(dropped.Files, [this] {
            RefreshCounter(0);
            QueueChanged();
        });
}

void TUIHook::ExportClick(TObject*)
{
    if (!GCommand->Idle || mainDlg->VirtualStringTree1->TotalCount() == 0)
        return;
    TSaveDialog dialog(nullptr);
    dialog.Filter = ListFileFilter;
    // The dialog asks about the name it returns; a name that the extension
    // rule makes of it is asked about here, so no file goes unasked.
    dialog.Options |= ofOverwritePrompt;
    if (!dialog.Execute())
        return;
    const QString& chosen = dialog.FileName;
    const QString fileName = ListFileName(chosen);
    if (fileName != chosen && QFileInfo::exists(fileName)) {
        const QString question = QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(fileName).fileName());
        if (MessageBox(mainDlg, question, ApplicationTitle(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
            return;
    }
    GSaveManager->SaveList(fileName);
}

void TUIHook::DeleteClick(TObject*)
{
    if (!GCommand->Idle)
        return;
    TVirtualStringTree* tree = mainDlg->VirtualStringTree1;
    if (PVirtualNode selected = tree->GetFirstSelected())
        FQueue->Remove(tree->GetNodeIndex(selected));
    RefreshCounter(0);
    QueueChanged();
}

void TUIHook::ClearClick(TObject*)
{
    if (!GCommand->Idle)
        return;
    FQueue->Clear();
    RefreshCounter(0);
    QueueChanged();
}

void TUIHook::PropertiesClick(TObject*)
{
    GTreeManager->ShowProperties(mainDlg->VirtualStringTree1->FocusedNode());
    QueueChanged();
}

void TUIHook::ItemPosition(int Position)
{
    FPendingPosition = Position;
    if (!FPositionTimer.isActive())
        FPositionTimer.start();
}

void TUIHook::ShowPosition(int Position)
{
    mainDlg->ProgressBar1->SetPosition(Position);
}

void TUIHook::ShowTaskbarPosition(int Position)
{
    if (Position != FTaskbarPosition) {
        FTaskbarPosition = Position;
        FTaskbarShownAt = GetTickCount();
        Desktop().ShowProgress(Position / 100.0, true);
    }
}

void TUIHook::RunnerProgress(TObject*, int Percent)
{
    // An item's end shows at once; a position still waiting is older.
    FPositionTimer.stop();
    ShowPosition(Percent);
    ShowTaskbarPosition(Percent);
    RefreshCounter(GCommand->Finished(), GCommand->RunCount);
    // The item's end, and the next item's start, which follows at once.
    QueueChanged();
}

void TUIHook::RunnerQueueDone(TObject*, bool Stopped)
{
    FPositionTimer.stop();
    SetIdleState();
    QueueChanged();
    FTaskbarPosition = -1;
    Desktop().ShowProgress(0, false);
    // A run that ends without a stop has set every item to done or failed.
    if (Stopped)
        return;
    const TRunResults results = CountResults(*FQueue);
    // Someone working elsewhere learns that the run is over.
    if (!mainDlg->isActiveWindow())
        Desktop().Notify(QStringLiteral("Conversion finished"), ResultsText(results));
    MessageBox(mainDlg, QueueDoneText(results), ApplicationTitle(), MB_OK | MB_ICONINFORMATION);
}

void TUIHook::RunnerTick(TObject*)
{
    mainDlg->lbTimer->SetCaption(TimestampText(GCommand->ElapsedSeconds));
    // The bar last: its repaint at once also paints the clock and the row
    // just marked, in one pass.
    if (FPositionTimer.isActive()) {
        FPositionTimer.stop();
        ShowPosition(FPendingPosition);
    }
    if (GetTickCount() - FTaskbarShownAt >= TaskbarInterval)
        ShowTaskbarPosition(GCommand->Position);
}
