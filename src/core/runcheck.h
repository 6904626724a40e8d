#pragma once

// The check before a run: what would make the encoder fail, found before it starts.

#include "core/queueitem.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

class TCommandManager;
class TQueue;

// Why no item can be converted with the encoder beside the program: it
// cannot be run. Empty when it can.
QString ToolProblem();
// Why the sources cannot be checked: the prober beside the program cannot be
// run. The run still goes on, judged by what the encoder tells.
QString ProberProblem();

// The encoders this encoder program has ("libx264", "aac", …), read once from
// its -encoders list; empty when it cannot be read (then nothing is refused
// for want of an encoder).
// Waits for the list when it is being read.
const QSet<QString>& AvailableEncoders();
// Begins reading that list in the background, at a low priority, when a run
// is likely (the first item's facts are known), so that the check at Convert
// finds it read.
void ReadAvailableEncodersSoon();

// What a profile takes from a source and which encoders it names.
struct TProfileNeeds
{
    bool Video = false; // a video stream is mapped without "?"
    bool Audio = false; // an audio stream is mapped without "?"
    // The encoders named by -c:v, -c:a, -vcodec, -acodec, -c, -codec (not "copy").
    QStringList Encoders;
    // The AV1 encoders refuse pictures under 64 pixels either way.
    bool Av1 = false;
};
TProfileNeeds ProfileNeeds(const QStringList& Params);

// Why a source of these facts cannot be made into a format of Params: an
// encoder that this encoder program lacks, a stream the format needs and the
// source has not, a picture too small for AV1. Empty when nothing is known
// against it.
QString SourceProblem(const TMediaFacts& Facts, const QString& Params, const QSet<QString>& Encoders);

// Why an item would fail if its encoder started: its source missing or not
// media, no such format, an encoder that this encoder program lacks, a source
// the profile cannot take, an output folder that cannot be made or written.
// Empty when nothing is known against it. A source whose facts are not known
// yet is judged by what is known.
QString ItemProblem(const TItemData& Item, const TCommandManager& Catalogue, const QSet<QString>& Encoders);

struct TItemProblem
{
    std::size_t Index; // the queue position
    QString Reason;
};

// The problems of these queue positions, in order.
std::vector<TItemProblem> CheckItems(const TQueue& Queue, const std::vector<std::size_t>& Items, const TCommandManager& Catalogue);

// The text that lists problems for a box: "name: reason" for the first 10,
// then "and %d more".
QString ProblemList(const TQueue& Queue, const std::vector<TItemProblem>& Problems);
