#pragma once

// The window program from start to end: its command line, the splash and the main window.

#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// The command line the application object is made from: the program's
// name alone. The toolkit takes options of its own from the command line
// (-style, -reverse, -platform, -stylesheet, -qwindowtitle, ...), and the
// program reads none, so none may reach it. Argc and argv for the
// application object; they must outlive it.
class TToolkitArguments
{
public:
    TToolkitArguments(int argc, char** argv);
    TToolkitArguments(const TToolkitArguments&) = delete;
    TToolkitArguments& operator=(const TToolkitArguments&) = delete;

    int& Count() { return FCount; }
    char** Values() { return FValues.data(); }

private:
    std::string FProgram;
    int FCount = 1;
    std::array<char*, 2> FValues{}; // the program's name, then the closing null
};

// The files and folders named on the command line, every argument after the
// program's name but the --jobs option taken as a path (a name that finds
// nothing is left out when it is opened).
QStringList CommandLinePaths(int argc, char** argv);
// The files converted at once that "--jobs N" or "--jobs=N" asks for this
// start: 0 when not given, -1 with Error set when its value is not 1 to the
// number of cores.
int CommandLineJobs(int argc, char** argv, QString& Error);

// What "clipmill --help" prints: the command line, the settings file.
extern const char* const ProgramUsage;

// The program: application object, splash, main window, message loop. The
// command line's paths open, once the main window is shown, as a drop would.
// Returns when the main window has closed.
int RunProgram(int argc, char** argv);

// Start-up up to the message loop: shows the splash window for at least
// minimumMs from just after it is shown, builds mainDlg while the splash
// stays visible, then destroys the splash. The main window is not shown yet.
void StartProgram(uint32_t minimumMs = 1000);

// Handles events until tick() has moved by at least ms from its value at
// the call; the difference is taken unsigned, so a wrap of the counter
// neither lengthens nor shortens the wait.
void WaitHandlingEvents(uint32_t ms, const std::function<uint32_t()>& tick);
