#include "app/program.h"

#include "app/SplashForm.h"
#include "app/mainForm.h"
#include "app/uihook.h"
#include "core/heap.h"
#include "core/recoveryfiles.h"
#include "core/settings.h"
#include "core/termination.h"
#include "core/tickcount.h"
#include "core/version.h"
#include "platform/application.h"
#include "platform/extctrls.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <cstring>

TToolkitArguments::TToolkitArguments(int argc, char** argv)
    : FProgram(argc > 0 && argv[0] ? argv[0] : "")
{
    FValues[0] = FProgram.data();
}

namespace {
const char* const JobsOption = "--jobs";

// The value of a --jobs option at argv[i] ("--jobs N" or "--jobs=N"), with
// i moved past it; nullptr when argv[i] is no such option.
const char* JobsValue(int argc, char** argv, int& i)
{
    const std::size_t length = std::strlen(JobsOption);
    if (std::strncmp(argv[i], JobsOption, length) != 0)
        return nullptr;
    if (argv[i][length] == '=')
        return argv[i] + length + 1;
    if (argv[i][length] != '\0')
        return nullptr;
    // A --jobs at the end has an empty value, which is refused.
    return ++i < argc && argv[i] ? argv[i] : "";
}
} // namespace

QStringList CommandLinePaths(int argc, char** argv)
{
    QStringList paths;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i] || !*argv[i] || JobsValue(argc, argv, i))
            continue;
        paths.push_back(QFile::decodeName(argv[i]));
    }
    return paths;
}

int CommandLineJobs(int argc, char** argv, QString& Error)
{
    int jobs = 0;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        if (const char* value = JobsValue(argc, argv, i)) {
            jobs = ParseJobs(QFile::decodeName(value), Error);
            if (jobs == 0)
                return -1;
        }
    }
    return jobs;
}

namespace {
// Long enough for the window to have been mapped and drawn.
constexpr int StartTrimDelay = 1000;
} // namespace

void WaitHandlingEvents(uint32_t ms, const std::function<uint32_t()>& tick)
{
    const uint32_t start = tick();
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (uint32_t passed = 0; (passed = tick() - start) < ms;) {
        // The timer ends the wait for more events when the time is up.
        wake.start(static_cast<int>(ms - passed));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void StartProgram(uint32_t minimumMs)
{
    SplashDlg = new TSplashDlg();
    SplashDlg->show();
    WaitHandlingEvents(minimumMs, [] { return GetTickCount(); });

    new TmainDlg(); // becomes mainDlg

    SplashDlg->hide();
    delete SplashDlg;
    SplashDlg = nullptr;
}

const char* const ProgramUsage = R"(Usage: clipmill [--jobs N] [FILE|FOLDER]...
       clipmill --help | --version
Opens the Zavo Clipmill window: a queue of videos converted by ffmpeg, each
to the output format and folder you give it.

Each FILE or FOLDER opens as a drop onto the window does: list files (*.zfl)
are loaded into the queue; other files, and the supported videos in each
folder and its subfolders, are offered in the Add Files dialog.

      --jobs N     convert up to N files at once in this start, 1 to the number
                   of cores (also --jobs=N); it wins over the settings file
  -h, --help       print this help and exit (only as the first argument)
      --version    print the version and exit (only as the first argument)

Settings: $XDG_CONFIG_HOME/clipmill/clipmill.conf, else
~/.config/clipmill/clipmill.conf. Its line jobs=N converts up to N files at
once in every start; without it, one file after the other.
Items without an output folder of their own go to convert/ beside the program
when you may write there, else to the Clipmill folder in your videos folder.
See clipmill(1) and clipmill-batch(1).
)";

int RunProgram(int argc, char** argv)
{
    // Answered before anything needs a display.
    if (argc > 1 && argv[1] && std::strcmp(argv[1], "--version") == 0) {
        std::printf("clipmill %s\n", ProgramVersion());
        return 0;
    }
    if (argc > 1 && argv[1] && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(ProgramUsage, stdout);
        return 0;
    }
    // A bad option is told before anything needs a display.
    QString jobsError;
    const int jobs = CommandLineJobs(argc, argv, jobsError);
    if (jobs < 0) {
        std::fprintf(stderr, "clipmill: %s\n", jobsError.toLocal8Bit().constData());
        return 2;
    }
    SetJobsForThisStart(jobs);
    InstallHandCursor();
    TToolkitArguments arguments(argc, argv);
    TApplication app(arguments.Count(), arguments.Values());
    app.SetTitle(QStringLiteral("Zavo Clipmill"));
    // A termination signal closes the window as the user would, so that the
    // encoder is stopped and its unfinished output removed on the way out.
    TTerminationSignals signals;
    signals.OnSignal = [](TObject*, int signal) {
        if (mainDlg)
            mainDlg->close();
        QCoreApplication::exit(128 + signal);
    };
    StartProgram();
    int result = 128 + signals.Received();
    if (signals.Received() == 0) {
        if (mainDlg->UIHook())
            mainDlg->UIHook()->StartRecovery(RecoveryFolder());
        mainDlg->show();
        // What start-up built and freed goes back once the window has drawn,
        // and so do the pages of the pictures it read and of the splash's
        // JPEG decoder, which nothing after it uses.
        QTimer::singleShot(StartTrimDelay, [] {
            TrimHeap();
            ReleaseCompiledPictures(QStringLiteral(":/art"));
            ReleaseLibraryCode({"/libjpeg.so", "/libqjpeg.so"});
        });
        const QStringList paths = CommandLinePaths(argc, argv);
        // From the message loop, where the questions, the dialogs that follow
        // and an error box for a bad list belong: first the queue of a
        // program that ended unexpectedly, then the files named.
        QMetaObject::invokeMethod(
            mainDlg,
            [paths] {
                if (mainDlg && mainDlg->UIHook())
                    mainDlg->UIHook()->WarnAboutCatalogue();
                if (mainDlg && mainDlg->UIHook())
                    mainDlg->UIHook()->RestoreLeftQueues();
                if (mainDlg && mainDlg->UIHook() && !paths.isEmpty())
                    mainDlg->UIHook()->OpenPaths(paths);
            },
            Qt::QueuedConnection);
        result = app.exec();
    }
    delete mainDlg;
    return result;
}
