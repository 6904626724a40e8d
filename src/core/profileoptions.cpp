#include "core/profileoptions.h"

#include "core/DosCommand.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// How an encoder's quality option moves with one step of the user's scale.
enum class TScale {
    Down, // a number that falls as quality rises (CRF, LAME's -q:a)
    Up, // a number that rises with quality (Vorbis's -q:a, ProRes's profile)
    Divide, // a quantiser: bits go about as its inverse (MPEG-4, MPEG-2)
    Bitrate, // bits a second, times 1.5 a step
};

struct TQualityRule
{
    const char* Encoder;
    const char* Option;
    TScale Scale;
    double Step; // for Down and Up
    double Least;
    double Most;
    const char* Default; // the encoder's own value when the profile gives none
};

// One row per encoder of the catalogue and the common ones besides. A step
// is about a third fewer or more bits: six CRF points halve an x264/x265
// stream, VP9 and AV1 need about eight.
constexpr TQualityRule QualityRules[] = {
    {"libx264", "-crf", TScale::Down, 4, 0, 51, "23"},
    {"libx265", "-crf", TScale::Down, 4, 0, 51, "28"},
    {"libvpx-vp9", "-crf", TScale::Down, 6, 0, 63, "32"},
    {"libsvtav1", "-crf", TScale::Down, 6, 1, 63, "35"},
    {"libaom-av1", "-crf", TScale::Down, 6, 0, 63, "32"},
    {"mpeg4", "-q:v", TScale::Divide, 0, 1, 31, "4"},
    {"mpeg2video", "-q:v", TScale::Divide, 0, 1, 31, "4"},
    {"mpeg1video", "-q:v", TScale::Divide, 0, 1, 31, "4"},
    {"wmv1", "-b:v", TScale::Bitrate, 0, 64e3, 50e6, "2M"},
    {"wmv2", "-b:v", TScale::Bitrate, 0, 64e3, 50e6, "2M"},
    {"prores_ks", "-profile:v", TScale::Up, 1, 0, 3, "2"},
    {"aac", "-b:a", TScale::Bitrate, 0, 24e3, 512e3, "128k"},
    // Opus takes up to 256 kb/s a channel: a mono source sets the limit.
    {"libopus", "-b:a", TScale::Bitrate, 0, 12e3, 256e3, "96k"},
    {"mp2", "-b:a", TScale::Bitrate, 0, 32e3, 384e3, "192k"},
    {"wmav2", "-b:a", TScale::Bitrate, 0, 24e3, 320e3, "128k"},
    {"libmp3lame", "-q:a", TScale::Down, 3, 0, 9, "4"},
    {"libvorbis", "-q:a", TScale::Up, 2, -1, 10, "3"},
};

const TQualityRule* RuleOf(const QString& Encoder)
{
    for (const TQualityRule& rule : QualityRules)
        if (Encoder == QLatin1String(rule.Encoder))
            return &rule;
    return nullptr;
}

// The encoders that keep every bit: no quality and no bitrate to choose.
bool Lossless(const QString& Encoder)
{
    return Encoder == QStringLiteral("flac") || Encoder == QStringLiteral("alac") || Encoder.startsWith(QStringLiteral("pcm_"))
        || Encoder == QStringLiteral("copy");
}

bool IsOption(const QString& Word, std::initializer_list<const char*> Names)
{
    for (const char* name : Names)
        if (Word == QLatin1String(name))
            return true;
    return false;
}

// The position of the value of the last option named so, or -1.
qsizetype ValueOf(const QStringList& Words, std::initializer_list<const char*> Names)
{
    qsizetype found = -1;
    for (qsizetype i = 0; i + 1 < Words.size(); ++i)
        if (IsOption(Words[i], Names))
            found = i + 1;
    return found;
}

QString EncoderOf(const QStringList& Words, bool Video)
{
    static const QStringList video{QStringLiteral("-c:v"), QStringLiteral("-codec:v"), QStringLiteral("-vcodec"), QStringLiteral("-c:V")};
    static const QStringList audio{QStringLiteral("-c:a"), QStringLiteral("-codec:a"), QStringLiteral("-acodec")};
    const QStringList& names = Video ? video : audio;
    qsizetype at = -1;
    for (qsizetype i = 0; i + 1 < Words.size(); ++i) {
        const QString& word = Words[i];
        if (word == QStringLiteral("-c") || word == QStringLiteral("-codec") || names.contains(word))
            at = i + 1;
    }
    return at < 0 ? QString() : Words[at];
}

void SetOption(QStringList& Words, const char* Name, const QString& Value)
{
    const qsizetype at = ValueOf(Words, {Name});
    if (at >= 0)
        Words[at] = Value;
    else
        Words << QLatin1String(Name) << Value;
}

// Drops every option named so, with its value.
void DropOption(QStringList& Words, std::initializer_list<const char*> Names)
{
    for (qsizetype i = 0; i < Words.size();) {
        if (IsOption(Words[i], Names))
            Words.remove(i, std::min<qsizetype>(2, Words.size() - i));
        else
            ++i;
    }
}

// "2M", "160k", "96000": bits a second, or -1.
double ParseBitrate(const QString& Text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]+(?:\\.[0-9]+)?)([kKmM]?)$"));
    const QRegularExpressionMatch match = form.match(Text);
    if (!match.hasMatch())
        return -1;
    double value = match.captured(1).toDouble();
    const QString unit = match.captured(2).toLower();
    if (unit == QStringLiteral("k"))
        value *= 1e3;
    else if (unit == QStringLiteral("m"))
        value *= 1e6;
    return value;
}

// MPEG audio layer II knows a fixed set of rates: the nearest of them.
int Mp2Rate(double Bits)
{
    constexpr int rates[] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
    int best = rates[0];
    for (int rate : rates)
        if (std::abs(rate * 1e3 - Bits) < std::abs(best * 1e3 - Bits))
            best = rate;
    return best;
}

QString NumberText(double Value)
{
    return QString::number(Value, 'g', 6);
}

QString Stepped(const TQualityRule& Rule, const QString& Current, int Steps)
{
    if (Rule.Scale == TScale::Bitrate) {
        double bits = ParseBitrate(Current);
        if (bits < 0)
            return Current;
        bits = std::clamp(bits * std::pow(1.5, Steps), Rule.Least, Rule.Most);
        if (QLatin1String(Rule.Encoder) == QStringLiteral("mp2"))
            return QStringLiteral("%1k").arg(Mp2Rate(bits));
        // Whole multiples of 8 kb/s read as a person would set them.
        const long kbits = std::max(8L, std::lround(bits / 8e3) * 8);
        return QStringLiteral("%1k").arg(kbits);
    }
    bool number = false;
    const double value = Current.toDouble(&number);
    if (!number)
        return Current;
    double stepped = value;
    switch (Rule.Scale) {
    case TScale::Down: stepped = value - Steps * Rule.Step; break;
    case TScale::Up: stepped = value + Steps * Rule.Step; break;
    case TScale::Divide: stepped = std::round(value / std::pow(1.5, Steps)); break;
    case TScale::Bitrate: break;
    }
    return NumberText(std::clamp(stepped, Rule.Least, Rule.Most));
}

void ApplyQuality(QStringList& Words, const QString& Encoder, int Steps)
{
    const TQualityRule* rule = RuleOf(Encoder);
    if (!rule || Steps == 0)
        return;
    const qsizetype at = ValueOf(Words, {rule->Option});
    // MPEG-4 and MPEG-2 profiles give -q:v, older ones -qscale:v.
    const QString current = at >= 0 ? Words[at] : QLatin1String(rule->Default);
    const QString next = Stepped(*rule, current, Steps);
    SetOption(Words, rule->Option, next);
    if (rule->Scale == TScale::Bitrate && QLatin1String(rule->Option) == QStringLiteral("-b:a"))
        DropOption(Words, {"-q:a", "-aq"});
}

// x264's and x265's presets from fastest to slowest.
const QStringList& Presets()
{
    static const QStringList presets{QStringLiteral("ultrafast"), QStringLiteral("superfast"), QStringLiteral("veryfast"),
        QStringLiteral("faster"), QStringLiteral("fast"), QStringLiteral("medium"), QStringLiteral("slow"), QStringLiteral("slower"),
        QStringLiteral("veryslow")};
    return presets;
}

void ApplySpeed(QStringList& Words, const QString& Encoder, int Speed)
{
    if (Speed == 0)
        return;
    if (Encoder == QStringLiteral("libx264") || Encoder == QStringLiteral("libx265")) {
        const qsizetype at = ValueOf(Words, {"-preset"});
        const qsizetype index = Presets().indexOf(at >= 0 ? Words[at] : QStringLiteral("medium"));
        if (index < 0)
            return;
        SetOption(Words, "-preset", Presets()[std::clamp<qsizetype>(index + Speed, 0, Presets().size() - 1)]);
    } else if (Encoder == QStringLiteral("libvpx-vp9")) {
        // Higher -cpu-used is faster; "good" takes 0 to 5.
        const qsizetype at = ValueOf(Words, {"-cpu-used"});
        const int value = at >= 0 ? Words[at].toInt() : 1;
        SetOption(Words, "-cpu-used", QString::number(std::clamp(value - Speed, 0, 5)));
    } else if (Encoder == QStringLiteral("libsvtav1")) {
        // Its fourteen presets move little one at a time: a step is two.
        const qsizetype at = ValueOf(Words, {"-preset"});
        const int value = at >= 0 ? Words[at].toInt() : 10;
        SetOption(Words, "-preset", QString::number(std::clamp(value - 2 * Speed, 0, 13)));
    }
}

bool HasSpeed(const QString& Encoder)
{
    return Encoder == QStringLiteral("libx264") || Encoder == QStringLiteral("libx265") || Encoder == QStringLiteral("libvpx-vp9")
        || Encoder == QStringLiteral("libsvtav1");
}

// A filter chain of one scale filter (or none) can be replaced or extended;
// a chain of its own (a GIF's palette) keeps its size and rate.
bool PlainPicture(const QStringList& Words)
{
    const qsizetype at = ValueOf(Words, {"-vf", "-filter:v"});
    if (at < 0)
        return ValueOf(Words, {"-filter_complex", "-lavfi"}) < 0;
    const QString& chain = Words[at];
    return chain.startsWith(QStringLiteral("scale=")) && !chain.contains(QLatin1Char(',')) && !chain.contains(QLatin1Char(';'));
}

bool IsAudioMap(const QString& Spec)
{
    return Spec.startsWith(QStringLiteral("0:a"));
}

// A word as the catalogue's parameters write it, quoted when a shell would
// split or change it.
QString QuoteWord(const QString& Word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.,:=+/@%^?\\-\\[\\]()*]+$"));
    if (!Word.isEmpty() && plain.match(Word).hasMatch())
        return Word;
    if (!Word.contains(QLatin1Char('\'')))
        return QLatin1Char('\'') + Word + QLatin1Char('\'');
    QString quoted = Word;
    static const QRegularExpression special(QStringLiteral("([\\\\\"$`])"));
    quoted.replace(special, QStringLiteral("\\\\1"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString JoinWords(const QStringList& Words)
{
    QStringList quoted;
    quoted.reserve(Words.size());
    for (const QString& word : Words)
        quoted << QuoteWord(word);
    return quoted.join(QLatin1Char(' '));
}

} // namespace

QString FitFilter(int Lines)
{
    // The long side inside the 16:9 width of that many lines, the short side
    // inside the lines: a portrait picture fits the same box turned.
    // Rounded up, so that a 16:9 picture is bound by its lines, not by a
    // width a little short of them.
    const int wide = int(std::ceil(Lines * 16.0 / 9.0));
    return QStringLiteral("scale=w='if(gte(iw,ih),min(iw,%1),min(iw,%2))':h='if(gte(iw,ih),min(ih,%2),min(ih,%1))'"
                          ":force_original_aspect_ratio=decrease:force_divisible_by=2")
        .arg(wide)
        .arg(Lines);
}

TProfileScope ScopeOf(const QString& BaseParams)
{
    const QStringList words = SplitWords(BaseParams);
    const QString video = EncoderOf(words, true);
    const QString audio = EncoderOf(words, false);
    const bool hasVideo = !video.isEmpty() && video != QStringLiteral("copy") && !words.contains(QStringLiteral("-vn"));
    const bool hasAudio = !audio.isEmpty() && audio != QStringLiteral("copy") && !words.contains(QStringLiteral("-an"));
    TProfileScope scope;
    scope.Quality = (hasVideo && RuleOf(video)) || (hasAudio && RuleOf(audio));
    scope.Size = hasVideo && PlainPicture(words);
    scope.AudioRate = hasAudio && !Lossless(audio);
    scope.NoAudio = hasVideo && hasAudio;
    scope.Speed = hasVideo && HasSpeed(video);
    return scope;
}

QString ApplySettings(const QString& BaseParams, const TProfileSettings& Settings)
{
    const QString extra = Settings.Extra.trimmed();
    TProfileSettings chosen = Settings;
    chosen.Extra.clear();
    if (chosen == TProfileSettings{})
        return extra.isEmpty() ? BaseParams : BaseParams + QLatin1Char(' ') + extra;

    QStringList words = SplitWords(BaseParams);
    const TProfileScope scope = ScopeOf(BaseParams);
    const QString video = EncoderOf(words, true);
    const QString audio = EncoderOf(words, false);
    const bool dropAudio = Settings.AudioKbps == TProfileSettings::NoAudio && scope.NoAudio;
    const bool audioRate = Settings.AudioKbps > 0 && scope.AudioRate;

    if (scope.Quality && Settings.Quality != 0) {
        const int steps = std::clamp(Settings.Quality, -2, 2);
        ApplyQuality(words, video, steps);
        if (!dropAudio && !audioRate)
            ApplyQuality(words, audio, steps);
    }
    if (scope.Size && (Settings.Lines > 0 || Settings.FrameRate > 0)) {
        const qsizetype at = ValueOf(words, {"-vf", "-filter:v"});
        QStringList chain;
        if (Settings.Lines > 0)
            chain << FitFilter(Settings.Lines);
        else if (at >= 0)
            chain << words[at];
        // Never more frames than the source has.
        if (Settings.FrameRate > 0)
            chain << QStringLiteral("fps=fps='min(source_fps,%1)'").arg(Settings.FrameRate);
        if (at >= 0)
            words[at] = chain.join(QLatin1Char(','));
        else
            words << QStringLiteral("-vf") << chain.join(QLatin1Char(','));
    }
    if (dropAudio) {
        for (qsizetype i = 0; i + 1 < words.size();) {
            if (words[i] == QStringLiteral("-map") && IsAudioMap(words[i + 1]))
                words.remove(i, 2);
            else
                ++i;
        }
        DropOption(words, {"-c:a", "-codec:a", "-acodec", "-b:a", "-ab", "-q:a", "-aq", "-ac", "-ar", "-af", "-filter:a"});
        words << QStringLiteral("-an");
    } else if (audioRate) {
        DropOption(words, {"-q:a", "-aq", "-ab"});
        int kbps = Settings.AudioKbps;
        if (const TQualityRule* rule = RuleOf(audio); rule && rule->Scale == TScale::Bitrate)
            kbps = std::clamp(kbps, int(rule->Least / 1e3), int(rule->Most / 1e3));
        if (audio == QStringLiteral("mp2"))
            kbps = Mp2Rate(kbps * 1e3);
        SetOption(words, "-b:a", QStringLiteral("%1k").arg(kbps));
    }
    if (scope.Speed)
        ApplySpeed(words, video, std::clamp(Settings.Speed, -1, 1));

    QString params = JoinWords(words);
    if (!extra.isEmpty())
        params += QLatin1Char(' ') + extra;
    return params;
}

QString RefusedWord(const QStringList& Words)
{
    // Options that take no value; any other option takes the next word.
    static const QStringList flags{QStringLiteral("-an"), QStringLiteral("-vn"), QStringLiteral("-sn"), QStringLiteral("-dn"),
        QStringLiteral("-shortest"), QStringLiteral("-copyts"), QStringLiteral("-start_at_zero"), QStringLiteral("-stats"),
        QStringLiteral("-nostats"), QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-xerror"),
        QStringLiteral("-accurate_seek"), QStringLiteral("-noaccurate_seek"), QStringLiteral("-benchmark"),
        QStringLiteral("-ignore_unknown"), QStringLiteral("-copy_unknown")};
    // Options whose value names a file or place to read or write.
    static const QStringList files{QStringLiteral("-attach"), QStringLiteral("-dump_attachment"), QStringLiteral("-filter_script"),
        QStringLiteral("-filter_complex_script"), QStringLiteral("-vstats_file"), QStringLiteral("-passlogfile"),
        QStringLiteral("-progress"), QStringLiteral("-sdp_file"), QStringLiteral("-report"), QStringLiteral("-vstats")};
    static const QRegularExpression reader(QStringLiteral("(^|[,;\\[\\]\\s])a?movie=|(^|[,;\\]\\s])(subtitles|ass)="));
    static const QRegularExpression number(QStringLiteral("^-[0-9.]"));
    for (qsizetype i = 0; i < Words.size(); ++i) {
        const QString& word = Words[i];
        const QString option = word.section(QLatin1Char(':'), 0, 0);
        if (!word.startsWith(QLatin1Char('-')) || word == QStringLiteral("-"))
            return QStringLiteral("\"%1\" would make the encoder write a second output").arg(word);
        if (word == QStringLiteral("-i"))
            return QStringLiteral("\"-i\" would make the encoder read another input");
        if (word == QStringLiteral("-y") || word == QStringLiteral("-n"))
            return QStringLiteral("\"%1\" would decide about an existing output, which the program does itself").arg(word);
        if (files.contains(option))
            return QStringLiteral("\"%1\" would make the encoder read or write another file").arg(word);
        if (flags.contains(word))
            continue;
        // An option followed by another option takes no value.
        if (i + 1 < Words.size() && (!Words[i + 1].startsWith(QLatin1Char('-')) || number.match(Words[i + 1]).hasMatch())) {
            const QString& value = Words[++i];
            const bool filter = option == QStringLiteral("-vf") || option == QStringLiteral("-af") || option == QStringLiteral("-filter")
                || option == QStringLiteral("-filter_complex") || option == QStringLiteral("-lavfi");
            if (filter && reader.match(value).hasMatch())
                return QStringLiteral("\"%1\" would make the encoder read another input").arg(value);
        }
    }
    return {};
}
