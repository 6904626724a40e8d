#include "core/DosCommand.h"

#include "core/codepage.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

#include <utility>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
// Whether the child with this number has ended, whether or not it has been
// reaped yet.
bool HasEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

TDosCommand::TFailedStartHook& FailedStartHook()
{
    static TDosCommand::TFailedStartHook hook;
    return hook;
}

// The program file that starting `name` would run: a name with a "/" as it
// stands, any other looked up on the PATH; empty when there is none.
QString ProgramPath(const QString& name)
{
    if (name.contains(QLatin1Char('/')))
        return QFileInfo(name).exists() ? name : QString();
    return QStandardPaths::findExecutable(name);
}

} // namespace

bool Runnable(const QString& Path)
{
    const QFileInfo info(Path);
    return info.isFile() && ::access(QFile::encodeName(Path).constData(), X_OK) == 0;
}

QStringList SplitWords(QStringView text)
{
    QStringList words;
    QString word;
    bool inWord = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isBlank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; };
    while (i < n) {
        const QChar c = text[i];
        if (isBlank(c)) {
            if (inWord) {
                words.push_back(std::move(word));
                word.clear();
                inWord = false;
            }
            ++i;
            continue;
        }
        inWord = true;
        if (c == u'\'') {
            qsizetype end = text.indexOf(u'\'', i + 1);
            if (end < 0)
                end = n;
            word.append(text.sliced(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == u'"') {
            ++i;
            while (i < n && text[i] != u'"') {
                if (text[i] == u'\\' && i + 1 < n) {
                    const QChar next = text[i + 1];
                    if (next == u'\n') {
                        i += 2;
                        continue;
                    }
                    if (next == u'$' || next == u'`' || next == u'"' || next == u'\\') {
                        word += next;
                        i += 2;
                        continue;
                    }
                }
                word += text[i++];
            }
            ++i;
        } else if (c == u'\\') {
            if (i + 1 < n) {
                if (text[i + 1] != u'\n')
                    word += text[i + 1];
                else if (word.isEmpty())
                    inWord = false; // a line continuation alone makes no word
            }
            i += 2;
        } else {
            word += c;
            ++i;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

void TLineSplitter::Feed(const char* data, std::size_t size, const TSink& sink)
{
    const char* p = data;
    const char* end = data + size;
    while (p < end) {
        if (FAfterCR && *p == '\n') {
            FAfterCR = false;
            ++p;
            continue;
        }
        FAfterCR = false;
        const char* stop = p;
        while (stop < end && *stop != '\r' && *stop != '\n' && *stop != '\0')
            ++stop;
        FLine.append(p, stop);
        if (FLine.size() > MaxLineLength) {
            const std::size_t cut = FLine.size() - MaxLineLength;
            FLine.erase(0, cut);
            FReported = FReported > cut ? FReported - cut : 0;
        }
        if (stop == end)
            break;
        if (*stop == '\0') {
            p = stop + 1;
            continue;
        }
        FAfterCR = *stop == '\r';
        sink(FLine, otEntireLine);
        FLine.clear();
        FReported = 0;
        p = stop + 1;
    }
    if (!FLine.empty() && FLine.size() != FReported) {
        FReported = FLine.size();
        sink(FLine, otBeginningOfLine);
    }
}

void TLineSplitter::Flush(const TSink& sink)
{
    if (!FLine.empty())
        sink(FLine, otEntireLine);
    FLine.clear();
    FReported = 0;
    FAfterCR = false;
}

TDosCommand::TDosCommand()
    : FContext(std::make_unique<QObject>())
{
}

TDosCommand::~TDosCommand()
{
    FState->Alive = false;
    // Every delivery still queued is dropped with the context; when this
    // runs inside one, the context goes once that delivery has returned.
    FContext->disconnect();
    QCoreApplication::removePostedEvents(FContext.get());
    if (FState->Delivering > 0)
        FContext.release()->deleteLater();
    else
        FContext.reset();
    KillAndReap();
}

// Runs a queued delivery; fn may destroy this runner.
template<typename Fn> void TDosCommand::Deliver(Fn&& fn)
{
    std::shared_ptr<TState> state = FState;
    ++state->Delivering;
    fn();
    --state->Delivering;
}

void TDosCommand::SignalGroup(int Signal) const
{
    if (FGroup > 0 && ::kill(-pid_t(FGroup), Signal) != 0 && FProcess && FProcess->state() != QProcess::NotRunning)
        ::kill(pid_t(FGroup), Signal);
}

void TDosCommand::KillAndReap()
{
    if (FGraceTimer)
        FGraceTimer->stop();
    if (!FProcess)
        return;
    FProcess->disconnect();
    SignalGroup(SIGKILL);
    if (FProcess->state() != QProcess::NotRunning) {
        FProcess->kill();
        FProcess->waitForFinished(-1);
    }
    FGroup = 0;
    FProcess.reset();
}

void TDosCommand::Release()
{
    if (FProcess && !FRunning)
        FProcess.reset();
}

void TDosCommand::Execute()
{
    if (CommandLine.isEmpty())
        return;
    if (FRunning) {
        // The earlier child still gets its one OnTerminated.
        KillAndReap();
        FSplitter.Flush([this](const std::string& line, TOutputType type) { EmitLine(line, type); });
        FRunning = false;
        Raise(OnTerminated, this, STILL_ACTIVE);
    }
    Release();

    const QStringList words = Arguments.isEmpty() ? SplitWords(CommandLine) : Arguments;
    const unsigned generation = ++FGeneration;
    FRunning = true;
    FStopRequested = false;
    FEndedBeforeStop = false;
    FSplitter = TLineSplitter();

    if (words.isEmpty()) {
        QueueFailedStart(TStartFailure::Missing, {});
        return;
    }
    // Checked here rather than left to the start, which costs a pipe each
    // time it fails and cannot tell a missing program from one not allowed to run.
    const QString program = ProgramPath(words.front());
    if (program.isEmpty()) {
        QueueFailedStart(TStartFailure::Missing, words.front());
        return;
    }
    if (!Runnable(program)) {
        QueueFailedStart(TStartFailure::NotExecutable, words.front());
        return;
    }

    FProcess = std::make_unique<QProcess>();
    QProcess* process = FProcess.get();
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // The child goes with this process even when it is killed outright. The
    // signal follows the thread that forked, which is the GUI thread.
    const pid_t parent = ::getpid();
    // A group of its own, so that a stop reaches what the encoder starts
    // (a wrapper script's encoder, nice, ionice) and never this program.
    process->setChildProcessModifier([parent] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(ExitCodeNotStarted);
    });
    QObject::connect(process, &QProcess::readyReadStandardOutput, FContext.get(), [this] { ReadOutput(); });
    // The end is handled from the event loop, outside QProcess's own signal,
    // so that a handler may start the next child or release this one.
    QObject::connect(
        process, &QProcess::finished, FContext.get(),
        [this, generation](
            int exitCode, QProcess::ExitStatus status) { Deliver([&] { Finished(generation, exitCode, status == QProcess::CrashExit); }); },
        Qt::QueuedConnection);
    QObject::connect(
        process, &QProcess::errorOccurred, FContext.get(),
        [this, generation, line = CommandLine, program = words.front()](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                Deliver([&] { FailedToStart(generation, line, program, TStartFailure::Missing); });
        },
        Qt::QueuedConnection);

    process->start(program, words.mid(1), QIODevice::ReadOnly);
    FGroup = process->processId();
    // Made here too, so that a stop right after the start finds the group
    // even before the child has made it (the call fails, harmlessly, once
    // the child runs its program).
    if (FGroup > 0)
        ::setpgid(pid_t(FGroup), pid_t(FGroup));
}

void TDosCommand::QueueFailedStart(TStartFailure why, const QString& program)
{
    QMetaObject::invokeMethod(
        FContext.get(),
        [this, generation = FGeneration, line = CommandLine, program, why] {
            Deliver([&] { FailedToStart(generation, line, program, why); });
        },
        Qt::QueuedConnection);
}

void TDosCommand::Stop()
{
    if (!FRunning) {
        Release();
        return;
    }
    if (FStopRequested)
        return;
    FStopRequested = true;
    if (!FProcess || FProcess->state() == QProcess::NotRunning)
        return;
    // One that ended by itself, its end not yet seen here, keeps its code.
    if (HasEnded(FGroup)) {
        FEndedBeforeStop = true;
        return;
    }
    SignalGroup(SIGTERM);
    if (!FGraceTimer) {
        FGraceTimer = std::make_unique<QTimer>();
        FGraceTimer->setSingleShot(true);
        QObject::connect(FGraceTimer.get(), &QTimer::timeout, FContext.get(), [this] {
            SignalGroup(SIGKILL);
            if (FProcess && FProcess->state() != QProcess::NotRunning)
                FProcess->kill();
        });
    }
    FGraceTimer->start(StopGraceMs);
}

void TDosCommand::Abort()
{
    KillAndReap();
    FRunning = false;
}

void TDosCommand::EmitLine(const std::string& line, TOutputType type)
{
    Raise(OnNewLine, this, line, type);
}

void TDosCommand::ReadOutput()
{
    if (!FProcess)
        return;
    const QByteArray chunk = FProcess->readAllStandardOutput();
    FSplitter.Feed(
        chunk.constData(), std::size_t(chunk.size()), [this](const std::string& line, TOutputType type) { EmitLine(line, type); });
}

void TDosCommand::Finished(unsigned generation, int exitCode, bool crashed)
{
    if (generation != FGeneration || !FRunning)
        return;
    ReadOutput();
    FSplitter.Flush([this](const std::string& line, TOutputType type) { EmitLine(line, type); });
    FRunning = false;
    if (FGraceTimer)
        FGraceTimer->stop();
    // Nothing the child started outlives it: a wrapper's children, or what a
    // failed encoder left running.
    SignalGroup(SIGKILL);
    FGroup = 0;
    std::uint32_t code;
    if (FStopRequested && !FEndedBeforeStop && (crashed || exitCode != 0))
        code = STILL_ACTIVE; // asked to end, it ended
    else if (crashed)
        code = 128u + std::uint32_t(exitCode);
    else
        code = std::uint32_t(exitCode);
    Raise(OnTerminated, this, code);
}

void TDosCommand::FailedToStart(unsigned generation, const QString& commandLine, const QString& program, TStartFailure why)
{
    if (generation != FGeneration || !FRunning)
        return;
    FRunning = false;
    if (const TFailedStartHook hook = FailedStartHook()) {
        // The hook may run an event loop (a message box), during which this
        // runner may go.
        std::shared_ptr<TState> state = FState;
        hook(commandLine, program, why);
        if (!state->Alive)
            return;
    }
    Raise(OnTerminated, this, ExitCodeNotStarted);
}

void TDosCommand::SetFailedStartHook(TFailedStartHook Hook)
{
    FailedStartHook() = std::move(Hook);
}
