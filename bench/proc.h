#pragma once

// Processes the benchmarks start, the environment they are started in, and
// what the kernel tells of them under /proc: the CPU time of their threads
// and the "Name:  123 kB" lines of their status and memory files.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>
#include <time.h>

extern char** environ;

// The caller's environment for a program started on a display (or none), the
// toolkit told to use it at the scale given, whatever the caller had set. With
// a home, the settings and saved state are under it too, so that no setting
// or left queue of the caller's joins in.
inline std::vector<std::string> Environment(const std::string& display, const QString& home = {}, int scale = 1)
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view value(*entry);
        if (value.starts_with("DISPLAY=") || value.starts_with("QT_QPA_PLATFORM=") || value.starts_with("WAYLAND_DISPLAY=")
            || value.starts_with("QT_SCALE_FACTOR=") || value.starts_with("QT_SCREEN_SCALE_FACTORS=")
            || (!home.isEmpty() && (value.starts_with("HOME=") || value.starts_with("XDG_"))))
            continue;
        env.emplace_back(value);
    }
    if (!home.isEmpty()) {
        const std::string folder = QFile::encodeName(home).toStdString();
        for (const char* name : {"HOME=", "XDG_CONFIG_HOME=", "XDG_STATE_HOME=", "XDG_CACHE_HOME=", "XDG_DATA_HOME=", "XDG_RUNTIME_DIR="})
            env.push_back(name + folder);
    }
    if (!display.empty()) {
        env.push_back("DISPLAY=" + display);
        env.push_back("QT_QPA_PLATFORM=xcb");
    }
    if (scale != 1)
        env.push_back("QT_SCALE_FACTOR=" + std::to_string(scale));
    return env;
}

// Seconds on the monotonic clock.
inline double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The null-terminated array of C strings that exec and posix_spawn take;
// valid while `words` is.
inline std::vector<char*> CStrings(const std::vector<std::string>& words)
{
    std::vector<char*> array;
    array.reserve(words.size() + 1);
    for (const std::string& word : words)
        array.push_back(const_cast<char*>(word.c_str()));
    array.push_back(nullptr);
    return array;
}

// The on-CPU time of a live process's threads, in seconds, counted in
// nanoseconds by the scheduler: finer than the 10 ms ticks of utime and
// stime. -1 when unreadable.
inline double ThreadsCpu(pid_t pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList ids = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (ids.isEmpty())
        return -1;
    long long total = 0;
    for (const QString& id : ids) {
        QFile file(tasks.filePath(id + QStringLiteral("/schedstat")));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        total += file.readAll().split(' ').value(0).toLongLong();
    }
    return double(total) / 1e9;
}

// A "Name:   123 kB" line of a /proc file, in kB; -1 when missing.
inline long long ProcKilobytes(const QString& path, const QByteArray& name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The same from a process's status, in bytes; -1 when missing.
inline double StatusBytes(pid_t pid, const char* name)
{
    const long long kb = ProcKilobytes(QStringLiteral("/proc/%1/status").arg(pid), QByteArray(name));
    return kb < 0 ? -1 : double(kb) * 1024;
}
