// The program with its window, as a user starts it: a whole process each time,
// on a display server of the benchmark's own (Xvfb, no window manager), its
// windows seen as the server maps them.
//  (a) start: process start to the splash window mapped and to the main window
//      mapped, target <= 1.10 s; beside it the floor window (a toolkit window of
//      the main window's size drawing a few labels in the same fonts and one
//      picture of the list panel's size) and a bare toolkit window;
//  (b) idle memory: VmRSS, USS and Pss of the program with an empty list, 3 s
//      after its main window is mapped, beside the floor window's and the bare
//      window's; target: RSS <= the floor's + 2 MB. At scale 1 and at scale 2.
//  (c) program CPU while the window converts a list of 2-second clips in the
//      catalogue's first format: from the Convert click to the end message box,
//      target <= 1% of the encoders' CPU, and the whole process (start, import,
//      run, end), target <= 1.5%; beside it the same list through
//      clipmill-batch -j 1, whole process, without a window.
//  (d) program CPU per second of a run: one item through an encoder stand-in
//      that prints an encoder's progress lines (2 a second) for 4 s and
//      for 16 s; the difference of the two, per second, target <= 0.5 ms.
// A peer converter named winff, when one is on the PATH, joins (a) and (b)
// with its main window (not the small helper windows it maps first).
// The contenders take turns in every round; the first round is shown as the
// cold one beside the median and range of the others. Prints figures; never
// fails on them.
// Usage: bench_window [--runs N] [--memory-runs N] [--rounds N] [--items N]
//                     [--program PATH] [--only abcd]
//   --runs: start runs per contender (10); --memory-runs: idle memory runs (5);
//   --rounds: conversion rounds (3); --items: clips per list (20); --program:
//   another build of the window program (its folder's clipmill-batch and
//   command are taken when present); --only: the sections to run.

#include "cmdline.h"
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

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {
const char* const Title = "Zavo Clipmill";
const int MainWidth = 861;
const int MainHeight = 529;
const int SplashWidth = 570;
const int SplashHeight = 330;

const TReport Report{40, true};

using TTop = TDisplay::TTop;

// One program that shows a window, and how its window is known.
struct TContender
{
    std::string Name;
    std::vector<std::string> Command;
    std::function<bool(const TTop&, int scale)> IsWindow;
    bool Splash = false; // the program: a splash window comes before the main one
};

struct TLaunch
{
    TChild Child;
    double Started = 0;
    double Splash = -1; // seconds from the start, -1 when not seen
    double Window = -1;
    xcb_window_t WindowId = 0;
    std::string Failure;
};

TLaunch Launch(
    TDisplay& screen, const TContender& contender, const std::vector<std::string>& arguments, const std::string& log, int scale = 1)
{
    TLaunch launch;
    screen.Forget();
    std::vector<std::string> command = contender.Command;
    command.insert(command.end(), arguments.begin(), arguments.end());
    launch.Child = Spawn(command, Environment(screen.Display, {}, scale), log, &launch.Started);
    if (launch.Child.Pid <= 0) {
        launch.Failure = "could not start " + command.front();
        return launch;
    }
    GProgramPid = launch.Child.Pid;
    const auto window = [&] { return screen.First([&](const TTop& w) { return contender.IsWindow(w, scale); }); };
    if (!screen.Pump([&] { return window() != nullptr; }, launch.Started + 30, &launch.Child)) {
        launch.Failure = launch.Child.Ended ? "ended (" + launch.Child.Ending() + ") before its window was mapped" : "no window in 30 s";
        launch.Child.Kill();
        return launch;
    }
    launch.Window = window()->Mapped - launch.Started;
    launch.WindowId = window()->Window;
    if (const TTop* splash = screen.First([&](const TTop& w) { return w.Is(SplashWidth * scale, SplashHeight * scale); }))
        launch.Splash = splash->Mapped - launch.Started;
    if (contender.Splash && launch.Splash < 0)
        launch.Failure = "no splash window seen";
    return launch;
}

// Ends a contender as a session's end would; the program answers SIGTERM with
// exit 143, a plain toolkit program dies of it.
std::string Close(TLaunch& launch)
{
    launch.Child.Kill();
    if (GProgramPid == launch.Child.Pid)
        GProgramPid = -1;
    const std::string ending = launch.Child.Ending();
    return ending == "exit 143" || ending == "signal 15" ? std::string() : "ended with " + ending + " on SIGTERM";
}

std::string Describe(const std::vector<TTop>& windows, double started)
{
    std::string text;
    for (const TTop& window : windows) {
        char line[200];
        std::snprintf(line, sizeof line, "    +%.0f ms: 0x%x \"%s\" %dx%d%s\n", (window.Mapped - started) * 1000, window.Window,
            window.Name.c_str(), window.Width, window.Height, window.Override ? " (override-redirect)" : "");
        text += line;
    }
    return text;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The text between the first <tag> and its closing tag in an XML file.
QString FirstElement(const QString& path, const QByteArray& tag)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    const qsizetype start = text.indexOf(QByteArray("<" + tag + ">"));
    const qsizetype end = text.indexOf(QByteArray("</" + tag + ">"), start);
    return start < 0 || end < 0 ? QString() : QString::fromUtf8(text.mid(start + tag.size() + 2, end - start - tag.size() - 2));
}

std::string FindOnPath(const char* name)
{
    const QStringList folders = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& folder : folders) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        if (access(QFile::encodeName(path).constData(), X_OK) == 0)
            return QFile::encodeName(path).toStdString();
    }
    return {};
}

struct TOptions
{
    int Runs = 10;
    int MemoryRuns = 5;
    int Rounds = 3;
    int Items = 20;
    QString Program = QStringLiteral(CLIPMILL_PROGRAM);
    std::string Only = "abcd";
};

class TBench
{
public:
    TBench(const TOptions& options, TDisplay& screen, const QString& folder)
        : FOptions(options)
        , FScreen(screen)
        , FFolder(folder)
    {
    }

    bool Prepare(std::string& error);
    void Start();
    void Memory(int scale);
    void RunCost();
    void Conversion();

private:
    std::string Log(const char* name) const { return QString(FFolder + QLatin1String(name) + QStringLiteral(".log")).toStdString(); }
    bool MakeStandIn(std::string& error);
    bool WindowRun(const QString& run, const TContender& program, const std::vector<QString>& sources, bool describe, TCpu& cpu,
        TCpu& whole, double& wall, std::string& failure);
    bool BatchRun(const QString& run, TCpu& cpu, double& wall, std::string& failure);

    const TOptions& FOptions;
    TDisplay& FScreen;
    QString FFolder; // the temporary folder, ending with "/"
    QString FProgramFolder;
    TContender FProgram;
    TContender FFloor;
    TContender FBare;
    TContender FStandIn; // the program with a stand-in encoder
    std::vector<TContender> FPeers;
    std::string FBatch;
    std::vector<QString> FSources;
};

bool TBench::Prepare(std::string& error)
{
    // A program folder of its own, so that nothing is written beside the
    // build: the program finds its folder from its own file, a copy.
    FProgramFolder = FFolder + QStringLiteral("program/");
    QDir folder(FProgramFolder);
    folder.mkpath(QStringLiteral("bin"));
    folder.mkpath(QStringLiteral("convert"));
    const QFileInfo program(FOptions.Program);
    QString batch = program.dir().filePath(QStringLiteral("clipmill-batch"));
    if (!QFileInfo::exists(batch))
        batch = QStringLiteral(CLIPMILL_BATCH_PROGRAM);
    QString catalogue = program.dir().filePath(QStringLiteral("command"));
    if (!QFileInfo::exists(catalogue))
        catalogue = QStringLiteral(CLIPMILL_SOURCE_DIR "/assets/command");
    const auto copyProgram = [&](const QString& from, const QString& name) {
        const QString to = FProgramFolder + name;
        return QFile::copy(from, to) && QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    if (!copyProgram(FOptions.Program, QStringLiteral("clipmill")) || !copyProgram(batch, QStringLiteral("clipmill-batch"))
        || !QFile::copy(catalogue, FProgramFolder + QStringLiteral("command"))
        || !QFile::link(QStringLiteral(CLIPMILL_FFMPEG), FProgramFolder + QStringLiteral("bin/ffmpeg"))
        // The prober too, as the build lays it out: the program reads each source's facts.
        || !QFile::link(QStringLiteral(CLIPMILL_FFPROBE), FProgramFolder + QStringLiteral("bin/ffprobe"))) {
        error = "could not make the program folder from " + FOptions.Program.toStdString();
        return false;
    }
    std::printf("program %s\nbatch   %s\ncatalogue %s (first format: %s)\n", qPrintable(FOptions.Program), qPrintable(batch),
        qPrintable(catalogue), qPrintable(FirstElement(catalogue, "format")));

    FProgram.Name = "clipmill";
    FProgram.Command = {QString(FProgramFolder + QStringLiteral("clipmill")).toStdString()};
    FProgram.IsWindow = [](const TTop& w, int scale) { return w.Name == Title && w.Is(MainWidth * scale, MainHeight * scale); };
    FProgram.Splash = true;
    FBare.Name = "bare Qt window";
    FBare.Command = {BARE_WINDOW_PROGRAM};
    FBare.IsWindow = [](const TTop& w, int scale) { return w.Is(MainWidth * scale, MainHeight * scale); };
    FFloor.Name = "floor window";
    FFloor.Command = {FLOOR_WINDOW_PROGRAM};
    FFloor.IsWindow = FBare.IsWindow;
    const std::string peer = FindOnPath("winff");
    if (!peer.empty()) {
        TContender winff;
        winff.Name = "winff (peer)";
        winff.Command = {peer};
        // Its main window comes seconds after the small helper windows it maps first.
        winff.IsWindow = [](const TTop& w, int) { return w.Name == "WinFF" && !w.Override && w.Width >= 300 && w.Height >= 200; };
        FPeers.push_back(winff);
    }
    FBatch = QString(FProgramFolder + QStringLiteral("clipmill-batch")).toStdString();
    return true;
}

void TBench::Start()
{
    std::printf("\n(a) start, %d runs each, load average %s\n", FOptions.Runs, LoadAverage().c_str());
    std::vector<const TContender*> contenders{&FProgram, &FFloor, &FBare};
    for (const TContender& peer : FPeers)
        contenders.push_back(&peer);
    TSeries splash;
    TSeries main;
    std::vector<TSeries> windows(contenders.size());
    // What a start costs the machine: the process's CPU from its start to its
    // end when it is ended as soon as its window is mapped. The floor of any
    // whole-process figure.
    std::vector<TSeries> startCpu(contenders.size());
    for (int run = 0; run < FOptions.Runs; ++run) {
        std::string line;
        for (const TContender* contender : Turns(contenders, run)) {
            const std::size_t index = std::size_t(std::find(contenders.begin(), contenders.end(), contender) - contenders.begin());
            TLaunch launch = Launch(FScreen, *contender, {}, Log("start"));
            std::string failure = launch.Failure;
            // The windows of the first start show how the program was recognised.
            if (run == 0 && contender == &FProgram)
                std::printf(
                    "  windows mapped by the program in run 1, from its start:\n%s", Describe(FScreen.Tops, launch.Started).c_str());
            TCpu cpu{-1, -1};
            if (failure.empty())
                cpu = TerminateReading(launch.Child, 10);
            if (std::isnan(cpu.Self))
                cpu.Self = -1;
            const std::string closing = Close(launch);
            if (failure.empty())
                failure = closing;
            char part[160];
            if (!failure.empty()) {
                (contender == &FProgram ? main : windows[index]).Failed++;
                std::snprintf(part, sizeof part, "%s FAILED: %s", contender->Name.c_str(), failure.c_str());
            } else if (contender == &FProgram) {
                splash.Values.push_back(launch.Splash);
                main.Values.push_back(launch.Window);
                std::snprintf(part, sizeof part, "%s splash %.0f ms, main window %.0f ms, CPU %.0f ms", contender->Name.c_str(),
                    launch.Splash * 1000, launch.Window * 1000, cpu.Self * 1000);
            } else {
                windows[index].Values.push_back(launch.Window);
                std::snprintf(part, sizeof part, "%s %.0f ms, CPU %.0f ms", contender->Name.c_str(), launch.Window * 1000, cpu.Self * 1000);
            }
            if (failure.empty() && cpu.Self >= 0)
                startCpu[index].Values.push_back(cpu.Self);
            line += (line.empty() ? "" : "; ") + std::string(part);
        }
        std::printf("  run %d: %s\n", run + 1, line.c_str());
        std::fflush(stdout);
    }
    std::printf("(a) process start to window mapped, load average after %s:\n", LoadAverage().c_str());
    Report("clipmill splash mapped", splash, 1000, "ms", 1);
    Report("clipmill main window mapped", main, 1, "s", 3, 1.10);
    for (std::size_t i = 1; i < contenders.size(); ++i)
        Report((contenders[i]->Name + " mapped").c_str(), windows[i], 1000, "ms", 1);
    std::printf("(a) CPU of a start and an end, ended when the window is mapped (utime+stime, %.0f ms ticks):\n",
        1000.0 / double(sysconf(_SC_CLK_TCK)));
    for (std::size_t i = 0; i < contenders.size(); ++i)
        Report((contenders[i]->Name + " start CPU").c_str(), startCpu[i], 1000, "ms", 0);
    std::fflush(stdout);
}

void TBench::Memory(int scale)
{
    std::printf("\n(b) idle memory at scale %d, 3 s after the window is mapped, empty list, %d runs each, load average %s\n", scale,
        FOptions.MemoryRuns, LoadAverage().c_str());
    std::vector<const TContender*> contenders{&FProgram, &FFloor, &FBare};
    for (const TContender& peer : FPeers)
        contenders.push_back(&peer);
    std::vector<TSeries> rss(contenders.size());
    std::vector<TSeries> uss(contenders.size());
    std::vector<TSeries> pss(contenders.size());
    std::vector<TSeries> idleCpu(contenders.size());
    // The program against the floor, run by run: each pair is measured in the same round.
    TSeries overRss;
    TSeries overUss;
    for (int run = 0; run < FOptions.MemoryRuns; ++run) {
        std::string line;
        double pairRss[2] = {NAN, NAN};
        double pairUss[2] = {NAN, NAN};
        for (const TContender* contender : Turns(contenders, run)) {
            const std::size_t index = std::size_t(std::find(contenders.begin(), contenders.end(), contender) - contenders.begin());
            TLaunch launch = Launch(FScreen, *contender, {}, Log("memory"), scale);
            std::string failure = launch.Failure;
            long long rssKb = -1;
            long long ussKb = -1;
            long long pssKb = -1;
            TCpu settled;
            TCpu idle;
            if (failure.empty()) {
                // What the window costs while nothing happens: the CPU of its last 2.5 s.
                FScreen.Pump(nullptr, launch.Started + launch.Window + 0.5, &launch.Child);
                settled = ReadCpu(launch.Child.Pid);
                FScreen.Pump(nullptr, launch.Started + launch.Window + 3, &launch.Child);
                idle = ReadCpu(launch.Child.Pid);
                const QString pid = QString::number(launch.Child.Pid);
                rssKb = ProcKilobytes(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS:");
                const QString rollup = QStringLiteral("/proc/%1/smaps_rollup").arg(pid);
                pssKb = ProcKilobytes(rollup, "Pss:");
                // The pages no other process shares: what this process alone adds.
                ussKb = ProcKilobytes(rollup, "Private_Clean:") + ProcKilobytes(rollup, "Private_Dirty:");
                if (launch.Child.Ended || rssKb < 0)
                    failure = "ended (" + launch.Child.Ending() + ") while idle";
            }
            const std::string closing = Close(launch);
            if (failure.empty())
                failure = closing;
            char part[200];
            if (!failure.empty()) {
                rss[index].Failed++;
                std::snprintf(part, sizeof part, "%s FAILED: %s", contender->Name.c_str(), failure.c_str());
            } else {
                rss[index].Values.push_back(double(rssKb) * 1024);
                uss[index].Values.push_back(double(ussKb) * 1024);
                pss[index].Values.push_back(double(pssKb) * 1024);
                idleCpu[index].Values.push_back(idle.Self - settled.Self);
                if (index < 2) {
                    pairRss[index] = double(rssKb) * 1024;
                    pairUss[index] = double(ussKb) * 1024;
                }
                std::snprintf(part, sizeof part, "%s RSS %.1f MB, USS %.1f MB, Pss %.1f MB, idle CPU %.0f ms", contender->Name.c_str(),
                    double(rssKb) * 1024 / 1e6, double(ussKb) * 1024 / 1e6, double(pssKb) * 1024 / 1e6, (idle.Self - settled.Self) * 1000);
            }
            line += (line.empty() ? "" : "; ") + std::string(part);
        }
        if (!std::isnan(pairRss[0]) && !std::isnan(pairRss[1])) {
            overRss.Values.push_back(pairRss[0] - pairRss[1]);
            overUss.Values.push_back(pairUss[0] - pairUss[1]);
        }
        std::printf("  run %d: %s\n", run + 1, line.c_str());
        std::fflush(stdout);
    }
    std::printf("(b) idle memory at scale %d (MB of 10^6 bytes), load average after %s:\n", scale, LoadAverage().c_str());
    for (std::size_t i = 0; i < contenders.size(); ++i) {
        Report((contenders[i]->Name + " VmRSS").c_str(), rss[i], 1e-6, "MB", 1);
        Report((contenders[i]->Name + " USS").c_str(), uss[i], 1e-6, "MB", 1);
        Report((contenders[i]->Name + " Pss").c_str(), pss[i], 1e-6, "MB", 1);
        Report((contenders[i]->Name + " CPU over 2.5 s idle").c_str(), idleCpu[i], 1000, "ms", 0);
    }
    Report("clipmill VmRSS over the floor window's", overRss, 1e-6, "MB", 1, 2);
    Report("clipmill USS over the floor window's", overUss, 1e-6, "MB", 1);
    std::fflush(stdout);
}

// The list imported from the command line, converted by a click on Convert;
// the figures run from just before the click to the end message box.
bool TBench::WindowRun(const QString& run, const TContender& program, const std::vector<QString>& sources, bool describe, TCpu& cpu,
    TCpu& whole, double& wall, std::string& failure)
{
    const QString outputs = FFolder + QStringLiteral("out/") + run + QLatin1Char('/');
    QDir().mkpath(outputs);
    const QString list = WriteList(FFolder + run + QStringLiteral(".zfl"), sources, outputs);
    TLaunch launch = Launch(FScreen, program, {QFile::encodeName(list).toStdString()}, Log("convert"));
    failure = launch.Failure;
    const auto messageBox = [&] {
        return FScreen.First([&](const TTop& w) { return w.Window != launch.WindowId && w.Name == Title && !w.Override && w.Width > 1; });
    };
    if (failure.empty()) {
        // The list is imported from the message loop once the main window is
        // shown; it is in when the program has used no CPU for a while.
        FScreen.Pump(nullptr, launch.Started + launch.Window + 0.5, &launch.Child);
        TCpu last{-1, -1};
        int still = 0;
        for (const double deadline = Now() + 5; still < 3 && Now() < deadline && !launch.Child.Poll();) {
            const TCpu now = ReadCpu(launch.Child.Pid);
            still = now.Self == last.Self ? still + 1 : 0;
            last = now;
            FScreen.Pump(nullptr, Now() + 0.1, &launch.Child);
        }
        if (messageBox())
            failure = "a message box came up before the run (the list was refused?)";
        else if (launch.Child.Ended)
            failure = "ended (" + launch.Child.Ending() + ") before the run";
    }
    const double threadsBefore = ThreadsCpu(launch.Child.Pid);
    const TCpu before = ReadCpu(launch.Child.Pid);
    if (failure.empty() && !std::isnan(before.Self)) {
        double clickAt = 0;
        char window[32];
        std::snprintf(window, sizeof window, "%u", launch.WindowId);
        TChild click = Spawn({"xdotool", "mousemove", "--window", window, "200", "60", "click", "1"}, Environment(FScreen.Display),
            Log("xdotool"), &clickAt);
        if (!click.Wait(10) || click.Ending() != "exit 0")
            failure = "xdotool failed (" + click.Ending() + ")";
        else if (!FScreen.Pump([&] { return messageBox() != nullptr; }, clickAt + 120 + 60.0 * double(sources.size()), &launch.Child))
            failure = launch.Child.Ended ? "ended (" + launch.Child.Ending() + ") during the run" : "no end message box";
        const double threadsAfter = ThreadsCpu(launch.Child.Pid);
        const TCpu after = ReadCpu(launch.Child.Pid);
        if (failure.empty() && !std::isnan(after.Self)) {
            cpu.Self = threadsBefore >= 0 && threadsAfter >= 0 ? threadsAfter - threadsBefore : after.Self - before.Self;
            cpu.Children = after.Children - before.Children;
            wall = messageBox()->Mapped - clickAt;
            // The windows of the first run show how the end of the run was recognised.
            if (describe)
                std::printf("  windows mapped in the first window run, from the program's start:\n%s",
                    Describe(FScreen.Tops, launch.Started).c_str());
        } else if (failure.empty()) {
            failure = "no CPU figures";
        }
    }
    // The whole process, as the user pays for it: start, import, run and end.
    if (failure.empty())
        whole = TerminateReading(launch.Child, 10);
    if (failure.empty() && std::isnan(whole.Self))
        failure = "no whole-process figures";
    const std::string closing = Close(launch);
    if (failure.empty())
        failure = closing;
    const int made = CountOutputs(outputs);
    if (failure.empty() && made != int(sources.size()))
        failure = std::to_string(made) + " of " + std::to_string(sources.size()) + " outputs made";
    return failure.empty();
}

// The same list through the batch program, a whole process from its start to its end.
bool TBench::BatchRun(const QString& run, TCpu& cpu, double& wall, std::string& failure)
{
    const QString outputs = FFolder + QStringLiteral("out/") + run + QLatin1Char('/');
    QDir().mkpath(outputs);
    const QString list = WriteList(FFolder + run + QStringLiteral(".zfl"), FSources, outputs);
    double started = 0;
    TChild batch = Spawn({FBatch, "-j", "1", QFile::encodeName(list).toStdString()}, Environment({}), Log("batch"), &started);
    if (batch.Pid <= 0) {
        failure = "could not start " + FBatch;
        return false;
    }
    GProgramPid = batch.Pid;
    // Its figures are read while it is still a zombie, before it is reaped.
    siginfo_t info{};
    while (waitid(P_PID, id_t(batch.Pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) { }
    wall = Now() - started;
    cpu = ReadCpu(batch.Pid);
    batch.Wait(10);
    GProgramPid = -1;
    if (std::isnan(cpu.Self))
        failure = "no CPU figures";
    else if (batch.Ending() != "exit 0")
        failure = "ended with " + batch.Ending();
    const int made = CountOutputs(outputs);
    if (failure.empty() && made != FOptions.Items)
        failure = std::to_string(made) + " of " + std::to_string(FOptions.Items) + " outputs made";
    return failure.empty();
}

void TBench::Conversion()
{
    std::printf("\n(c) making %d two-second clips (320x240 MPEG-4 video, MP3 sound, AVI)...\n", FOptions.Items);
    std::fflush(stdout);
    QDir().mkpath(FFolder + QStringLiteral("in"));
    const QString clip = FFolder + QStringLiteral("in/clip.avi");
    TChild ffmpeg = Spawn({CLIPMILL_FFMPEG, "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                              "testsrc=duration=2:size=320x240:rate=25", "-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-shortest",
                              "-c:v", "mpeg4", "-c:a", "libmp3lame", QFile::encodeName(clip).toStdString()},
        Environment({}), Log("ffmpeg"));
    ffmpeg.Wait(120);
    if (ffmpeg.Ending() != "exit 0" || !QFileInfo::exists(clip)) {
        std::printf("(c) could not make the clips (%s)\n", ffmpeg.Ending().c_str());
        return;
    }
    for (int i = 0; i < FOptions.Items; ++i) {
        FSources.push_back(FFolder + QStringLiteral("in/clip%1.avi").arg(i, 3, 10, QLatin1Char('0')));
        QFile::copy(clip, FSources.back());
    }
    std::printf("(c) %d rounds, load average %s\n", FOptions.Rounds, LoadAverage().c_str());
    const double items = FOptions.Items;
    TSeries windowItem, windowShare, windowWhole, windowWall, windowRate, batchItem, batchShare, batchWall, batchRate;
    for (int round = 0; round < FOptions.Rounds; ++round) {
        std::string line;
        for (int turn = 0; turn < 2; ++turn) {
            const bool window = (round + turn) % 2 == 0;
            TCpu cpu;
            TCpu whole;
            double wall = 0;
            std::string failure;
            const QString run = QStringLiteral("%1%2").arg(window ? QLatin1Char('w') : QLatin1Char('b')).arg(round + 1);
            const bool ok
                = window ? WindowRun(run, FProgram, FSources, round == 0, cpu, whole, wall, failure) : BatchRun(run, cpu, wall, failure);
            TSeries& perItem = window ? windowItem : batchItem;
            char part[240];
            if (!ok) {
                perItem.Failed++;
                std::snprintf(part, sizeof part, "%s FAILED: %s", window ? "window" : "batch", failure.c_str());
            } else {
                perItem.Values.push_back(cpu.Self / items);
                (window ? windowShare : batchShare).Values.push_back(cpu.Children > 0 ? cpu.Self / cpu.Children : NAN);
                (window ? windowWall : batchWall).Values.push_back(wall);
                if (window)
                    windowWhole.Values.push_back(whole.Children > 0 ? whole.Self / whole.Children : NAN);
                (window ? windowRate : batchRate).Values.push_back(cpu.Self / wall);
                std::snprintf(part, sizeof part, "%s: program %.2f s CPU (%.2f ms/item), encoders %.2f s (%.2f%%), %s %.1f s%s",
                    window ? "window" : "batch", cpu.Self, cpu.Self * 1000 / items, cpu.Children,
                    cpu.Children > 0 ? 100 * cpu.Self / cpu.Children : 0.0, window ? "click to message box" : "start to end", wall,
                    window ? (", whole process " + std::to_string(int(whole.Self * 1000)) + " ms").c_str() : "");
            }
            line += (line.empty() ? "" : "; ") + std::string(part);
        }
        std::printf("  round %d: %s\n", round + 1, line.c_str());
        std::fflush(stdout);
    }
    const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    std::printf("(c) program CPU: the window program's from its threads' scheduler times (nanoseconds); its whole process's and the\n"
                "    batch program's from utime+stime, counted in %.0f ms ticks (%.2f ms per item per run); load average after %s:\n",
        tick, tick / items, LoadAverage().c_str());
    Report("window: program CPU per item", windowItem, 1000, "ms", 2);
    Report("window: program CPU / encoder CPU", windowShare, 100, "%", 2, 1);
    Report("window: whole process CPU / encoder CPU", windowWhole, 100, "%", 2, 1.5);
    Report("window: click to message box", windowWall, 1, "s", 2);
    // Beside the per-item figure: a cost that goes with time, not with items, shows here.
    Report("window: program CPU per second of run", windowRate, 1000, "ms", 1);
    Report("batch -j 1: program CPU per item", batchItem, 1000, "ms", 2);
    Report("batch -j 1: program CPU / encoder CPU", batchShare, 100, "%", 2);
    Report("batch -j 1: start to end", batchWall, 1, "s", 2);
    Report("batch -j 1: program CPU per second of run", batchRate, 1000, "ms", 1);
}

// A program folder whose encoder is a stand-in that prints an encoder's
// progress lines, two a second as the encoder does by default, for as many
// half seconds as the number in its input's name, and then writes its output.
bool TBench::MakeStandIn(std::string& error)
{
    const QString folder = FFolder + QStringLiteral("standin/");
    QDir().mkpath(folder + QStringLiteral("bin"));
    QDir().mkpath(folder + QStringLiteral("convert"));
    const QByteArray script
        = "#!/bin/sh\n"
          // The check before a run asks for the encoders' list: it gets none.
          "[ \"$2\" = -encoders ] && exit 0\n"
          "for arg; do case \"$arg\" in *halves*.avi) n=${arg##*halves}; n=${n%.avi};; esac; out=$arg; done\n"
          "echo \"  Duration: 00:00:$(printf %02d $((n / 2))).$(printf %02d $((n % 2 * 50))), start: 0.000000, bitrate: 1000 kb/s\" >&2\n"
          "i=0\n"
          "while [ $i -lt $n ]; do\n"
          "  i=$((i + 1))\n"
          "  printf 'frame=%5d fps= 25 q=2.0 size=%8dkB time=00:00:%02d.%02d bitrate= 800.0kbits/s speed=1.0x    \\r' "
          "$((i * 12)) $((i * 50)) $((i / 2)) $((i % 2 * 50)) >&2\n"
          "  sleep 0.5\n"
          "done\n"
          "echo converted > \"$out\"\n";
    const QString encoder = folder + QStringLiteral("bin/ffmpeg");
    const QString program = folder + QStringLiteral("clipmill");
    if (!WriteFile(encoder, script) || !QFile(encoder).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        || !QFile::copy(FProgramFolder + QStringLiteral("clipmill"), program)
        || !QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        || !QFile::copy(FProgramFolder + QStringLiteral("command"), folder + QStringLiteral("command"))) {
        error = "could not make the stand-in's program folder";
        return false;
    }
    FStandIn = FProgram;
    FStandIn.Command = {program.toStdString()};
    return true;
}

// What the window costs for each second an item runs, apart from what each
// item costs: one item of 4 s and one of 16 s, the difference per second.
void TBench::RunCost()
{
    std::string error;
    if (!MakeStandIn(error)) {
        std::printf("\n(d) %s\n", error.c_str());
        return;
    }
    QDir().mkpath(FFolder + QStringLiteral("in"));
    const std::vector<QString> shortItem{FFolder + QStringLiteral("in/halves8.avi")};
    const std::vector<QString> longItem{FFolder + QStringLiteral("in/halves32.avi")};
    WriteFile(shortItem[0], "stand-in");
    WriteFile(longItem[0], "stand-in");
    std::printf("\n(d) one item of 4 s and one of 16 s through the stand-in encoder, %d rounds, load average %s\n", FOptions.Rounds,
        LoadAverage().c_str());
    TSeries perSecond, shortCpu, longCpu;
    for (int round = 0; round < FOptions.Rounds; ++round) {
        double cpu[2] = {NAN, NAN};
        double wall[2] = {NAN, NAN};
        std::string line;
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (round + turn) % 2;
            TCpu run;
            TCpu whole;
            std::string failure;
            const QString name = QStringLiteral("d%1%2").arg(which ? QLatin1Char('l') : QLatin1Char('s')).arg(round + 1);
            if (WindowRun(name, FStandIn, which ? longItem : shortItem, false, run, whole, wall[which], failure))
                cpu[which] = run.Self;
            char part[160];
            if (std::isnan(cpu[which]))
                std::snprintf(part, sizeof part, "%s FAILED: %s", which ? "16 s" : "4 s", failure.c_str());
            else
                std::snprintf(
                    part, sizeof part, "%s item: %.1f ms CPU over %.2f s", which ? "16 s" : "4 s", cpu[which] * 1000, wall[which]);
            line += (line.empty() ? "" : "; ") + std::string(part);
        }
        if (!std::isnan(cpu[0]) && !std::isnan(cpu[1]) && wall[1] > wall[0]) {
            shortCpu.Values.push_back(cpu[0]);
            longCpu.Values.push_back(cpu[1]);
            perSecond.Values.push_back((cpu[1] - cpu[0]) / (wall[1] - wall[0]));
        } else {
            perSecond.Failed++;
        }
        std::printf("  round %d: %s\n", round + 1, line.c_str());
        std::fflush(stdout);
    }
    std::printf(
        "(d) the window program's CPU from the Convert click to the end message box; load average after %s:\n", LoadAverage().c_str());
    Report("4 s item: program CPU", shortCpu, 1000, "ms", 1);
    Report("16 s item: program CPU", longCpu, 1000, "ms", 1);
    Report("program CPU per second of run", perSecond, 1000, "ms", 2, 0.5);
}

} // namespace

int main(int argc, char** argv)
{
    TOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string value;
        if (Argument(i, argc, argv, "--runs", value))
            options.Runs = std::max(1, std::atoi(value.c_str()));
        else if (Argument(i, argc, argv, "--memory-runs", value))
            options.MemoryRuns = std::max(1, std::atoi(value.c_str()));
        else if (Argument(i, argc, argv, "--rounds", value))
            options.Rounds = std::max(1, std::atoi(value.c_str()));
        else if (Argument(i, argc, argv, "--items", value))
            options.Items = std::max(1, std::atoi(value.c_str()));
        else if (Argument(i, argc, argv, "--program", value))
            options.Program = QFileInfo(QFile::decodeName(value.c_str())).absoluteFilePath();
        else if (Argument(i, argc, argv, "--only", value))
            options.Only = value;
        else {
            std::fprintf(
                stderr, "usage: bench_window [--runs N] [--memory-runs N] [--rounds N] [--items N] [--program PATH] [--only abcd]\n");
            return 2;
        }
    }
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);

    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    std::printf("%d cores, load average %s\n", QThread::idealThreadCount(), LoadAverage().c_str());
    TDisplay screen;
    std::string error;
    if (!screen.Start(error, "2560x1600x24")) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    GServerPid = screen.ServerPid();
    std::printf("display %s (Xvfb 2560x1600x24, no window manager)\n", screen.Display.c_str());
    TBench bench(options, screen, folder);
    if (!bench.Prepare(error)) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    std::fflush(stdout);
    if (options.Only.find('a') != std::string::npos)
        bench.Start();
    if (options.Only.find('b') != std::string::npos) {
        bench.Memory(1);
        bench.Memory(2);
    }
    if (options.Only.find('c') != std::string::npos)
        bench.Conversion();
    if (options.Only.find('d') != std::string::npos)
        bench.RunCost();
    screen.Stop();
    GServerPid = -1;
    return 0;
}
