#pragma once

// The process runner (TDosCommand): one child at a time, its output as lines, its end.

#include "core/tobject.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QObject;
class QProcess;
class QTimer;

enum TOutputType { otEntireLine, otBeginningOfLine };

// Why a command could not be started.
enum class TStartFailure { Missing, NotExecutable };

// The exit code reported for a child killed on a stop request.
constexpr std::uint32_t STILL_ACTIVE = 259;
// The exit code reported for a child that could not be started.
constexpr std::uint32_t ExitCodeNotStarted = 127;

// Splits a command's words as a POSIX shell does, without expanding anything:
// blanks separate words; single quotes keep everything up to the next single
// quote; double quotes group, a backslash in them escapes only $ ` " \ and a
// line break; outside quotes a backslash keeps the next character as it is.
// An unterminated quote runs to the end of the text.
QStringList SplitWords(QStringView text);

// Whether a program can be run from a path: a file this user may execute.
bool Runnable(const QString& Path);

// Cuts a byte stream into lines that end at CR, LF or CR LF; NUL bytes are
// dropped. Of a line longer than MaxLineLength only its last MaxLineLength
// bytes are kept, so that endless output without a line end costs no memory. After each chunk, a started line that grew is reported as
// otBeginningOfLine; the whole line follows as otEntireLine once it ends.
class TLineSplitter
{
public:
    using TSink = std::function<void(const std::string& line, TOutputType type)>;
    static constexpr std::size_t MaxLineLength = 65536;

    void Feed(const char* data, std::size_t size, const TSink& sink);
    // Reports what is left of an unfinished line as a whole line.
    void Flush(const TSink& sink);

private:
    std::string FLine;
    std::size_t FReported = 0;
    bool FAfterCR = false;
};

// Runs one command at a time as a child process, without a shell: the program
// and its arguments are Arguments, or, when that is empty, the words of
// CommandLine. The child's standard output and error are read together, as
// lines, for its whole life; its input reads as end-of-file, so a question it
// asks is answered at once by that end. The child is killed when this process
// dies, however it dies. Events arrive on the GUI thread,
// never from inside Execute or Stop.
class TDosCommand : public TObject
{
public:
    TDosCommand();
    // Kills a child that still runs; no event is raised any more.
    ~TDosCommand() override;

    // The whole command line: shown when the program cannot be started.
    QString CommandLine;
    QStringList Arguments;

    // Starts the child and returns at once; OnTerminated follows exactly
    // once. Nothing happens for an empty CommandLine. A child still running
    // is killed first (its OnTerminated is raised before the new start).
    void Execute();
    // Ends a running child and every process it started (its process
    // group): asks them to end (SIGTERM) and kills what is left after
    // StopGraceMs. Its OnTerminated reports STILL_ACTIVE, unless it had ended
    // well by itself. Without a running child, only releases the finished one.
    void Stop();
    static constexpr int StopGraceMs = 2000;
    bool IsRunning() const { return FRunning; }
    // Kills a running child and its process group and waits for its end; no
    // event follows for it.
    // For owners that are going away and must know the child is gone.
    void Abort();

    // Tells the user that a command could not be started; CommandLine is the
    // whole command, Program its program. The application installs it; without
    // one, nothing is shown.
    using TFailedStartHook = std::function<void(const QString& CommandLine, const QString& Program, TStartFailure Why)>;
    static void SetFailedStartHook(TFailedStartHook Hook);

    TEvent<const std::string& /*NewLine*/, TOutputType> OnNewLine;
    // ExitCode: the child's own code; STILL_ACTIVE when a stop killed it;
    // 128 + the signal when a signal ended it; ExitCodeNotStarted when it could
    // not be started (after the failed-start hook has returned).
    TEvent<std::uint32_t /*ExitCode*/> OnTerminated;

private:
    void ReadOutput();
    void Finished(unsigned generation, int exitCode, bool crashed);
    void QueueFailedStart(TStartFailure why, const QString& program);
    void FailedToStart(unsigned generation, const QString& commandLine, const QString& program, TStartFailure why);
    void EmitLine(const std::string& line, TOutputType type);
    void KillAndReap();
    // Sends Signal to every process of the child's group that is left.
    void SignalGroup(int Signal) const;
    void Release();

    // What a delivery needs to know after a handler ran: whether this runner
    // still exists, and whether a delivery to FContext is under way.
    struct TState
    {
        bool Alive = true;
        int Delivering = 0;
    };
    template<typename Fn> void Deliver(Fn&& fn);

    std::shared_ptr<TState> FState = std::make_shared<TState>();
    std::unique_ptr<QObject> FContext; // receives the queued event deliveries
    std::unique_ptr<QProcess> FProcess;
    // The child's process group (its own number); 0 when none was started.
    qint64 FGroup = 0;
    std::unique_ptr<QTimer> FGraceTimer;
    TLineSplitter FSplitter;
    unsigned FGeneration = 0;
    bool FRunning = false;
    bool FStopRequested = false;
    bool FEndedBeforeStop = false;
};
