#pragma once

// The conversion of one queue item, for the window's runner and clipmill-batch alike.

#include "core/DosCommand.h"
#include "core/conversion.h"
#include "core/mediaprober.h"
#include "core/outputrecords.h"
#include "core/overwriteManager.h"
#include "core/progress.h"
#include "core/queueitem.h"
#include "core/tobject.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>

class QObject;
class TCommandManager;

// The exit code an item gets that could not be launched at all (a format
// the catalogue does not have).
constexpr std::uint32_t ExitCodeNoProfile = 1;

// The conversion of one queue item, for every runner: the catalogue's
// profile, the output folder and a claimed free name, the encoder's
// arguments, its start on the runner's process, its lines, and at its end
// the verdict, the removal of what it left unfinished and the reason in
// words. The process belongs to the runner; this hooks its events while it
// lives.
class TItemConversion : public TObject
{
public:
    TItemConversion(TDosCommand& Process, TOverwriteManager& Names);
    // Kills an encoder that still runs and removes its unfinished output; no
    // event is raised from here on.
    ~TItemConversion() override;

    // Starts the encoder for one item and returns at once. OnEnded follows
    // exactly once, from the event loop, also for an item that cannot be
    // launched (an unknown format, no catalogue).
    // With the source's Facts, an output shorter than the profile makes of
    // them is not done.
    void Start(const TCommandManager* Catalogue, const QString& FileName, int FormatIndex, const QString& SavePath,
        const TMediaFacts* Facts = nullptr);
    // Kills the encoder; the item ends as stopped unless it had converted.
    void Stop();
    bool Running() const { return FState == TItemState::Converting; }
    // The encoder has ended and its output's length is being read: the
    // item has not ended, but its process is free.
    bool Judging() const { return Running() && FOutputProbe != nullptr; }
    bool StopRequested() const { return FStopRequested; }

    // The item's output folder (ending with "/") and file name as its format
    // makes them, before the unique-name rule.
    const QString& OutputFolder() const { return FOutputFolder; }
    const QString& OutputName() const { return FOutputName; }
    // The file the encoder was told to write; empty when none was started.
    const QString& Output() const { return FOutput; }
    const QStringList& Arguments() const { return FArguments; }
    const TOutputTail& Tail() const { return FTail; }
    const TEncoderProgress& Progress() const { return FProgress; }
    // Seconds since the start; the item's whole time once it has ended.
    double Seconds() const;

    TItemState State() const { return FState; }
    // Why the item did not convert: "Stopped", a missing format, or what
    // the encoder and its output tell; empty after success.
    const QString& Reason() const { return FReason; }

    // Sender: the process. Raised for each whole line, after the progress
    // has taken it.
    TEvent<const std::string& /*Line*/> OnLine;
    // Sender: the process. Raised when the encoder has ended, before the item
    // is judged, so that a stop that came with the end can be made first.
    TNotifyEvent OnExited;
    // Sender: the process. The encoder ended well and the output's length is
    // being read; OnEnded follows.
    TNotifyEvent OnJudging;
    // Sender: the process. The item has ended; State and Reason tell how.
    // ExitCode: the encoder's, or ExitCodeNoProfile.
    TEvent<std::uint32_t /*ExitCode*/> OnEnded;

    // The length the output should have, in seconds; negative when it is not judged.
    double ExpectedSeconds() const { return FExpected; }

private:
    void Ended(std::uint32_t exitCode);
    void Judge(std::uint32_t exitCode, bool encoded, bool replaced, const QString& shortfall);
    void Unclaim();

    TDosCommand& FProcess;
    TOverwriteManager& FNames;
    QString FEncoder;
    QString FOutputFolder;
    QString FOutputName;
    QString FOutput;
    TOutputClaim FClaim;
    std::unique_ptr<TOutputRecord> FRecord;
    QStringList FArguments;
    TOutputTail FTail;
    TEncoderProgress FProgress;
    QElapsedTimer FClock;
    double FSeconds = 0;
    TItemState FState = TItemState::Waiting;
    QString FReason;
    bool FStopRequested = false;
    double FExpected = -1;
    // Reads the finished output's length before the item is called done.
    std::unique_ptr<TMediaProbe> FOutputProbe;
    std::unique_ptr<QObject> FContext; // receives the queued end of an item that could not launch
};
