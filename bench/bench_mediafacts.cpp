// Reading every queued file's facts, as a user gets it: the window program as
// a whole process on a display server of the benchmark's own (Xvfb, no
// window manager), watched from outside.
//  (a) 10,000 media files opened with the program (named on its command
//      line, confirmed in the Add Files dialog by a click on OK):
//      the add: from the click to the first row drawn in the list (the
//        window's pixels read back), beside the same add in the build before
//        the prober and in this build with no prober beside it;
//      responsiveness while the files are probed: the window is sent a
//        _NET_WM_PING every 10 ms, which its main thread answers from the
//        message loop, while the pointer moves over the list every 20 ms; a
//        stall is a run of pings answered after more than 50 ms (target: none);
//      all facts known: the prober processes are the program's children; they
//        are looked at every 5 ms, and the facts are all known when the last
//        one has ended. A default run watches them for --sample seconds and
//        projects the end from the rate it saw (said so where printed);
//        --full waits for the end.
//  (b) a list of 100,000 items imported from a list file named on the
//      command line: process start to the first row drawn, the probes' rate
//      and the projected (or, with --full, measured) time until all facts are
//      known, and the resident size per item: VmRSS at the end of the sample
//      less the same program's with an empty list, per item, beside the
//      build before the prober; target: the facts cost at most 64 B an item.
//      The facts' in-process size is printed too.
//  (c) a run of 20 two-second clips in the catalogue's first profile: the
//      window program's own CPU (its threads' scheduler time) from the Convert
//      click to the end box, per item, against the build before the prober;
//      target: within 5 %. The probes' own CPU is reported apart: the
//      program folder's bin/ffprobe is a meter (probe_meter) that runs the
//      real prober and records what each probe cost.
// Every source is a hard link to one of a few tiny clips made with ffmpeg
// -f lavfi, under a name of its own: each is probed as a file of its own.
// Beside this build with its prober: the same build with no bin/ffprobe in
// its folder (it still starts a process for each item, which fails at once:
// those are the children it is seen to end), and the build before the
// prober, given with --previous (its clipmill); without it the comparisons
// are left out. The contenders take turns in
// every round, a different one going first each round; the first round is
// shown as the cold one beside the median of the others. Prints figures;
// never fails on them.
// Usage: bench_mediafacts [--only abc] [--rounds N] [--files N] [--items N]
//                         [--clips N] [--sample S] [--full] [--previous PATH]
//   --rounds: rounds of each section (2); --files: files of (a) (10000);
//   --items: items of (b) (100000); --clips: clips of (c) (20); --sample:
//   seconds the probes are watched in (a) and (b) (15); --full: wait until
//   every fact is known instead of projecting it.

#include "cmdline.h"
#include "core/mediafacts.h"
#include "core/queueitem.h"
#include "listfile.h"
#include "machine.h"
#include "proc.h"
#include "rounds.h"
#include "windowwatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {
const char* const Title = "Zavo Clipmill";
const int MainWidth = 861;
const int MainHeight = 529;
const char* const AddTitle = "Add Files";
const int AddWidth = 442;
const int AddHeight = 547;
// The Add Files dialog's OK button and the main window's Convert button, in their windows.
const int OkX = 372;
const int OkY = 516;
const int ConvertX = 200;
const int ConvertY = 60;
// The list in the main window: its first row, and the rows the pointer
// passes over. The strip read back is left of where the Add Files dialog,
// centred over the window, lies until it is gone.
const int ListLeft = 16;
const int ListTop = 176;
const int FirstRowHeight = 18;
const int RowHeight = 24;
const int RowStripWidth = 184;
// A row is drawn when its strip holds this many pixels of its icon and text.
const int TextPixels = 20;
const double PingInterval = 0.010;
const double MoveInterval = 0.020;
const double SampleInterval = 0.005;
const double StallSeconds = 0.050;
const double FactsTarget = 64;
const double CpuTarget = 1.05;

const TReport Report{52};

std::string Path(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// One start of a program, watched: its main window, its pings, the pointer
// over its list and its children.
class TWatched
{
public:
    struct TSeen
    {
        double First = 0;
        double Last = 0;
    };

    TWatched(TDisplay& display)
        : X(display)
    {
    }
    ~TWatched() { Child.Kill(); }

    bool Start(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& log)
    {
        X.Forget();
        Started = Now();
        Child = Spawn(args, env, log);
        GProgramPid = Child.Pid;
        return Child.Pid > 0;
    }

    // Does what is due (pings, pointer moves, a look at the children) until
    // done() holds (true), or the deadline passes or the program ends (false).
    bool Until(const std::function<bool()>& done, double deadline)
    {
        for (;;) {
            X.Drain();
            const double now = Now();
            if (Main && Pinging && now >= FNextPing) {
                X.Ping(Main);
                FNextPing = now + PingInterval;
            }
            if (Main && Moving && now >= FNextMove) {
                X.MovePointer(Main, ListLeft + 180 + (FMoves % 3) * 150, ListTop + RowHeight / 2 + (FMoves % 10) * RowHeight);
                ++FMoves;
                FNextMove = now + MoveInterval;
            }
            if (now >= FNextSample) {
                for (const pid_t pid : Children(Child.Pid)) {
                    TSeen& seen = Seen.try_emplace(pid, TSeen{now, now}).first->second;
                    seen.Last = now;
                }
                FNextSample = now + SampleInterval;
            }
            if (done && done())
                return true;
            if (Child.Poll() || now >= deadline)
                return false;
            X.Wait(0.002);
        }
    }

    // Whether the window's first row holds text.
    bool RowShown()
    {
        if (!Main || Now() < FNextLook)
            return false;
        FNextLook = Now() + 0.005;
        return X.Inked(Main, ListLeft, ListTop, RowStripWidth, FirstRowHeight, TextPixels);
    }

    // Waits until the program has used no CPU for `still` looks 50 ms apart.
    bool Settle(int still, double deadline)
    {
        double last = -1;
        int quiet = 0;
        return Until(
            [&] {
                if (Now() < FNextSettle)
                    return false;
                FNextSettle = Now() + 0.050;
                const double cpu = ThreadsCpu(Child.Pid);
                quiet = last >= 0 && cpu - last < 0.002 && Children(Child.Pid).empty() ? quiet + 1 : 0;
                last = cpu;
                return quiet >= still;
            },
            deadline);
    }

    // Children seen that ended (not seen in the last look) between two moments.
    int EndedBetween(double from, double to) const
    {
        int ended = 0;
        for (const auto& [pid, seen] : Seen)
            ended += seen.Last >= from && seen.Last < to && seen.Last < FNextSample - SampleInterval;
        return ended;
    }

    // When the last child was seen; -1 when none was.
    double LastChild() const
    {
        double last = -1;
        for (const auto& [pid, seen] : Seen)
            last = std::max(last, seen.Last);
        return last;
    }

    TDisplay& X;
    TChild Child;
    double Started = 0;
    xcb_window_t Main = 0;
    bool Pinging = false;
    bool Moving = false;
    std::map<pid_t, TSeen> Seen;

private:
    double FNextPing = 0;
    double FNextMove = 0;
    double FNextSample = 0;
    double FNextLook = 0;
    double FNextSettle = 0;
    int FMoves = 0;
};

struct TOptions
{
    std::string Only = "abc";
    int Rounds = 2;
    int Files = 10000;
    int Items = 100000;
    int Clips = 20;
    double Sample = 15;
    bool Full = false;
    QString Previous;
};

// One program under test: a program folder of its own (the program finds
// the catalogue, the encoder and the prober beside itself).
struct TContender
{
    std::string Name;
    QString Folder;
    bool Probes = false; // a prober is beside it and it reads facts
};

class TBench
{
public:
    TBench(const TOptions& options, TDisplay& display, const QString& folder)
        : FOptions(options)
        , X(display)
        , FFolder(folder)
    {
    }

    bool Prepare(std::string& error);
    void Add();
    void Import();
    void Run();

private:
    bool MakeFolder(const QString& folder, const QString& program, const QString& prober);
    QString Home(const std::string& name);
    std::string Log() const { return Path(FFolder + QStringLiteral("programs.log")); }
    bool MakeClip(const QString& path, const QStringList& arguments);

    const TOptions& FOptions;
    TDisplay& X;
    QString FFolder; // ending with "/"
    std::vector<TContender> FContenders; // this build probing, without a prober, the build before
    std::vector<QString> FTinyClips;
    int FHomes = 0;
};

bool TBench::MakeFolder(const QString& folder, const QString& program, const QString& prober)
{
    QDir dir(folder);
    dir.mkpath(QStringLiteral("bin"));
    dir.mkpath(QStringLiteral("convert"));
    QFileInfo programInfo(program);
    QString catalogue = programInfo.dir().filePath(QStringLiteral("command"));
    if (!QFileInfo::exists(catalogue))
        catalogue = QStringLiteral(CLIPMILL_SOURCE_DIR "/assets/command");
    const QString target = folder + QStringLiteral("clipmill");
    bool made = QFile::copy(program, target) && QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        && QFile::copy(catalogue, folder + QStringLiteral("command"))
        && QFile::link(QStringLiteral(CLIPMILL_FFMPEG), folder + QStringLiteral("bin/ffmpeg"));
    if (made && prober == QStringLiteral(PROBE_METER_PROGRAM)) {
        made = QFile::copy(prober, folder + QStringLiteral("bin/ffprobe"))
            && QFile(folder + QStringLiteral("bin/ffprobe")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else if (made && !prober.isEmpty()) {
        made = QFile::link(prober, folder + QStringLiteral("bin/ffprobe"));
    }
    return made;
}

QString TBench::Home(const std::string& name)
{
    const QString home = FFolder + QStringLiteral("home/%1-%2").arg(QString::fromStdString(name)).arg(++FHomes);
    QDir().mkpath(home);
    return home;
}

bool TBench::MakeClip(const QString& path, const QStringList& arguments)
{
    QStringList words{"-hide_banner", "-loglevel", "error", "-y"};
    words += arguments;
    words += path;
    std::vector<std::string> args{CLIPMILL_FFMPEG};
    for (const QString& word : words)
        args.push_back(Path(word));
    TChild ffmpeg = Spawn(args, Environment({}, FFolder), Path(FFolder + QStringLiteral("ffmpeg.log")));
    return ffmpeg.Wait(120) && WIFEXITED(ffmpeg.Status) && WEXITSTATUS(ffmpeg.Status) == 0 && QFileInfo(path).size() > 0;
}

bool TBench::Prepare(std::string& error)
{
    FContenders.push_back({"this build, probing", FFolder + QStringLiteral("probing/"), true});
    FContenders.push_back({"this build, no prober beside it", FFolder + QStringLiteral("noprober/"), false});
    if (!MakeFolder(FContenders[0].Folder, QStringLiteral(CLIPMILL_PROGRAM), QStringLiteral(CLIPMILL_FFPROBE))
        || !MakeFolder(FContenders[1].Folder, QStringLiteral(CLIPMILL_PROGRAM), {})) {
        error = "could not make the program folders";
        return false;
    }
    if (!FOptions.Previous.isEmpty()) {
        FContenders.push_back({"the build before the prober", FFolder + QStringLiteral("previous/"), false});
        if (!MakeFolder(FContenders[2].Folder, FOptions.Previous, QStringLiteral(CLIPMILL_FFPROBE))) {
            error = "could not make the program folder of " + FOptions.Previous.toStdString();
            return false;
        }
    }
    std::printf("this build  %s\nthe build before the prober  %s\nprober  %s\n", CLIPMILL_PROGRAM,
        FOptions.Previous.isEmpty() ? "not given (--previous PATH): no comparison with it" : qPrintable(FOptions.Previous),
        CLIPMILL_FFPROBE);
    // A few tiny clips of the kinds the Add Files dialog lists.
    QDir().mkpath(FFolder + QStringLiteral("in"));
    const QStringList video{
        "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=1", "-f", "lavfi", "-i", "sine=duration=1", "-shortest"};
    FTinyClips
        = {FFolder + QStringLiteral("in/tiny.mp4"), FFolder + QStringLiteral("in/tiny.avi"), FFolder + QStringLiteral("in/tiny.mov")};
    if (!MakeClip(FTinyClips[0], video + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"})
        || !MakeClip(FTinyClips[1], video + QStringList{"-c:v", "mpeg4", "-c:a", "libmp3lame"})
        || !MakeClip(FTinyClips[2], video + QStringList{"-c:v", "mpeg4", "-an"})) {
        error = "the tiny clips could not be made";
        return false;
    }
    return true;
}

// Names of their own for hard links to the tiny clips, in a folder.
std::vector<QString> Links(const std::vector<QString>& clips, const QString& folder, int count)
{
    QDir().mkpath(folder);
    std::vector<QString> names;
    names.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const QString& clip = clips[std::size_t(i) % clips.size()];
        names.push_back(folder + QStringLiteral("clip %1.").arg(i, 6, 10, QLatin1Char('0')) + QFileInfo(clip).suffix());
        if (::link(QFile::encodeName(clip).constData(), QFile::encodeName(names.back()).constData()) != 0 && errno != EEXIST)
            return {};
    }
    return names;
}

// What one watched start gave.
struct TProbeRun
{
    std::string Failure;
    double Dialog = NAN; // process start to the Add Files dialog mapped
    double Rows = NAN; // the click (a) or the process start (b) to the first row drawn
    TResponse During; // from the click (a) or the main window (b) to the first row drawn
    TResponse Probing; // from the first row drawn to the end of the watch
    double Watched = NAN; // seconds from the first row drawn to the end of the watch
    int Ended = 0; // children ended while watched
    int Seen = 0; // children seen in all
    double Rate = NAN; // children ended per second while watched
    double AllFacts = NAN; // the click (a) or the process start (b) to the last fact, measured or projected
    bool Projected = false;
    double Rss = NAN;
    TCpu Whole;
};

// The watch of the probes, summed up over a contender's rounds: the stalls,
// the longest ping and, where it probes, the rate and when all facts were known.
void ReportProbing(const TContender& contender, const std::vector<TProbeRun>& runs, const char* from)
{
    TSeries stalls, longest, rate, allFacts;
    bool projected = false;
    for (const TProbeRun& run : runs) {
        const bool ok = run.Failure.empty();
        stalls.Add(ok ? run.Probing.Stalls : NAN);
        longest.Add(ok ? run.Probing.Longest : NAN);
        rate.Add(ok ? run.Rate : NAN);
        allFacts.Add(ok ? run.AllFacts : NAN);
        projected = projected || run.Projected;
    }
    Report(contender.Probes ? "stalls over 50 ms while probed" : "stalls over 50 ms, same watch", stalls, 1, "", 0, 0);
    Report(contender.Probes ? "longest ping while probed" : "longest ping, same watch", longest, 1000, "ms", 0, 50);
    if (contender.Probes) {
        Report("probes ended per second", rate, 1, "/s", 1);
        const std::string label = std::string("all facts known, from ") + from + (projected ? ": PROJECTED from the rate" : " (measured)");
        Report(label.c_str(), allFacts, 1, "s", 1);
    }
}

void PrintRun(const TContender& contender, const TProbeRun& run, const char* rowsFrom)
{
    if (!run.Failure.empty()) {
        std::printf("    %s: FAILED: %s\n", contender.Name.c_str(), run.Failure.c_str());
        return;
    }
    std::printf(
        "    %s: rows %.0f ms after %s (longest ping %.0f ms); then %.1f s watched: %d pings, %d stalls over 50 ms, longest %.0f ms; "
        "%d children ended (%.1f/s)",
        contender.Name.c_str(), run.Rows * 1000, rowsFrom, run.During.Longest * 1000, run.Watched, run.Probing.Pings, run.Probing.Stalls,
        run.Probing.Longest * 1000, run.Ended, run.Rate);
    if (contender.Probes)
        std::printf("; all facts %s %.1f s", run.Projected ? "projected at" : "known at", run.AllFacts);
    std::printf("; RSS %.1f MB; whole process CPU %.1f s, its children %.1f s\n", run.Rss / 1e6, run.Whole.Self, run.Whole.Children);
    std::fflush(stdout);
}

// Watches the probes from the first row drawn: for the sample, or with
// --full until no child has run for 3 s.
void WatchProbes(const TOptions& options, TWatched& watched, TProbeRun& run, double from, double rowsAt, int count, bool probes)
{
    watched.Moving = true;
    const double sampleEnd = rowsAt + options.Sample;
    const bool full = options.Full && probes;
    watched.Until(
        [&] {
            const double now = Now();
            if (!full)
                return now >= sampleEnd;
            const double last = watched.LastChild();
            return now >= sampleEnd && now - std::max(last, rowsAt) >= 3;
        },
        full ? rowsAt + 24 * 3600 : sampleEnd + 1);
    const double end = Now();
    run.Probing = Response(watched.X.Pings, rowsAt, end, StallSeconds);
    run.Watched = end - rowsAt;
    run.Ended = watched.EndedBetween(rowsAt, end);
    run.Seen = int(watched.Seen.size());
    run.Rate = run.Ended / run.Watched;
    if (probes) {
        const int endedAll = watched.EndedBetween(from, end);
        if (full) {
            run.AllFacts = std::max(watched.LastChild(), rowsAt) - from;
        } else {
            run.Projected = true;
            run.AllFacts = end - from + std::max(0, count - endedAll) / run.Rate;
        }
    }
    run.Rss = StatusBytes(watched.Child.Pid, "VmRSS:");
}

void TBench::Add()
{
    const int files = FOptions.Files;
    std::printf("\n(a) %d files opened with the program, confirmed in the Add Files dialog; %d rounds, load average %s\n", files,
        FOptions.Rounds, LoadAverage().c_str());
    std::fflush(stdout);
    const std::vector<QString> names = Links(FTinyClips, FFolder + QStringLiteral("add/"), files);
    if (names.empty()) {
        std::printf("(a) the files could not be made\n");
        return;
    }
    std::vector<const TContender*> contenders;
    for (const TContender& contender : FContenders)
        contenders.push_back(&contender);
    std::map<const TContender*, std::vector<TProbeRun>> results;
    for (int round = 0; round < FOptions.Rounds; ++round) {
        std::printf("  round %d:\n", round + 1);
        for (const TContender* contender : Turns(contenders, round)) {
            TProbeRun run;
            TWatched watched(X);
            std::vector<std::string> args{Path(contender->Folder + QStringLiteral("clipmill"))};
            for (const QString& name : names)
                args.push_back(Path(name));
            watched.Start(args, Environment(X.Display, Home("add")), Log());
            const TDisplay::TTop* dialog = nullptr;
            if (!watched.Until(
                    [&] {
                        const TDisplay::TTop* window = X.Find(Title, MainWidth, MainHeight);
                        watched.Main = window ? window->Window : 0;
                        dialog = X.Find(AddTitle, AddWidth, AddHeight);
                        return window && dialog;
                    },
                    watched.Started + 120))
                run.Failure = "no main window and Add Files dialog in 120 s";
            else {
                run.Dialog = dialog->Mapped - watched.Started;
                const xcb_window_t dialogWindow = dialog->Window;
                // The dialog's list of the files is filled and drawn.
                watched.Settle(4, Now() + 60);
                if (!X.Click(dialogWindow, OkX, OkY))
                    run.Failure = "the display server has no test extension to click with";
                const double clickAt = Now();
                watched.Pinging = true;
                const auto dialogGone = [&] {
                    for (const TDisplay::TTop& top : X.Tops)
                        if (top.Window == dialogWindow)
                            return top.Unmapped >= 0;
                    return true;
                };
                if (run.Failure.empty() && !watched.Until([&] { return dialogGone() && watched.RowShown(); }, clickAt + 120))
                    run.Failure = "no row drawn in 120 s after the click";
                if (run.Failure.empty()) {
                    const double rowsAt = Now();
                    run.Rows = rowsAt - clickAt;
                    run.During = Response(X.Pings, clickAt, rowsAt, StallSeconds);
                    WatchProbes(FOptions, watched, run, clickAt, rowsAt, files, contender->Probes);
                }
            }
            if (run.Failure.empty())
                run.Whole = TerminateReading(watched.Child);
            watched.Child.Kill();
            PrintRun(*contender, run, "the click");
            results[contender].push_back(run);
        }
    }
    std::printf("(a) %d files, %d rounds; load average after %s:\n", files, FOptions.Rounds, LoadAverage().c_str());
    for (const TContender* contender : contenders) {
        TSeries dialog, rows, addLongest;
        for (const TProbeRun& run : results[contender]) {
            const bool ok = run.Failure.empty();
            dialog.Add(ok ? run.Dialog : NAN);
            rows.Add(ok ? run.Rows : NAN);
            addLongest.Add(ok ? run.During.Longest : NAN);
        }
        std::printf("  %s:\n", contender->Name.c_str());
        Report("process start to the Add Files dialog", dialog, 1, "s", 2);
        Report("the add: click on OK to the first row drawn", rows, 1000, "ms", 0);
        Report("  its longest ping (the add's own stall)", addLongest, 1000, "ms", 0);
        ReportProbing(*contender, results[contender], "the click");
    }
    // Against the build before the prober: the add as fast as today.
    if (FContenders.size() > 2) {
        TSeries ratio;
        const auto& probing = results[&FContenders[0]];
        const auto& before = results[&FContenders[2]];
        for (std::size_t i = 0; i < probing.size() && i < before.size(); ++i)
            ratio.Add(probing[i].Failure.empty() && before[i].Failure.empty() ? probing[i].Rows / before[i].Rows : NAN);
        Report("the add, probing against the build before, by round", ratio, 1, "x", 2, 1.05);
    }
    std::fflush(stdout);
}

void TBench::Import()
{
    const int items = FOptions.Items;
    std::printf("\n(b) a list of %d items imported from the command line; %d rounds, load average %s\n", items, FOptions.Rounds,
        LoadAverage().c_str());
    std::fflush(stdout);
    const std::vector<QString> names = Links(FTinyClips, FFolder + QStringLiteral("import/"), items);
    const QString outputs = FFolder + QStringLiteral("out/import/");
    QDir().mkpath(outputs);
    const QString list = WriteList(FFolder + QStringLiteral("import.zfl"), names, outputs);
    const QString empty = WriteList(FFolder + QStringLiteral("empty.zfl"), {}, outputs);
    if (names.empty() || list.isEmpty() || empty.isEmpty()) {
        std::printf("(b) the list could not be made\n");
        return;
    }
    std::vector<const TContender*> contenders;
    for (const TContender& contender : FContenders)
        contenders.push_back(&contender);
    std::map<const TContender*, std::vector<TProbeRun>> results;
    std::map<const TContender*, TSeries> perItem;
    for (int round = 0; round < FOptions.Rounds; ++round) {
        std::printf("  round %d:\n", round + 1);
        for (const TContender* contender : Turns(contenders, round)) {
            // The same program with an empty list: the resident size the items add to.
            double emptyRss = NAN;
            {
                TWatched watched(X);
                watched.Start(
                    {Path(contender->Folder + QStringLiteral("clipmill")), Path(empty)}, Environment(X.Display, Home("empty")), Log());
                if (watched.Until([&] { return X.Find(Title, MainWidth, MainHeight) != nullptr; }, watched.Started + 60)) {
                    watched.Until(nullptr, Now() + 3);
                    if (watched.Settle(10, Now() + 30))
                        emptyRss = StatusBytes(watched.Child.Pid, "VmRSS:");
                }
                watched.Child.Kill();
            }
            TProbeRun run;
            TWatched watched(X);
            watched.Start(
                {Path(contender->Folder + QStringLiteral("clipmill")), Path(list)}, Environment(X.Display, Home("import")), Log());
            if (!watched.Until(
                    [&] {
                        const TDisplay::TTop* window = X.Find(Title, MainWidth, MainHeight);
                        watched.Main = window ? window->Window : 0;
                        watched.Pinging = window != nullptr;
                        return window && watched.RowShown();
                    },
                    watched.Started + 180))
                run.Failure = "no row drawn in 180 s";
            else {
                const double rowsAt = Now();
                run.Rows = rowsAt - watched.Started;
                run.During = Response(X.Pings, watched.Started, rowsAt, StallSeconds);
                WatchProbes(FOptions, watched, run, watched.Started, rowsAt, items, contender->Probes);
                run.Whole = TerminateReading(watched.Child);
            }
            watched.Child.Kill();
            PrintRun(*contender, run, "the process start");
            std::printf("      with an empty list RSS %.1f MB: %.1f B an item\n", emptyRss / 1e6, (run.Rss - emptyRss) / items);
            perItem[contender].Add(run.Failure.empty() ? (run.Rss - emptyRss) / items : NAN);
            results[contender].push_back(run);
        }
    }
    std::printf("(b) %d items, %d rounds; load average after %s:\n", items, FOptions.Rounds, LoadAverage().c_str());
    for (const TContender* contender : contenders) {
        TSeries rows;
        for (const TProbeRun& run : results[contender])
            rows.Add(run.Failure.empty() ? run.Rows : NAN);
        std::printf("  %s:\n", contender->Name.c_str());
        Report("process start to the first row drawn", rows, 1, "s", 2);
        ReportProbing(*contender, results[contender], "the start");
        Report("RSS per item over the empty list's", perItem[contender], 1, "B", 1);
    }
    if (FContenders.size() > 2) {
        TSeries facts;
        const TSeries& probing = perItem[&FContenders[0]];
        const TSeries& before = perItem[&FContenders[2]];
        for (std::size_t i = 0; i < probing.Values.size() && i < before.Values.size(); ++i)
            facts.Add(probing.Values[i] - before.Values[i]);
        Report("RSS per item, probing, over the build before's", facts, 1, "B", 1, FactsTarget);
    }
    std::printf("  in-process: the facts %zu B in each item's record (target: at most %.0f B), the record %zu B\n", sizeof(TMediaFacts),
        FactsTarget, sizeof(TItemNodeData));
    std::fflush(stdout);
}

// What the probes cost, from the meter's lines: count and CPU seconds (the
// prober's and the meter's own).
struct TMetered
{
    int Probes = 0;
    double Cpu = 0;
    double Meter = 0;
};

TMetered ReadMeter(const QString& path)
{
    TMetered metered;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return metered;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 4)
            continue;
        ++metered.Probes;
        metered.Cpu += fields[0].toDouble() + fields[1].toDouble();
        metered.Meter += fields[2].toDouble() + fields[3].toDouble();
    }
    return metered;
}

void TBench::Run()
{
    const int clips = FOptions.Clips;
    std::printf("\n(c) a run of %d two-second clips (320x240 MPEG-4 video, MP3 sound, AVI) in the catalogue's first profile; %d rounds\n",
        clips, FOptions.Rounds);
    std::fflush(stdout);
    QDir().mkpath(FFolder + QStringLiteral("run"));
    const QString clip = FFolder + QStringLiteral("run/clip.avi");
    if (!MakeClip(clip,
            {"-f", "lavfi", "-i", "testsrc=duration=2:size=320x240:rate=25", "-f", "lavfi", "-i", "sine=frequency=440:duration=2",
                "-shortest", "-c:v", "mpeg4", "-c:a", "libmp3lame"})) {
        std::printf("(c) the clip could not be made\n");
        return;
    }
    std::vector<QString> sources;
    for (int i = 0; i < clips; ++i) {
        sources.push_back(FFolder + QStringLiteral("run/clip%1.avi").arg(i, 3, 10, QLatin1Char('0')));
        QFile::copy(clip, sources.back());
    }
    // The probes' CPU apart: a meter as the prober of both program folders
    // (the build before the prober never starts it).
    std::vector<TContender> runners{{"this build", FFolder + QStringLiteral("run-this/"), true}};
    if (!FOptions.Previous.isEmpty())
        runners.push_back({"the build before the prober", FFolder + QStringLiteral("run-previous/"), false});
    for (std::size_t i = 0; i < runners.size(); ++i)
        if (!MakeFolder(
                runners[i].Folder, i == 0 ? QStringLiteral(CLIPMILL_PROGRAM) : FOptions.Previous, QStringLiteral(PROBE_METER_PROGRAM))) {
            std::printf("(c) could not make the program folders\n");
            return;
        }
    std::vector<const TContender*> contenders;
    for (const TContender& runner : runners)
        contenders.push_back(&runner);
    struct TResult
    {
        TSeries Item, Whole, Encoders, ImportProbes, RunProbes, Wall;
    };
    std::map<const TContender*, TResult> results;
    TSeries ratio;
    std::printf("  load average %s\n", LoadAverage().c_str());
    for (int round = 0; round < FOptions.Rounds; ++round) {
        std::printf("  round %d:\n", round + 1);
        std::map<const TContender*, double> item;
        for (const TContender* contender : Turns(contenders, round)) {
            TResult& result = results[contender];
            const QString outputs = FFolder + QStringLiteral("out/run-%1-%2/").arg(round).arg(contender == contenders[0] ? 0 : 1);
            QDir().mkpath(outputs);
            const QString list = WriteList(
                outputs + QStringLiteral("../run-%1-%2.zfl").arg(round).arg(contender == contenders[0] ? 0 : 1), sources, outputs);
            const QString meterLog = contender->Folder + QStringLiteral("bin/ffprobe.cpu");
            QFile::remove(meterLog);
            std::string failure;
            TWatched watched(X);
            watched.Start({Path(contender->Folder + QStringLiteral("clipmill")), Path(list)}, Environment(X.Display, Home("run")), Log());
            xcb_window_t mainWindow = 0;
            if (!watched.Until(
                    [&] {
                        const TDisplay::TTop* window = X.Find(Title, MainWidth, MainHeight);
                        mainWindow = window ? window->Window : 0;
                        return window != nullptr;
                    },
                    watched.Started + 60))
                failure = "no main window";
            // The list is imported and its facts read: the program and its probes are still.
            watched.Until(nullptr, Now() + 0.5);
            if (failure.empty() && !watched.Settle(6, Now() + 120))
                failure = "the program did not settle after the import";
            const auto messageBox = [&] {
                for (const TDisplay::TTop& top : X.Tops)
                    if (top.Window != mainWindow && top.Name == Title && !top.Override && top.Width > 1)
                        return true;
                return false;
            };
            if (failure.empty() && messageBox())
                failure = "a message box came up before the run";
            double threads = NAN;
            double wall = NAN;
            TCpu before;
            TCpu after;
            TMetered atImport;
            TMetered all;
            if (failure.empty()) {
                atImport = ReadMeter(meterLog);
                before = ReadCpu(watched.Child.Pid);
                const double threadsBefore = ThreadsCpu(watched.Child.Pid);
                if (!X.Click(mainWindow, ConvertX, ConvertY))
                    failure = "the display server has no test extension to click with";
                const double clickAt = Now();
                if (failure.empty() && !watched.Until(messageBox, clickAt + 60.0 * clips))
                    failure = "no end message box";
                if (failure.empty()) {
                    wall = Now() - clickAt;
                    threads = ThreadsCpu(watched.Child.Pid) - threadsBefore;
                    after = ReadCpu(watched.Child.Pid);
                    all = ReadMeter(meterLog);
                }
            }
            const TCpu whole = failure.empty() ? TerminateReading(watched.Child) : TCpu{};
            watched.Child.Kill();
            const int made = CountOutputs(outputs);
            if (failure.empty() && made != clips)
                failure = std::to_string(made) + " of " + std::to_string(clips) + " outputs made";
            if (!failure.empty()) {
                std::printf("    %s: FAILED: %s\n", contender->Name.c_str(), failure.c_str());
                result.Item.Add(NAN);
                continue;
            }
            const double runProbes = (all.Cpu + all.Meter) - (atImport.Cpu + atImport.Meter);
            const double encoders = (after.Children - before.Children) - runProbes;
            item[contender] = threads / clips;
            result.Item.Add(threads / clips);
            result.Whole.Add(whole.Self / clips);
            result.Encoders.Add(encoders / clips);
            result.ImportProbes.Add((atImport.Cpu + atImport.Meter) / clips);
            result.RunProbes.Add(runProbes / clips);
            result.Wall.Add(wall);
            std::printf("    %s: window %.2f ms CPU an item (click to end box, %.1f s), whole process %.2f s; encoders %.2f s; "
                        "probes: %d at the import %.2f s, %d during the run %.2f s (the meters' own %.3f s of it)\n",
                contender->Name.c_str(), threads * 1000 / clips, wall, whole.Self, after.Children - before.Children - runProbes,
                atImport.Probes, atImport.Cpu + atImport.Meter, all.Probes - atImport.Probes, runProbes, all.Meter - atImport.Meter);
            std::fflush(stdout);
        }
        if (contenders.size() > 1 && item.count(contenders[0]) && item.count(contenders[1]))
            ratio.Add(item[contenders[0]] / item[contenders[1]]);
    }
    std::printf("(c) %d clips, %d rounds: the window program's CPU from its threads' scheduler times (nanoseconds), the whole\n"
                "    process's and the encoders' from utime+stime (%.0f ms ticks), the probes' from the meter; load average after %s:\n",
        clips, FOptions.Rounds, 1000.0 / double(sysconf(_SC_CLK_TCK)), LoadAverage().c_str());
    for (const TContender* contender : contenders) {
        const TResult& result = results[contender];
        std::printf("  %s:\n", contender->Name.c_str());
        Report("window program CPU per item, click to end box", result.Item, 1000, "ms", 2);
        Report("whole process CPU per item (start, import, run, end)", result.Whole, 1000, "ms", 1);
        Report("encoders' CPU per item", result.Encoders, 1000, "ms", 1);
        Report("probes' CPU per item at the import", result.ImportProbes, 1000, "ms", 1);
        Report("probes' CPU per item during the run (the outputs)", result.RunProbes, 1000, "ms", 1);
        Report("click to end box", result.Wall, 1, "s", 2);
    }
    if (contenders.size() > 1)
        Report("window CPU per item, this build against the build before", ratio, 1, "x", 3, CpuTarget);
    else
        std::printf("  no comparison: give the build before the prober with --previous\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    TOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string value;
        if (Argument(i, argc, argv, "--only", value))
            options.Only = value;
        else if (Argument(i, argc, argv, "--rounds", value))
            options.Rounds = std::max(1, std::atoi(value.c_str()));
        else if (Argument(i, argc, argv, "--files", value))
            options.Files = std::max(1, std::atoi(value.c_str()));
        else if (Argument(i, argc, argv, "--items", value))
            options.Items = std::max(1, std::atoi(value.c_str()));
        else if (Argument(i, argc, argv, "--clips", value))
            options.Clips = std::max(1, std::atoi(value.c_str()));
        else if (Argument(i, argc, argv, "--sample", value))
            options.Sample = std::max(1.0, std::atof(value.c_str()));
        else if (Argument(i, argc, argv, "--previous", value))
            options.Previous = QFileInfo(QFile::decodeName(value.c_str())).absoluteFilePath();
        else if (std::strcmp(argv[i], "--full") == 0)
            options.Full = true;
        else {
            std::fprintf(stderr,
                "usage: bench_mediafacts [--only abc] [--rounds N] [--files N] [--items N] [--clips N] [--sample S] [--full] "
                "[--previous PATH]\n");
            return 2;
        }
    }
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    QTemporaryDir dir;
    std::printf("%d cores, load average %s\n", QThread::idealThreadCount(), LoadAverage().c_str());
    TDisplay display;
    std::string error;
    if (!display.Start(error)) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    GServerPid = display.ServerPid();
    std::printf("display %s (Xvfb, no window manager)\n", display.Display.c_str());
    TBench bench(options, display, dir.path() + QLatin1Char('/'));
    if (!bench.Prepare(error)) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    std::fflush(stdout);
    if (options.Only.find('a') != std::string::npos)
        bench.Add();
    if (options.Only.find('b') != std::string::npos)
        bench.Import();
    if (options.Only.find('c') != std::string::npos)
        bench.Run();
    display.Stop();
    return 0;
}
