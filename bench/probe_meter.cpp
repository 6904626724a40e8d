// Put in a program folder as its bin/ffprobe: runs the real prober with the
// same arguments and output, and appends what it cost to "<own path>.cpu",
// one line a probe: the prober's user and system seconds, then the meter's
// own. A benchmark so tells the probes' CPU apart from the encoders', which
// the program's reaped-children figure lumps together.

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
double Seconds(const timeval& time)
{
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}
} // namespace

int main(int, char** argv)
{
    const std::string own = argv[0];
    const pid_t pid = fork();
    if (pid == 0) {
        argv[0] = const_cast<char*>(CLIPMILL_FFPROBE);
        execv(CLIPMILL_FFPROBE, argv);
        _exit(127);
    }
    if (pid < 0)
        return 127;
    int status = 0;
    rusage probe{};
    while (wait4(pid, &status, 0, &probe) < 0 && errno == EINTR) { }
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    char line[128];
    const int length = std::snprintf(line, sizeof line, "%.6f %.6f %.6f %.6f\n", Seconds(probe.ru_utime), Seconds(probe.ru_stime),
        Seconds(self.ru_utime), Seconds(self.ru_stime));
    const int log = open((own + ".cpu").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (log >= 0) {
        // One write of one short line: lines of probes running side by side never mix.
        [[maybe_unused]] const ssize_t written = write(log, line, std::size_t(length));
        close(log);
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
