#include "app/queuerecovery.h"

#include "core/exceptions.h"
#include "core/heap.h"
#include "core/listwriter.h"
#include "core/outputrecords.h"
#include "engine/_consts.h"
#include "engine/queueview.h"
#include "platform/VirtualTrees.h"
#include "platform/application.h"
#include "platform/messagebox.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// At most one write a second.
constexpr qint64 WriteInterval = 1000;
// A queue whose copy for writing is worth giving back to the system after the
// write (some megabytes); trimming the heap after each small write would cost
// more than it returns.
constexpr std::size_t LargeQueue = 20000;

std::vector<TItemNodeData> Snapshot(const TVirtualStringTree* tree)
{
    const TQueue* queue = QueueOf(tree);
    return queue ? queue->Snapshot() : std::vector<TItemNodeData>();
}
} // namespace

TQueueRecovery::TQueueRecovery(TVirtualStringTree* Tree, const QString& Folder)
    : FTree(Tree)
    , FFiles(Folder)
    , FContext(std::make_unique<QObject>())
{
    FTimer.setSingleShot(true);
    QObject::connect(&FTimer, &QTimer::timeout, FContext.get(), [this] { StartWrite(); });
}

TQueueRecovery::~TQueueRecovery()
{
    FTimer.stop();
    // The writer's end may still be posted to the context while it runs.
    Join();
    FContext.reset();
}

void TQueueRecovery::Changed()
{
    if (!FFiles.Usable())
        return;
    FPending = true;
    Schedule();
}

void TQueueRecovery::Schedule()
{
    if (!FPending || FWriting || FTimer.isActive())
        return;
    const qint64 wait = FLastWrite.isValid() ? std::max<qint64>(0, WriteInterval - FLastWrite.elapsed()) : 0;
    FTimer.start(int(wait));
}

void TQueueRecovery::StartWrite()
{
    if (!FPending || FWriting)
        return;
    FPending = false;
    FWriting = true;
    FLastWrite.start();
    Join();
    FWriter = std::thread([this, items = Snapshot(FTree), name = FFiles.FileName(), context = FContext.get()]() mutable {
        QString failure;
        try {
            WriteQueueFile(name, items);
        } catch (const Exception& error) {
            // A full or read-only disk costs only the safety net; the next
            // change tries again.
            failure = error.Message();
        } catch (const std::exception&) {
            failure = QStringLiteral("out of memory");
        }
        // The copy goes before the window hears of the end, so that a long
        // queue's copy can be given back to the system there.
        const bool large = items.size() >= LargeQueue;
        std::vector<TItemNodeData>().swap(items);
        QMetaObject::invokeMethod(
            context,
            [this, large, failure] {
                FWriting = false;
                ++FWrites;
                if (large)
                    TrimHeap();
                if (!failure.isEmpty())
                    WriteFailed(failure);
                Schedule();
            },
            Qt::QueuedConnection);
    });
}

void TQueueRecovery::Join()
{
    if (FWriter.joinable())
        FWriter.join();
}

void TQueueRecovery::WriteNow()
{
    if (!FFiles.Usable())
        return;
    FTimer.stop();
    Join();
    FPending = false;
    FWriting = false;
    FLastWrite.start();
    try {
        WriteQueueFile(FFiles.FileName(), Snapshot(FTree));
    } catch (const Exception& error) {
        WriteFailed(error.Message());
    }
    ++FWrites;
}

void TQueueRecovery::WriteFailed(const QString& Reason)
{
    // The file is replaced only once the new one is whole: what is there is
    // an older queue, whole, or nothing.
    TellProblem(Reason
        + (QFileInfo::exists(FFiles.FileName()) ? QStringLiteral("; its last whole copy stays in place, without the latest changes")
                                                : QStringLiteral("; no copy of it is kept")));
}

void TQueueRecovery::TellProblem(const QString& Reason)
{
    if (FToldProblem)
        return;
    FToldProblem = true;
    MessageBox(FTree ? FTree->window() : nullptr, QStringLiteral("The queue cannot be kept for recovery: %1").arg(Reason),
        ApplicationTitle(), MB_OK | MB_ICONWARNING);
}

int TQueueRecovery::RestoreLeftQueues(QWidget* Owner)
{
    if (!FFiles.Usable())
        TellProblem(FFiles.Problem());
    // What a killed run left unfinished goes first; the restored row that
    // was converting it says so.
    std::vector<TUnfinishedOutput> unfinished = RemoveUnfinishedOutputs(FFiles.Folder());
    // In a folder that cannot be changed a queue is read but stays.
    const auto stays = [&](const TLeftQueue& left, const char* what) {
        MessageBox(Owner,
            QStringLiteral("The queue that Zavo Clipmill kept before it ended cannot be %1: its folder %2 cannot be changed. It will be "
                           "offered again at the next start.")
                .arg(QLatin1String(what), QFileInfo(left.FileName()).path()),
            ApplicationTitle(), MB_OK | MB_ICONWARNING);
    };
    int restored = 0;
    for (const std::unique_ptr<TLeftQueue>& left : FFiles.ClaimLeftQueues()) {
        std::vector<TItemNodeData> items;
        try {
            // The queue is written whole or not at all: no bytes is damage.
            if (QFileInfo(left->FileName()).size() == 0)
                throw Exception(QStringLiteral("the file is empty"));
            items = ReadQueueFile(left->FileName());
        } catch (const Exception& error) {
            const QString aside = left->SetAside(QStringLiteral(".damaged"));
            const QString where = aside == left->FileName()
                ? QStringLiteral("It cannot be set aside: its folder %1 cannot be changed.").arg(QFileInfo(aside).path())
                : QStringLiteral("It was set aside as \"%1\".").arg(aside);
            MessageBox(Owner,
                QStringLiteral("The queue that Zavo Clipmill kept before it ended cannot be read: %1\n%2").arg(error.Message(), where),
                ApplicationTitle(), MB_OK | MB_ICONWARNING);
            continue;
        }
        if (items.empty()) {
            left->Remove();
            continue;
        }
        for (TItemNodeData& item : items) {
            if (item.Status != isFailed || item.Data.FailReason != QLatin1String("interrupted"))
                continue;
            const auto found = std::find_if(
                unfinished.begin(), unfinished.end(), [&](const TUnfinishedOutput& output) { return output.Source == item.Data.FileName; });
            if (found == unfinished.end())
                continue;
            item.Data.FailReason = QStringLiteral("interrupted; its unfinished output was removed");
            unfinished.erase(found);
        }
        const QString question
            = QString::asprintf("Zavo Clipmill ended before its queue was saved. Restore its %d items?", int(items.size()));
        switch (MessageBox(Owner, question, ApplicationTitle(), MB_YESNO | MB_ICONQUESTION)) {
        case IDYES: {
            {
                TQueue* queue = QueueOf(FTree);
                if (!queue)
                    break;
                const TQueueUpdate update(*queue);
                queue->Reserve(queue->Count() + items.size());
                for (TItemNodeData& item : items)
                    queue->Append(std::move(item.Data), item.Status);
            }
            restored += int(items.size());
            // The items are in this program's file before the old one goes.
            WriteNow();
            if (!left->Remove())
                stays(*left, "removed");
            break;
        }
        case IDNO:
            // Given up by the user's own word, and still kept a while.
            if (left->SetAside(QStringLiteral(".declined")) == left->FileName())
                stays(*left, "set aside");
            break;
        default:
            // Not answered (Escape, the box closed, the program ending): the
            // queue stays for the next start.
            break;
        }
    }
    // The others were left by a program whose queue is not offered here
    // (clipmill-batch, a window that kept none).
    for (const TUnfinishedOutput& output : unfinished)
        std::fprintf(stderr, "clipmill: removed \"%s\", the unfinished output of a conversion that ended with its program\n",
            QFile::encodeName(output.Output).constData());
    return restored;
}
