#pragma once

// The user's settings of the window program: how many files it converts at once.

#include <QString>

// The file of the user's settings: $XDG_CONFIG_HOME/clipmill/clipmill.conf,
// or ~/.config/clipmill/clipmill.conf when that is not set to an absolute path.
QString SettingsFile();

// The most files converted at once that a user may choose: the processor's
// cores.
int MostJobs();

// "Convert up to %d files at once": 1 to MostJobs(). What this start was
// given (SetJobsForThisStart) wins over the settings file; without either it
// is 1, one file after the other.
int ConvertJobs();
// Keeps Jobs (brought within 1..MostJobs()) in the settings file for later
// starts, and for this one. False when it cannot be written.
bool SaveConvertJobs(int Jobs);
// For this start only, from the command line; 0 forgets it.
void SetJobsForThisStart(int Jobs);

// The number of jobs in a command-line word ("4"): 1..MostJobs(), or 0 with
// Error set when the word is not such a number.
int ParseJobs(const QString& Word, QString& Error);
