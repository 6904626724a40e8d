#pragma once

// What the benchmarks that pit the program against a shell loop share: files
// written whole, and words quoted for the shell.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ShellQuoted(const std::string& word)
{
    QByteArray quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? QByteArray("'\\''") : QByteArray(1, c);
    return quoted + "'";
}
