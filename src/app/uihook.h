#pragma once

// The main window's controller (TUIHook): its commands, the run's display and the files it opens.

#include "core/global.h"
#include "core/mediaprober.h"
#include "core/tobject.h"
#include "platform/desktopbus.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

// Registers the system's hand as the screen's hand cursor; called first of
// all, before any window exists.
void InstallHandCursor();

// The maker's web site, on which the support and product pages lie.
extern const char* const MakerSite;

// The list files' filter of the Import and Export dialogs.
extern const char* const ListFileFilter;

// The name Export writes to: the chosen name, with ".zfl" appended unless
// its extension (from the last "." of its last path component) is exactly
// ".zfl".
QString ListFileName(const QString& chosen);

// The clock's text for a count of seconds: hours are not wrapped at 24.
QString TimestampText(int64_t elapsedSeconds);

// The progress bar's hint during a run: "42% — about 3 min left", or only
// "42%" while the time left cannot be told.
QString RunProgressHint(int percent, double secondsLeft);

// The counter's text for total items and finished items of Of: all items, or
// the run's items during a run that converts only some.
QString CounterText(unsigned total, unsigned finished, unsigned of);

// The main window's controller: binds every command of mainDlg at run time
// and keeps the window in step with the queue runner. It owns no data; it
// brings the process-wide singletons to life and frees them.
class TCommand;
class TCommandManager;
class TOptionPage;
class TItemManager;
class TMenuDraw;
class TQueue;
class TQueueRecovery;
class TQueueView;
class TSaveManager;
class TTreeManager;
// The process-wide instances this controller makes and frees.
extern TCommandManager* GCommandManager;
extern TItemManager* GItemManager;
extern TMenuDraw* GMenuDraw;
extern TTreeManager* GTreeManager;
extern TCommand* GCommand;
extern TSaveManager* GSaveManager;

class TUIHook : public TObject
{
public:
    // Creates GCommandManager, GItemManager and GMenuDraw, in this order.
    TUIHook();
    // Frees every singleton that exists, in one place: its owners.
    ~TUIHook() override;

    void HookControls();

    void SetIdleState();
    void SetBusyState();

    void AddClick(TObject* Sender);
    void ConvertClick(TObject* Sender);
    void StopClick(TObject* Sender);
    void SupportClick(TObject* Sender);
    void ListTabClick(TObject* Sender);
    void OptionTabClick(TObject* Sender);
    void MakeOptionPage();
    void ImportClick(TObject* Sender);
    void ExportClick(TObject* Sender);
    void UpdateClick(TObject* Sender);
    void DeleteClick(TObject* Sender);
    void ClearClick(TObject* Sender);
    void PropertiesClick(TObject* Sender);

    void RunnerProgress(TObject* Sender, int Percent);
    void RunnerQueueDone(TObject* Sender, bool Stopped);
    void RunnerTick(TObject* Sender);

    // Whether files may be opened now: not while a run is in progress.
    bool CanOpenPaths() const;
    // Opens dropped files and folders, or those named on the command line:
    // list files are imported first, as by Import; the other files, and the
    // supported files below each folder, go through the Add Files dialog.
    void OpenPaths(const QStringList& Paths);

    // Keeps the queue in a recovery file in Folder from now on, until the
    // controller goes (RecoveryFolder() for the program).
    void StartRecovery(const QString& Folder);
    TQueueRecovery* Recovery() const { return FRecovery.get(); }
    // The window's queue, which its list shows; none before HookControls.
    TQueue* Queue() const { return FQueue.get(); }
    // Offers the queues that programs left when they ended unexpectedly.
    void RestoreLeftQueues();
    // Says once, at start, when no item could be converted with the
    // catalogue (missing, a folder, no formats), and which of the user's own
    // profiles could not be read.
    void WarnAboutCatalogue();

    // Rewrites the counter with the list's total count and Finished of Of
    // (0: of all items).
    void RefreshCounter(unsigned Finished, unsigned Of = 0);

private:
    // Before a run: Items become the queue positions to convert (all, or
    // those not done with SkipDone), the encoder can be run, and the items
    // that would fail are shown in one box; with the user's yes they fail at
    // once and leave Items. False when nothing is to run.
    bool CheckBeforeRun(std::vector<std::size_t>& Items);
    bool FChecking = false;

    void ImportList(const QString& FileName);
    // Made at the first run, so that a program that converts nothing never
    // connects to the session bus.
    TDesktopBus& Desktop();

    // The queue changed: the recovery file follows.
    void QueueChanged();

    // Between item ends the bar follows the converting item with the run's
    // clock, once a second, and the taskbar entry every few seconds: the
    // encoder reports many times a second, and each new position would
    // repaint the bar at once. Item ends show at once.
    void ItemPosition(int Position);
    void ShowPosition(int Position);
    void ShowTaskbarPosition(int Position);

    QStringList FProfileProblems;
    // Owned by its page, which the window frees.
    QPointer<TOptionPage> FOptionPage;
    std::unique_ptr<TDesktopBus> FDesktop;
    std::unique_ptr<TQueueRecovery> FRecovery;
    QTimer FPositionTimer;
    int FPendingPosition = 0;
    // What the taskbar entry was last told; -1 when hidden; and when.
    int FTaskbarPosition = -1;
    std::uint32_t FTaskbarShownAt = 0;

    // The singletons and the queue, in the order they are made; declared
    // last, so that they go first, the last made first.
    TGlobalInstance<TCommandManager> FCommandManager{GCommandManager};
    TGlobalInstance<TItemManager> FItemManager{GItemManager};
    TGlobalInstance<TMenuDraw> FMenuDraw{GMenuDraw};
    std::unique_ptr<TQueue> FQueue;
    std::unique_ptr<TQueueView> FQueueView;
    TGlobalInstance<TMediaProber> FMediaProber{GMediaProber};
    TGlobalInstance<TTreeManager> FTreeManager{GTreeManager};
    TGlobalInstance<TCommand> FCommand{GCommand};
    TGlobalInstance<TSaveManager> FSaveManager{GSaveManager};
};
