#pragma once

// The list files written from a queue, and the queue kept for recovery read and written.

#include "core/queue.h"

#include <QString>

#include <vector>

// Writes every item of the queue, in order, in the list file format. The
// earlier file of that name is replaced only once the new one is complete;
// when the file cannot be written it stays as it was (EFCreateError for a new
// file, EFOpenError for an existing one).
void WriteListFile(const QString& FileName, const TQueue& Queue);

// The queue with each item's state, for restoring it after the program ended
// unexpectedly: the list file format with a "status" child in every item and
// a "reason" in a failed one. Written in whole under another name and put in
// place once on disk, so the file is always the last whole queue. Safe on
// any thread. EFCreateError / EFOpenError when it cannot be written.
void WriteQueueFile(const QString& FileName, const std::vector<TItemNodeData>& Items);

// The items of a queue file with their states; an item that was converting
// comes back failed, "interrupted". EFOpenError, EJclSimpleXMLError or
// EConvertError for a file that cannot be read in whole.
std::vector<TItemNodeData> ReadQueueFile(const QString& FileName);
