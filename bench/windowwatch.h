#pragma once

// What the whole-process window benchmarks see and do from outside: the
// processes they start and the CPU the kernel counts for them, and a display
// server of their own on which they watch top-level windows come and go,
// ask a window whether its message loop answers (a window manager's ping),
// move the pointer and click as a person would, and read back pixels.

#include "proc.h"
#include "xserver.h"

#include <QFile>
#include <QList>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

// What to take down when the benchmark is interrupted: the program under
// test at once, the display server as it is asked to end.
inline volatile pid_t GProgramPid = -1;
inline volatile pid_t GServerPid = -1;

inline void OnInterrupt(int signal)
{
    if (GProgramPid > 0)
        kill(GProgramPid, SIGKILL);
    if (GServerPid > 0)
        kill(GServerPid, SIGTERM);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

struct TChild
{
    pid_t Pid = -1;
    bool Ended = false;
    int Status = 0;

    // Whether the process has ended; reaps it when it has.
    bool Poll()
    {
        if (!Ended && Pid > 0 && waitpid(Pid, &Status, WNOHANG) == Pid)
            Ended = true;
        return Ended || Pid <= 0;
    }

    bool Wait(double seconds)
    {
        for (const double deadline = Now() + seconds; !Poll();) {
            if (Now() >= deadline)
                return false;
            usleep(2000);
        }
        return true;
    }

    // Asks the process to end as a session's end would, and waits for it.
    void Kill()
    {
        if (Poll())
            return;
        kill(Pid, SIGTERM);
        if (!Wait(10)) {
            kill(Pid, SIGKILL);
            Wait(10);
        }
    }

    // How it ended: "exit 143", "signal 15".
    std::string Ending() const
    {
        if (!Ended)
            return "running";
        if (WIFEXITED(Status))
            return "exit " + std::to_string(WEXITSTATUS(Status));
        if (WIFSIGNALED(Status))
            return "signal " + std::to_string(WTERMSIG(Status));
        return "unknown";
    }
};

// Starts a program, its output appended to `log`; `started`, when given, is
// the clock read just before the process is made.
inline TChild Spawn(
    const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& log, double* started = nullptr)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv = CStrings(args);
    std::vector<char*> envp = CStrings(env);
    TChild child;
    if (started)
        *started = Now();
    if (posix_spawnp(&child.Pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        child.Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// CPU seconds of a process (utime+stime) and of the children it reaped; NaN
// when unread.
struct TCpu
{
    double Self = NAN;
    double Children = NAN;
};

inline TCpu ReadCpu(pid_t pid)
{
    TCpu cpu;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return cpu;
    const QByteArray text = file.readAll();
    // The name in parentheses may hold blanks; the fields follow the last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 15)
        return cpu;
    const double tick = double(sysconf(_SC_CLK_TCK));
    // Fields 14 to 17 of the file: utime, stime, cutime, cstime.
    cpu.Self = double(fields[11].toLongLong() + fields[12].toLongLong()) / tick;
    cpu.Children = double(fields[13].toLongLong() + fields[14].toLongLong()) / tick;
    return cpu;
}

// Asks the program to end as a session's end would and reads its whole
// process's figures as it lies dead, before it is reaped: the time of all its
// threads, from its start to its end, and that of the children it reaped.
// Killed, and nothing read, when it takes longer than `seconds` to end.
inline TCpu TerminateReading(TChild& child, double seconds = 20)
{
    TCpu cpu;
    if (child.Poll())
        return cpu;
    kill(child.Pid, SIGTERM);
    for (const double deadline = Now() + seconds;;) {
        siginfo_t info{};
        if (waitid(P_PID, id_t(child.Pid), &info, WEXITED | WNOWAIT | WNOHANG) == 0 && info.si_pid == child.Pid)
            break;
        if (Now() > deadline) {
            child.Kill();
            return cpu;
        }
        usleep(2000);
    }
    cpu = ReadCpu(child.Pid);
    child.Wait(10);
    return cpu;
}

// The pids a process's threads have started and that still run (the
// encoders are started from the window's thread, the probers from a thread
// of their own).
inline std::vector<pid_t> Children(pid_t pid)
{
    std::vector<pid_t> pids;
    char path[320];
    std::snprintf(path, sizeof path, "/proc/%d/task", pid);
    DIR* tasks = opendir(path);
    if (!tasks)
        return pids;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        std::snprintf(path, sizeof path, "/proc/%d/task/%s/children", pid, task->d_name);
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char buffer[4096];
        const ssize_t got = read(fd, buffer, sizeof buffer - 1);
        close(fd);
        if (got <= 0)
            continue;
        buffer[got] = '\0';
        for (char* word = std::strtok(buffer, " \n"); word; word = std::strtok(nullptr, " \n"))
            pids.push_back(pid_t(std::atoi(word)));
    }
    closedir(tasks);
    return pids;
}

// The display server and what the benchmark sees and does on it.
class TDisplay
{
public:
    struct TTop
    {
        xcb_window_t Window = 0;
        std::string Name;
        int Width = 0;
        int Height = 0;
        bool Override = false;
        double Mapped = 0; // clock when the benchmark read the map event
        double Unmapped = -1;

        bool Is(int width, int height) const { return Width == width && Height == height; }
    };
    struct TPing
    {
        double Sent = 0;
        double Answered = -1;
    };

    ~TDisplay() { Stop(); }

    bool Start(std::string& error, const std::string& screen = "1280x1024x24")
    {
        if (!FServer.Start(error, screen))
            return false;
        Display = FServer.Display;
        FConnection = xcb_connect(Display.c_str(), nullptr);
        if (xcb_connection_has_error(FConnection)) {
            error = "no connection to " + Display;
            return false;
        }
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
        // Maps and unmaps of top-level windows, and the answers to pings,
        // which the toolkit sends to the root for a window manager.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_request_check(FConnection, xcb_change_window_attributes_checked(FConnection, FRoot, XCB_CW_EVENT_MASK, &mask));
        const char* const test = "XTEST";
        if (xcb_query_extension_reply_t* reply
            = xcb_query_extension_reply(FConnection, xcb_query_extension(FConnection, uint16_t(std::strlen(test)), test), nullptr)) {
            FTestOpcode = reply->present ? reply->major_opcode : 0;
            std::free(reply);
        }
        FProtocols = Atom("WM_PROTOCOLS");
        FPing = Atom("_NET_WM_PING");
        if (!FProtocols || !FPing)
            error = "the display server named no atoms";
        return FProtocols && FPing;
    }

    void Stop()
    {
        if (FConnection) {
            xcb_disconnect(FConnection);
            FConnection = nullptr;
        }
        FServer.Stop();
    }

    void Forget()
    {
        Drain();
        Tops.clear();
        Pings.clear();
    }

    // The last window mapped with this name and size; nullptr when none.
    const TTop* Find(const char* name, int width, int height) const
    {
        for (auto top = Tops.rbegin(); top != Tops.rend(); ++top)
            if (top->Name == name && top->Is(width, height) && !top->Override)
                return &*top;
        return nullptr;
    }

    // The first window mapped that matches; nullptr when none.
    const TTop* First(const std::function<bool(const TTop&)>& match) const
    {
        for (const TTop& top : Tops)
            if (match(top))
                return &top;
        return nullptr;
    }

    void Drain()
    {
        const std::size_t first = Tops.size();
        while (xcb_generic_event_t* event = xcb_poll_for_event(FConnection)) {
            // Each map is timed as it is read, before any question about it.
            const double at = Now();
            const int type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
                if (map->event == FRoot)
                    Tops.push_back({map->window, {}, 0, 0, map->override_redirect != 0, at, -1});
            } else if (type == XCB_UNMAP_NOTIFY) {
                const auto* unmap = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
                for (TTop& top : Tops)
                    if (unmap->event == FRoot && top.Window == unmap->window && top.Unmapped < 0)
                        top.Unmapped = at;
            } else if (type == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                const uint32_t number = message->data.data32[1];
                if (message->type == FProtocols && message->data.data32[0] == FPing && number < Pings.size() && Pings[number].Answered < 0)
                    Pings[number].Answered = at;
            }
            std::free(event);
        }
        for (std::size_t i = first; i < Tops.size(); ++i) {
            TTop& top = Tops[i];
            const xcb_get_geometry_cookie_t geometry = xcb_get_geometry(FConnection, top.Window);
            const xcb_get_property_cookie_t name
                = xcb_get_property(FConnection, 0, top.Window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
            if (xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(FConnection, geometry, nullptr)) {
                top.Width = reply->width;
                top.Height = reply->height;
                std::free(reply);
            }
            if (xcb_get_property_reply_t* reply = xcb_get_property_reply(FConnection, name, nullptr)) {
                top.Name.assign(static_cast<const char*>(xcb_get_property_value(reply)), std::size_t(xcb_get_property_value_length(reply)));
                std::free(reply);
            }
        }
    }

    // Waits for the server's next event, at most this long.
    void Wait(double seconds)
    {
        pollfd events{xcb_get_file_descriptor(FConnection), POLLIN, 0};
        poll(&events, 1, std::clamp(int(seconds * 1000), 0, 20));
    }

    // Takes in the server's events until done() holds (true), or the deadline
    // passes or the child ends first (false).
    bool Pump(const std::function<bool()>& done, double deadline, TChild* child)
    {
        for (;;) {
            Drain();
            if (done && done())
                return true;
            if (child && child->Poll())
                return false;
            const double left = deadline - Now();
            if (left <= 0)
                return false;
            Wait(left + 0.001);
        }
    }

    // A window manager's question "are you there?": the toolkit answers it
    // from the window's message loop.
    void Ping(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = FProtocols;
        message.data.data32[0] = FPing;
        message.data.data32[1] = uint32_t(Pings.size());
        message.data.data32[2] = window;
        Pings.push_back({Now(), -1});
        xcb_send_event(FConnection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(FConnection);
    }

    // A click of the first button at a place in a window, as a person's: the
    // pointer moved there and the button pressed and released through the
    // server's test extension (the input that xdotool makes), sent at once,
    // so that the click's moment is known to the millisecond. False when the
    // server lacks the extension.
    bool Click(xcb_window_t window, int x, int y)
    {
        if (!FTestOpcode)
            return false;
        MovePointer(window, x, y);
        for (const uint8_t type : {XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE}) {
            // The test extension's FakeInput request (minor 2), 36 bytes;
            // the library fills in the opcodes and the length.
            uint8_t request[36]{};
            request[4] = type;
            request[5] = 1;
            static xcb_extension_t test{"XTEST", 0};
            const xcb_protocol_request_t protocol{2, &test, 2, 1};
            iovec parts[4]{};
            parts[2].iov_base = request;
            parts[2].iov_len = sizeof request;
            xcb_send_request(FConnection, 0, parts + 2, &protocol);
        }
        xcb_flush(FConnection);
        return true;
    }

    void MovePointer(xcb_window_t window, int x, int y)
    {
        xcb_warp_pointer(FConnection, XCB_NONE, window, 0, 0, 0, 0, int16_t(x), int16_t(y));
        xcb_flush(FConnection);
    }

    // Whether a part of a window shows a light ground (half its pixels or
    // more) with some ink on it: a window not drawn yet, black, has none.
    bool Inked(xcb_window_t window, int x, int y, int width, int height, int inkPixels)
    {
        const xcb_get_image_cookie_t cookie
            = xcb_get_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(x), int16_t(y), uint16_t(width), uint16_t(height), ~0u);
        xcb_get_image_reply_t* reply = xcb_get_image_reply(FConnection, cookie, nullptr);
        if (!reply)
            return false;
        const uint8_t* data = xcb_get_image_data(reply);
        const int length = xcb_get_image_data_length(reply);
        int ink = 0;
        int ground = 0;
        for (int i = 0; i + 3 < length; i += 4) {
            const int darkest = std::min({data[i], data[i + 1], data[i + 2]});
            const int lightest = std::max({data[i], data[i + 1], data[i + 2]});
            ground += darkest >= 200;
            ink += darkest < 200 && lightest >= 16;
        }
        std::free(reply);
        return ground * 2 >= length / 4 && ink >= inkPixels;
    }

    pid_t ServerPid() const { return FServer.Pid(); }

    std::string Display;
    std::vector<TTop> Tops;
    std::vector<TPing> Pings;

private:
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply
            = xcb_intern_atom_reply(FConnection, xcb_intern_atom(FConnection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : 0;
        std::free(reply);
        return atom;
    }

    TXServer FServer;
    xcb_connection_t* FConnection = nullptr;
    xcb_window_t FRoot = 0;
    xcb_atom_t FProtocols = 0;
    xcb_atom_t FPing = 0;
    uint8_t FTestOpcode = 0;
};

// How the window answered its pings sent between two moments.
struct TResponse
{
    int Pings = 0;
    int Stalls = 0; // runs of pings answered late
    double Longest = 0; // seconds
};

inline TResponse Response(const std::vector<TDisplay::TPing>& pings, double from, double to, double stall)
{
    TResponse response;
    bool inStall = false;
    for (const TDisplay::TPing& ping : pings) {
        if (ping.Sent < from || ping.Sent > to)
            continue;
        ++response.Pings;
        const double latency = (ping.Answered < 0 ? to : ping.Answered) - ping.Sent;
        response.Longest = std::max(response.Longest, latency);
        const bool late = latency > stall;
        response.Stalls += late && !inStall;
        inStall = late;
    }
    return response;
}
