/*
 * Turns the JSON that ffprobe prints about a file into a compact record of facts, words those
 * facts for display, and works out how long a conversion's output ought to be. Codec, container
 * and error texts are kept in the record as 16-bit numbers into one table shared by the whole
 * process behind a mutex. The length check takes three steps: the expected seconds from the
 * source's facts and the encoder's parameters, the seconds judged from the output's facts, and a
 * message when the second falls too far below the first. In these steps a negative length means
 * unknown, and an unknown length gives no complaint.
 */
#include "core/mediafacts.h"

#include "core/programfolder.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMutex>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Filled from the probes' thread, read from the window's.
struct TNameTable
{
    QMutex Lock;
    QHash<QString, std::uint16_t> Numbers;
    // Slot 0 holds the empty name, so the number 0 can mean "no name" and real names start at 1.
    QList<QString> Names{QString()};
};

TNameTable& Names()
{
    // Built on first use; the language makes that first construction happen once even when two
    // threads arrive together.
    static TNameTable table;
    return table;
}

// A stream's duration: its own, else the muxer's tag (Matroska keeps it there).
double StreamDuration(const QJsonObject& Stream)
{
    bool ok = false;
    const double own = Stream.value(QStringLiteral("duration")).toString().toDouble(&ok);
    // A missing duration reads as an empty string, which fails the conversion and leads on to the
    // tags.
    if (ok && own >= 0)
        return own;
    const QJsonObject tags = Stream.value(QStringLiteral("tags")).toObject();
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        double seconds = 0;
        // The tag is clock text in any letter case: "00:01:30.500000000" gives 90.5.
        if (it.key().compare(QStringLiteral("DURATION"), Qt::CaseInsensitive) == 0 && ParseEncoderTime(it.value().toString(), seconds))
            return seconds;
    }
    return -1;
}

double Rate(const QString& Fraction)
{
    // Rates come as fractions: "30000/1001" gives about 29.97. "0/0", written for an unknown rate,
    // gives 0 instead of a division by zero.
    const qsizetype slash = Fraction.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return Fraction.toDouble();
    const double den = Fraction.mid(slash + 1).toDouble();
    return den > 0 ? Fraction.left(slash).toDouble() / den : 0;
}

float Longer(float Known, double Seconds)
{
    // An unknown length leaves the longest one so far as it is.
    return Seconds < 0 ? Known : std::max(Known, float(Seconds));
}

// The prober's last words on standard error, without the file name it starts with.
QString LastError(const QByteArray& Errors)
{
    const QList<QByteArray> lines = Errors.trimmed().split('\n');
    QString last = QString::fromUtf8(lines.isEmpty() ? QByteArray() : lines.back().trimmed());
    // "[mov,mp4 @ 0x55…] moov atom not found" keeps its words, not the address.
    if (last.startsWith(QLatin1Char('['))) {
        const qsizetype end = last.indexOf(QStringLiteral("] "));
        if (end > 0)
            last = last.mid(end + 2);
    }
    // The last ": " is taken, since the file name may hold one too: "/films/a: b.mp4: Invalid
    // data" becomes "Invalid data". Only a message that starts with an absolute path is cut, so
    // other messages keep their colons.
    const qsizetype colon = last.lastIndexOf(QStringLiteral(": "));
    if (last.startsWith(QLatin1Char('/')) && colon > 0)
        last = last.mid(colon + 2);
    return last;
}

QString CodecName(const QString& Codec)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("h264"), QStringLiteral("H.264")},
        {QStringLiteral("hevc"), QStringLiteral("H.265")},
        {QStringLiteral("mpeg4"), QStringLiteral("MPEG-4")},
        {QStringLiteral("mpeg2video"), QStringLiteral("MPEG-2")},
        {QStringLiteral("mpeg1video"), QStringLiteral("MPEG-1")},
        {QStringLiteral("vp8"), QStringLiteral("VP8")},
        {QStringLiteral("vp9"), QStringLiteral("VP9")},
        {QStringLiteral("av1"), QStringLiteral("AV1")},
        {QStringLiteral("prores"), QStringLiteral("ProRes")},
        {QStringLiteral("aac"), QStringLiteral("AAC")},
        {QStringLiteral("mp3"), QStringLiteral("MP3")},
        {QStringLiteral("mp2"), QStringLiteral("MP2")},
        {QStringLiteral("opus"), QStringLiteral("Opus")},
        {QStringLiteral("vorbis"), QStringLiteral("Vorbis")},
        {QStringLiteral("flac"), QStringLiteral("FLAC")},
        {QStringLiteral("ac3"), QStringLiteral("AC-3")},
        {QStringLiteral("eac3"), QStringLiteral("E-AC-3")},
        {QStringLiteral("dts"), QStringLiteral("DTS")},
    };
    if (const auto it = names.find(Codec); it != names.end())
        return *it;
    // The many raw sample layouts, such as pcm_s16le and pcm_s24be, share one name; a codec not in
    // the table is shown in capitals.
    if (Codec.startsWith(QStringLiteral("pcm_")))
        return QStringLiteral("PCM");
    return Codec.toUpper();
}

QString Number(double Value)
{
    // 29.97, 25, 23.976: as many places as the rate needs, at most three.
    QString text = QString::number(Value, 'f', 3);
    // There are always three decimals here, so the trimming stops at the point at the latest and
    // whole digits survive: "30.000" becomes "30." and then "30".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

std::uint16_t MediaNameNumber(const QString& Name)
{
    if (Name.isEmpty())
        return 0;
    TNameTable& table = Names();
    // Held over both the search and the insertion, so two threads with the same new name cannot
    // give it two numbers.
    const QMutexLocker locker(&table.Lock);
    if (const auto it = table.Numbers.constFind(Name); it != table.Numbers.constEnd())
        return *it;
    // 65535 is the last number that fits. Once the table is full a new name gets 0 and reads back
    // as empty, rather than wrapping round to another name's number.
    if (table.Names.size() > 0xFFFF)
        return 0;
    const auto number = std::uint16_t(table.Names.size());
    table.Names.push_back(Name);
    table.Numbers.insert(Name, number);
    return number;
}

QString MediaName(std::uint16_t Number)
{
    TNameTable& table = Names();
    const QMutexLocker locker(&table.Lock);
    // The name is copied out while the lock is held, because another thread's insertion may move
    // the list's storage. A number outside the table gives an empty name.
    return Number < table.Names.size() ? table.Names[Number] : QString();
}

QString ProbePath()
{
    return ProgramFolder() + QStringLiteral("bin/ffprobe");
}

QStringList ProbeArguments(const QString& Path)
{
    // The level must stay at "warning": ParseProbeOutput takes both the reason of a failure and
    // the notice of an estimated duration from standard error. The fields asked for here are the
    // ones it reads, so a new fact needs its entry in this list as well.
    return {QStringLiteral("-v"), QStringLiteral("warning"), QStringLiteral("-hide_banner"), QStringLiteral("-of"), QStringLiteral("json"),
        QStringLiteral("-show_entries"),
        QStringLiteral("format=format_name,duration,size:stream=codec_type,codec_name,width,height,avg_frame_rate,r_frame_"
                       "rate,channels,sample_rate,duration:stream_tags=DURATION:stream_disposition=attached_pic"),
        QStringLiteral("-i"), Path};
}

TMediaFacts UnprobedFacts(const QString& Reason)
{
    TMediaFacts facts;
    facts.Error = MediaNameNumber(Reason);
    return facts;
}

TMediaFacts ParseProbeOutput(int ExitCode, const QByteArray& Json, const QByteArray& Errors)
{
    TMediaFacts facts;
    // Output that is empty or not valid JSON yields an empty object, which the test for an empty
    // format below turns into NotMedia.
    const QJsonObject root = QJsonDocument::fromJson(Json).object();
    const QJsonObject format = root.value(QStringLiteral("format")).toObject();
    const QJsonArray streams = root.value(QStringLiteral("streams")).toArray();
    const QString container = format.value(QStringLiteral("format_name")).toString();
    // A terminal's text is readable as "media" of the tty kind: it is no video.
    if (ExitCode != 0 || format.isEmpty() || container == QStringLiteral("tty")) {
        facts.Probe = TMediaFacts::TProbe::NotMedia;
        QString reason = LastError(Errors);
        // With exit code 0 the prober did not fail, so its last line may be a mere warning and
        // does not explain the refusal.
        if (reason.isEmpty() || ExitCode == 0)
            reason = QStringLiteral("no video or audio in it");
        facts.Error = MediaNameNumber(reason);
        return facts;
    }
    facts.Container = MediaNameNumber(container);
    bool ok = false;
    // ffprobe writes duration, size and sample rate as JSON strings but width, height and channels
    // as numbers; toInt on a JSON string would give 0, hence the different reads.
    const double duration = format.value(QStringLiteral("duration")).toString().toDouble(&ok);
    facts.Duration = ok ? float(duration) : -1;
    const qint64 size = format.value(QStringLiteral("size")).toString().toLongLong(&ok);
    facts.Size = ok ? float(size) : -1;
    // A duration guessed from the bitrate can be far off. ExpectedSeconds and JudgedSeconds give
    // no length for such a file.
    facts.Estimated = Errors.contains("Estimating duration from bitrate");

    for (const QJsonValue& value : streams) {
        const QJsonObject stream = value.toObject();
        const QString type = stream.value(QStringLiteral("codec_type")).toString();
        const QString codec = stream.value(QStringLiteral("codec_name")).toString();
        const double seconds = StreamDuration(stream);
        // A cover picture in an audio file is no video of it.
        const bool cover = stream.value(QStringLiteral("disposition")).toObject().value(QStringLiteral("attached_pic")).toInt() != 0;
        if (type == QStringLiteral("video") && !cover) {
            // Counted before the test below, so that further video streams still lengthen
            // LongestStream although only the first one describes the picture.
            facts.LongestStream = Longer(facts.LongestStream, seconds);
            if (facts.VideoCodec != 0)
                continue;
            // 0 stands for "no video stream yet" in the test above, so a stream whose codec has no
            // name is stored as "?" to count as present.
            facts.VideoCodec = MediaNameNumber(codec.isEmpty() ? QStringLiteral("?") : codec);
            // Clamped before narrowing: a width of 70000 would otherwise wrap round to 4464.
            facts.Width = std::uint16_t(std::clamp(stream.value(QStringLiteral("width")).toInt(), 0, 0xFFFF));
            facts.Height = std::uint16_t(std::clamp(stream.value(QStringLiteral("height")).toInt(), 0, 0xFFFF));
            double rate = Rate(stream.value(QStringLiteral("avg_frame_rate")).toString());
            // The average is "0/0" when the prober could not work it out; the stream's base rate
            // then stands in.
            if (rate <= 0)
                rate = Rate(stream.value(QStringLiteral("r_frame_rate")).toString());
            facts.FrameRate = float(rate);
            facts.VideoDuration = float(seconds);
        } else if (type == QStringLiteral("audio")) {
            facts.LongestStream = Longer(facts.LongestStream, seconds);
            if (facts.AudioCodec == 0) {
                facts.AudioCodec = MediaNameNumber(codec.isEmpty() ? QStringLiteral("?") : codec);
                facts.Channels = std::uint8_t(std::clamp(stream.value(QStringLiteral("channels")).toInt(), 0, 255));
                facts.SampleRate = std::uint32_t(std::max(0, stream.value(QStringLiteral("sample_rate")).toString().toInt()));
                facts.AudioDuration = float(seconds);
                facts.ShortestAudio = float(seconds);
            } else if (seconds < 0 || facts.ShortestAudio < 0) {
                // One audio stream of unknown length makes the shortest unknown for good, as later
                // streams find it negative and come here again. Lengths 90 and 80 give 80; 90,
                // unknown and 80 give -1.
                facts.ShortestAudio = -1;
            } else {
                facts.ShortestAudio = std::min(facts.ShortestAudio, float(seconds));
            }
        } else if (type == QStringLiteral("subtitle")) {
            facts.LongestStream = Longer(facts.LongestStream, seconds);
        }
    }
    // Reached by files that hold nothing but a cover picture, subtitles or data. The container and
    // size found so far stay in the record.
    if (!facts.HasVideo() && !facts.HasAudio()) {
        facts.Probe = TMediaFacts::TProbe::NotMedia;
        facts.Error = MediaNameNumber(QStringLiteral("no video or audio in it"));
        return facts;
    }
    facts.Probe = TMediaFacts::TProbe::Media;
    return facts;
}

QString DurationText(double Seconds)
{
    // Rounded to whole seconds before it is split, so 59.6 becomes "1:00" and not "0:60". 3725
    // gives "1:02:05"; a negative length shows as "0:00".
    const auto whole = std::int64_t(std::llround(std::max(0.0, Seconds)));
    const std::int64_t hours = whole / 3600;
    const std::int64_t minutes = whole / 60 % 60;
    const std::int64_t seconds = whole % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
}

QString VideoText(const TMediaFacts& Facts)
{
    if (!Facts.HasVideo())
        return {};
    QString text = CodecName(MediaName(Facts.VideoCodec));
    if (Facts.Width > 0 && Facts.Height > 0)
        text += QStringLiteral(" %1\u00D7%2").arg(Facts.Width).arg(Facts.Height);
    // Some streams report a clock frequency such as 90000/1 instead of a picture rate; 1000 and
    // above is therefore not shown.
    if (Facts.FrameRate > 0 && Facts.FrameRate < 1000)
        text += QStringLiteral(" %1 fps").arg(Number(Facts.FrameRate));
    return text;
}

QString AudioText(const TMediaFacts& Facts)
{
    if (!Facts.HasAudio())
        return {};
    QString text = CodecName(MediaName(Facts.AudioCodec));
    // Six and eight channels are named by their count alone, without looking at the layout; 0
    // means the count is unknown and adds nothing.
    switch (Facts.Channels) {
    case 0: break;
    case 1: text += QStringLiteral(" mono"); break;
    case 2: text += QStringLiteral(" stereo"); break;
    case 6: text += QStringLiteral(" 5.1"); break;
    case 8: text += QStringLiteral(" 7.1"); break;
    default: text += QStringLiteral(" %1 channels").arg(Facts.Channels); break;
    }
    return text;
}

QString SizeText(std::int64_t Bytes)
{
    if (Bytes < 1000)
        return QStringLiteral("%1 B").arg(std::max<std::int64_t>(0, Bytes));
    static const char* const units[] = {"kB", "MB", "GB", "TB"};
    double value = double(Bytes) / 1000;
    int unit = 0;
    // The limit is 999.95 because one decimal would round anything from there up to "1000.0":
    // 999950 bytes come out as "1.0 MB". The bound on unit keeps the index inside the table, so
    // larger sizes stay in TB.
    while (value >= 999.95 && unit < 3) {
        value /= 1000;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1StringView(units[unit]));
}

QString FactsLine(const TMediaFacts& Facts)
{
    if (Facts.Probe == TMediaFacts::TProbe::NotMedia)
        return QStringLiteral("Not a video or audio file: %1").arg(MediaName(Facts.Error));
    if (!Facts.IsMedia())
        return {};
    // Facts that are unknown drop out together with their separator, which gives lines like "1:30
    // · H.264 1920×1080 25 fps · AAC stereo · 12.3 MB".
    QStringList parts;
    if (Facts.Duration >= 0)
        parts << DurationText(Facts.Duration);
    if (const QString video = VideoText(Facts); !video.isEmpty())
        parts << video;
    if (const QString audio = AudioText(Facts); !audio.isEmpty())
        parts << audio;
    if (Facts.Size >= 0)
        parts << SizeText(std::int64_t(Facts.Size));
    return parts.join(QStringLiteral(" \u00B7 "));
}

QStringList FactsMemoLines(const TMediaFacts& Facts)
{
    if (Facts.Probe == TMediaFacts::TProbe::NotMedia)
        return {FactsLine(Facts)};
    if (!Facts.IsMedia())
        return {};
    const QString none = QStringLiteral("none");
    const QString video = VideoText(Facts);
    QString audio = AudioText(Facts);
    if (Facts.SampleRate > 0)
        audio += QStringLiteral(" %1 Hz").arg(Facts.SampleRate);
    return {QStringLiteral("duration: %1").arg(Facts.Duration >= 0 ? DurationText(Facts.Duration) : QStringLiteral("unknown")),
        QStringLiteral("video: %1").arg(video.isEmpty() ? none : video), QStringLiteral("audio: %1").arg(Facts.HasAudio() ? audio : none)};
}

// Accepts plain seconds ("90"), clock text ("1:30", "00:01:30.5") and a number with a unit
// ("1500ms", "90s"), each with an optional leading minus. Seconds is written only on success, so a
// caller's default survives a failure.
bool ParseEncoderTime(const QString& Text, double& Seconds)
{
    QString text = Text.trimmed();
    if (text.isEmpty())
        return false;
    double scale = 1;
    // "ms" and "us" are tested before the bare "s", which both of them end with.
    if (text.endsWith(QStringLiteral("ms"))) {
        scale = 1e-3;
        text.chop(2);
    } else if (text.endsWith(QStringLiteral("us"))) {
        scale = 1e-6;
        text.chop(2);
    } else if (text.endsWith(QLatin1Char('s'))) {
        text.chop(1);
    }
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    const QStringList parts = text.split(QLatin1Char(':'));
    // A small unit goes only with a single number: "1500ms" is taken, "1:30ms" is not.
    if (parts.size() > 3 || (parts.size() > 1 && scale != 1))
        return false;
    double total = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const double value = part.toDouble(&ok);
        // The one permitted sign is already gone, so a second one, as in "--5" or "1:-30", is
        // refused here, as are "nan" and "inf".
        if (!ok || value < 0 || !std::isfinite(value))
            return false;
        // Each further part moves the earlier ones up by sixty: "1:02:05" runs 1, 62, 3725. Parts
        // may exceed 59, so "90:00" is 5400.
        total = total * 60 + value;
    }
    Seconds = (negative ? -total : total) * scale;
    return true;
}

// Reads the encoder's parameters once, collecting mapped streams, dropped kinds and cuts, then
// combines them with the source's lengths. Wherever the effect on the length cannot be told it
// returns -1, which switches the length check off; a wrong guess would fail a good conversion.
double ExpectedSeconds(const TMediaFacts& Source, const QStringList& Params)
{
    if (!Source.IsMedia() || Source.Estimated)
        return -1;
    bool anyMap = false;
    bool noVideo = false;
    bool noAudio = false;
    bool shortest = false;
    bool videoCodec = false;
    bool audioCodec = false;
    double mapped = -1;
    double start = 0;
    double length = -1;
    double to = -1;
    // A stream taken in counts with its own length; one that is wanted but
    // has no known length leaves nothing to judge by. Mapped streams count
    // only once the whole line is read, as -an or -vn may drop them.
    bool unknown = false;
    auto take = [&](double seconds) {
        if (seconds < 0)
            unknown = true;
        else
            mapped = std::max(mapped, seconds);
    };
    enum TMapped { AllStreams, VideoStream, AudioStream };
    std::vector<std::pair<TMapped, double>> maps;
    // Matched as plain substrings, so "trim" also covers "atrim" and "setpts" covers "asetpts". A
    // chance match only gives up the check. An ordinary "fps=25" keeps the length and passes.
    static const QStringList lengthFilters{QStringLiteral("setpts"), QStringLiteral("atempo"), QStringLiteral("trim"),
        QStringLiteral("select"), QStringLiteral("loop"), QStringLiteral("concat"), QStringLiteral("reverse"),
        QStringLiteral("fps=source_fps")};
    for (qsizetype i = 0; i < Params.size(); ++i) {
        const QString& word = Params[i];
        // Empty behind the last word; a value option left without its value then fails to parse
        // and ends in -1.
        const QString next = i + 1 < Params.size() ? Params[i + 1] : QString();
        // Splits "-c:v" into "-c" and "v". "-c:v:0" leaves "v:0", which matches none of the codec
        // tests below.
        const QString option = word.section(QLatin1Char(':'), 0, 0);
        const QString stream = word.section(QLatin1Char(':'), 1);
        if (word == QStringLiteral("-map")) {
            // Steps over the value, so that it is not read as an option in the next round.
            ++i;
            anyMap = true;
            QString spec = next;
            // A trailing "?" lets the encoder go on when the stream is missing, so such a map is
            // passed over; without it a missing stream leaves nothing to expect.
            const bool optional = spec.endsWith(QLatin1Char('?'));
            if (optional)
                spec.chop(1);
            if (spec == QStringLiteral("0"))
                maps.emplace_back(AllStreams, Source.LongestStream);
            else if (spec == QStringLiteral("0:v") || spec == QStringLiteral("0:V") || spec == QStringLiteral("0:v:0")
                || spec == QStringLiteral("0:V:0")) {
                if (Source.HasVideo())
                    maps.emplace_back(VideoStream, Source.VideoDuration);
                else if (!optional)
                    return -1;
            } else if (spec == QStringLiteral("0:a") || spec == QStringLiteral("0:a:0")) {
                if (Source.HasAudio())
                    maps.emplace_back(AudioStream, Source.AudioDuration);
                else if (!optional)
                    return -1;
            } else if (spec.startsWith(QStringLiteral("0:s")) || spec.startsWith(QStringLiteral("0:d"))
                || spec.startsWith(QStringLiteral("0:t"))) {
                // Subtitles, data and attachments make no output longer to expect.
            } else {
                // Other choices, such as "0:a:1", "1:a" or a filter's "[out]", name streams whose
                // length the facts do not hold.
                return -1;
            }
        } else if (word == QStringLiteral("-vn")) {
            noVideo = true;
        } else if (word == QStringLiteral("-an")) {
            noAudio = true;
        } else if (word == QStringLiteral("-shortest")) {
            // Gives up the check in both cases below: the output may then end with a stream that
            // is not counted here.
            shortest = true;
        } else if (word == QStringLiteral("-ss") || word == QStringLiteral("-t") || word == QStringLiteral("-to")) {
            ++i;
            double seconds = 0;
            if (!ParseEncoderTime(next, seconds) || seconds < 0)
                return -1;
            (word == QStringLiteral("-ss") ? start : word == QStringLiteral("-t") ? length : to) = seconds;
        } else if (word == QStringLiteral("-fs") || option == QStringLiteral("-frames") || word == QStringLiteral("-vframes")
            || word == QStringLiteral("-aframes") || word == QStringLiteral("-filter_complex") || word == QStringLiteral("-lavfi")
            || word == QStringLiteral("-itsoffset") || word == QStringLiteral("-sseof")) {
            // These end the output by size or frame count, build a filter graph of their own, or
            // shift the times, so the source's length no longer tells the output's.
            return -1;
        } else if (word == QStringLiteral("-vf") || word == QStringLiteral("-af") || option == QStringLiteral("-filter")) {
            ++i;
            for (const QString& filter : lengthFilters)
                if (next.contains(filter))
                    return -1;
        } else if (word == QStringLiteral("-vcodec")
            || ((option == QStringLiteral("-c") || option == QStringLiteral("-codec"))
                && (stream == QStringLiteral("v") || stream == QStringLiteral("V")))) {
            // Naming a codec for a kind of stream is read as the profile wanting that kind. It
            // matters only when no -map is given; a plain "-c" without a stream sets neither flag.
            videoCodec = true;
        } else if (word == QStringLiteral("-acodec")
            || ((option == QStringLiteral("-c") || option == QStringLiteral("-codec")) && stream == QStringLiteral("a"))) {
            audioCodec = true;
        }
    }
    for (const auto& [kind, seconds] : maps) {
        if ((kind == VideoStream && noVideo) || (kind == AudioStream && noAudio))
            continue;
        // Every stream but some: which is the longest left is not known.
        if (kind == AllStreams && (noVideo || noAudio))
            return -1;
        take(seconds);
    }
    if (!anyMap) {
        // The encoder's own choice: only what the profile surely keeps counts,
        // and of several audio streams the shortest, as any may be chosen.
        if (!noVideo && videoCodec && Source.HasVideo())
            take(Source.VideoDuration);
        if (!noAudio && audioCodec && Source.HasAudio())
            take(Source.ShortestAudio);
        if (shortest)
            return -1;
    } else if (shortest) {
        return -1;
    }
    // One wanted stream of unknown length outweighs the known ones: video of 100 s beside audio of
    // unknown length gives -1. So does a line from which no stream surely remains.
    if (unknown || mapped < 0)
        return -1;
    // For a source of 100 s, "-ss 10" leaves 90. "-to 60" is a position, so the start comes off it
    // and 50 remain; "-t 30" is a length and cuts that to 30. A start beyond the end gives 0, not
    // a negative length, which would read as unknown.
    double seconds = std::max(0.0, mapped - start);
    if (to >= 0)
        seconds = std::min(seconds, std::max(0.0, to - start));
    if (length >= 0)
        seconds = std::min(seconds, length);
    return seconds;
}

double JudgedSeconds(const TMediaFacts& Output)
{
    if (!Output.IsMedia() || Output.Estimated)
        return -1;
    // The container's own duration comes first; the longest stream stands in when it has none, and
    // may itself be unknown.
    return Output.Duration >= 0 ? Output.Duration : Output.LongestStream;
}

QString LengthShortfall(double ExpectedSeconds, double OutputSeconds)
{
    // An empty text counts as no shortfall, and TItemConversion then calls the item done; lengths
    // that are not known must not fail it.
    if (ExpectedSeconds < 0 || OutputSeconds < 0)
        return {};
    // Allows one second or two percent, whichever is more; they meet at 50 s. For 30 s expected,
    // 29 passes and 28 does not; for 1000 s, 985 passes and 975 does not. A longer output makes
    // the difference negative and passes.
    if (ExpectedSeconds - OutputSeconds <= std::max(1.0, 0.02 * ExpectedSeconds))
        return {};
    return QStringLiteral("the output is %1 long, the source %2").arg(DurationText(OutputSeconds), DurationText(ExpectedSeconds));
}
