#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

#include <string>

// How busy the shared machine was: the three load averages, which tell how
// far a figure taken at that moment can be trusted.
inline std::string LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() >= 3 ? QByteArray(fields[0] + ' ' + fields[1] + ' ' + fields[2]).toStdString() : "unknown";
}
