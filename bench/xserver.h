#pragma once

// A display server of the benchmark's own (Xvfb, no window manager), so that
// windows are really shown and painted without touching the caller's screen,
// and so that benchmarks running side by side never share a display.

#include <csignal>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

class TXServer
{
public:
    TXServer() = default;
    TXServer(const TXServer&) = delete;
    TXServer& operator=(const TXServer&) = delete;
    ~TXServer() { Stop(); }

    // Starts the server with one screen of the given size and depth and waits
    // until it takes connections; Display is then ":N".
    bool Start(std::string& error, const std::string& screen = "1280x1024x24")
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            error = "no pipe";
            return false;
        }
        // The server writes its display number to this descriptor once it is ready.
        const int asFd = fds[1] == 3 ? 4 : 3;
        const std::string fd = std::to_string(asFd);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_adddup2(&actions, fds[1], asFd);
        const int spawned = posix_spawnp(&FPid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0)
            FPid = -1;
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        for (int waited = 0; FPid > 0 && waited < 200 && number.find('\n') == std::string::npos; ++waited) {
            if (poll(&ready, 1, 100) > 0) {
                char buffer[16];
                const ssize_t got = read(fds[0], buffer, sizeof buffer);
                if (got <= 0)
                    break;
                number.append(buffer, std::size_t(got));
            }
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            error = "Xvfb did not start (is it installed?)";
            Stop();
            return false;
        }
        number.resize(number.find('\n'));
        Display = std::string(":") + number;
        return true;
    }

    void Stop()
    {
        if (FPid <= 0)
            return;
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
        FPid = -1;
    }

    pid_t Pid() const { return FPid; }

    std::string Display;

private:
    pid_t FPid = -1;
};
