#pragma once

// The list files the benchmarks give the programs, and the outputs a run of
// one leaves.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <vector>

// A list of the sources, each converted in the catalogue's first format into
// `outputs`; written a part at a time, so that a long list costs the
// benchmark little memory. The path, or an empty string when not written.
inline QString WriteList(const QString& path, const std::vector<QString>& sources, const QString& outputs)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray part = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<list>\r\n";
    for (const QString& source : sources) {
        part += "  <item>\r\n    <filename>" + source.toHtmlEscaped().toUtf8() + "</filename>\r\n    <format>0</format>\r\n    <path>"
            + outputs.toHtmlEscaped().toUtf8() + "</path>\r\n  </item>\r\n";
        if (part.size() > 64 * 1024) {
            file.write(part);
            part.clear();
        }
    }
    part += "</list>\r\n";
    return file.write(part) == part.size() ? path : QString();
}

// The files of a folder that are not empty: the outputs a run made.
inline int CountOutputs(const QString& folder)
{
    int count = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
        count += file.size() > 0;
    return count;
}
