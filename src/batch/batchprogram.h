#pragma once

// The clipmill-batch program as a whole, from command line to exit status.

#include <QStringList>

// Exit statuses of the batch program.
enum TBatchExit : int {
    BatchAllConverted = 0,
    BatchSomeFailed = 1,
    BatchBadInput = 2,
    BatchInterrupted = 130,
};

// The whole batch program for a command line without the program's name:
// reads the lists and the catalogue, converts, reports. Needs a
// QCoreApplication and runs its event loop.
int RunBatch(const QStringList& Arguments);
