/*
 * Keeps the count of simultaneous conversions between 1 and the thread count Qt reports. A count
 * for this start lives in a process-wide variable and hides the one in the settings file until it
 * is cleared.
 */
#include "core/settings.h"

#include "core/paths.h"

#include <QDir>
#include <QSettings>
#include <QThread>

#include <algorithm>

namespace {
const QLatin1String JobsKey("jobs");

int GJobsForThisStart = 0;

int WithinRange(int Jobs)
{
    return std::clamp(Jobs, 1, MostJobs());
}
} // namespace

QString SettingsFile()
{
    return XdgProgramFolder("XDG_CONFIG_HOME", ".config") + QLatin1String("clipmill.conf");
}

int MostJobs()
{
    return std::max(1, QThread::idealThreadCount());
}

int ConvertJobs()
{
    if (GJobsForThisStart > 0)
        return GJobsForThisStart;
    const QSettings settings(SettingsFile(), QSettings::IniFormat);
    bool ok = false;
    // The range is applied on reading too: 16 in the file gives 4 where MostJobs() is 4.
    const int jobs = settings.value(JobsKey).toInt(&ok);
    // A file edited by hand may say anything: what is not a count is 1.
    return ok ? WithinRange(jobs) : 1;
}

bool SaveConvertJobs(int Jobs)
{
    // Otherwise a command-line count would go on hiding the saved one.
    GJobsForThisStart = 0;
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    settings.setValue(JobsKey, WithinRange(Jobs));
    // Writes now, so that status() reflects this write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void SetJobsForThisStart(int Jobs)
{
    GJobsForThisStart = Jobs > 0 ? WithinRange(Jobs) : 0;
}

int ParseJobs(const QString& Word, QString& Error)
{
    bool ok = false;
    const int jobs = Word.toInt(&ok);
    // Out of range is refused here, not clamped.
    if (!ok || jobs < 1 || jobs > MostJobs()) {
        Error = QStringLiteral("--jobs takes a number of files from 1 to %1, not \"%2\"").arg(MostJobs()).arg(Word);
        return 0;
    }
    return jobs;
}
