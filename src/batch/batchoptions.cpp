/*
 * Turns the batch program's arguments into a TBatchOptions and raises EBatchUsage at the first one
 * it cannot follow. ParseBatchArguments walks the arguments once and passes job counts and item
 * ranges to small parsers, which all rest on Number and its -1 for bad text. Ranges are parsed
 * without knowing how many items there are, so CheckItemRanges has to be called once the count is
 * known; InRanges then answers for a single item.
 */
#include "batch/batchoptions.h"

#include <charconv>
#include <limits>
#include <string>

const char* const BatchUsage = R"(Usage: clipmill-batch [-j N] [--items RANGE] [--check] [--profiles FILE] [--] LIST.zfl...
       clipmill-batch [--profiles FILE] --list-profiles
Converts the items of list files, saved by Zavo Clipmill, without a window.
The items of all lists are taken in order and numbered from 1.

  -j, --jobs N     run up to N encoders at once (default 1; 0: one per core)
      --items RANGE
                   convert only these items, as numbered in the item lines:
                   single numbers and ranges joined by commas, "3-7,12,20-"
      --check      only check the items (sources that are media, formats the
                   encoder can make of them, output folders) and exit
      --profiles FILE
                   read your own formats from FILE instead of
                   ~/.config/clipmill/profiles.xml (lists made on another machine)
      --list-profiles
                   print every format's number, extension and name and exit
  -h, --help       print this help and exit
      --version    print the version and exit

Before the run every item is checked: one that would fail (a missing source, a
file that is not media, an encoder this ffmpeg lacks, a source the format
cannot take, an output folder that cannot be written) fails at once with its
reason, and an output shorter than its source is not called converted.
A list names each item's format by its number: the shipped formats from 0 in
the catalogue's order, your own from 1000 up, each keeping its number.
One line is printed for each item as it ends, then a summary; on a terminal a
live line shows the items being converted. The formats and the encoder
(bin/ffmpeg) are those beside the program. Items without an output folder of
their own go to convert/ beside the program when you may write there, else to
the Clipmill folder in your videos folder.

Exit status: 0 every item converted, 1 an item failed, 2 bad input (nothing
converted), 130 interrupted (unfinished outputs removed). With --check: 0 when
every item can be converted, 1 when some would fail.
)";

namespace {
// A whole decimal number without sign or blanks, or -1.
int Number(std::string_view text)
{
    // The first character is tested because from_chars would accept a leading minus. Trailing text
    // ("12x") and a value too large for int also give -1, while leading zeros are accepted.
    int value = -1;
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : -1;
}

QString Quoted(std::string_view text)
{
    return QStringLiteral("'%1'").arg(QString::fromLocal8Bit(text.data(), qsizetype(text.size())));
}

int ParseJobs(const QString& text)
{
    // The bytes need a name of their own: the view passed to Number points into them and must not
    // outlive them.
    const QByteArray bytes = text.toLocal8Bit();
    const int jobs = Number(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (jobs < 0)
        throw EBatchUsage(QStringLiteral("-j needs a number of encoders (0 or more), not '%1'").arg(text));
    return jobs;
}

void AddRanges(TBatchOptions& options, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    const std::vector<TItemRange> ranges = ParseItemRanges(std::string_view(bytes.constData(), size_t(bytes.size())));
    // An unset Items means that the option was not given. Repeated options add up, so "--items 3
    // --items 7-9" selects 3, 7, 8 and 9.
    if (!options.Items)
        options.Items.emplace();
    options.Items->insert(options.Items->end(), ranges.begin(), ranges.end());
}
} // namespace

std::vector<TItemRange> ParseItemRanges(std::string_view Text)
{
    std::vector<TItemRange> ranges;
    // Text is shortened after each comma, so the full text is kept here for the error message.
    const std::string_view whole = Text;
    for (;;) {
        const std::size_t comma = Text.find(',');
        const std::string_view part = Text.substr(0, comma);
        const std::size_t dash = part.find('-');
        // For "3-7,12,20-" the parts give 3 to 7, 12 to 12, and 20 with Last left at 0, since
        // nothing follows its dash. An empty part, as in "3,,5" or after a final comma, makes
        // Number return -1 and is refused.
        TItemRange range;
        range.First = Number(part.substr(0, dash));
        bool good = range.First >= 1;
        if (dash == std::string_view::npos) {
            range.Last = range.First;
        } else if (dash + 1 < part.size()) {
            range.Last = Number(part.substr(dash + 1));
            // This one comparison refuses "7-3", an unreadable end (-1) and also "3-0", so a typed
            // 0 can't pass for the open end.
            good = good && range.Last >= range.First;
        }
        if (!good)
            throw EBatchUsage(
                QStringLiteral("bad item range %1 in %2: use numbers from 1, as in \"3-7,12,20-\"").arg(Quoted(part), Quoted(whole)));
        ranges.push_back(range);
        if (comma == std::string_view::npos)
            return ranges;
        Text.remove_prefix(comma + 1);
    }
}

bool InRanges(const std::vector<TItemRange>& Ranges, int Number)
{
    // Ranges may overlap or come in any order, as the first match decides. An empty vector matches
    // nothing, so a caller must tell it apart from an unset option.
    for (const TItemRange& range : Ranges)
        if (Number >= range.First && (range.Last == 0 || Number <= range.Last))
            return true;
    return false;
}

void CheckItemRanges(const std::vector<TItemRange>& Ranges, int Count)
{
    for (const TItemRange& range : Ranges) {
        // Names the first number of the range that is too high: with 10 items, "12-15" reports 12
        // and "8-15" reports 15. An open range has Last 0, so only its start can be beyond the
        // end.
        const int beyond = range.First > Count ? range.First : range.Last > Count ? range.Last : 0;
        if (beyond > 0)
            throw EBatchUsage(QStringLiteral("there is no item %1: the lists hold %2 item%3")
                                  .arg(beyond)
                                  .arg(Count)
                                  .arg(Count == 1 ? QString() : QStringLiteral("s")));
    }
}

TBatchOptions ParseBatchArguments(const QStringList& Arguments)
{
    TBatchOptions options;
    // Takes the argument after the option and moves the caller's index onto it, so that the loop
    // does not read it again. The value is taken whatever it looks like: "--profiles --check"
    // names a file called "--check".
    const auto value = [&](qsizetype& i, const QString& option) {
        if (i + 1 >= Arguments.size())
            throw EBatchUsage(QStringLiteral("%1 needs a value").arg(option));
        return Arguments[++i];
    };
    bool optionsEnded = false;
    for (qsizetype i = 0; i < Arguments.size(); ++i) {
        const QString& argument = Arguments[i];
        // A lone "-" counts as a list name, and after "--" so does everything else, which lets a
        // list's name begin with a dash.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            options.Lists << argument;
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            options.Help = true;
        } else if (argument == QLatin1String("--version")) {
            options.Version = true;
        } else if (argument == QLatin1String("--check")) {
            options.Check = true;
        } else if (argument == QLatin1String("--list-profiles")) {
            options.ListProfiles = true;
        } else if (argument == QLatin1String("--profiles")) {
            options.Profiles = value(i, argument);
        } else if (argument.startsWith(QLatin1String("--profiles="))) {
            // 11 is the length of "--profiles=". When the option is repeated, the last file wins,
            // as does the last job count.
            options.Profiles = argument.mid(11);
        } else if (argument == QLatin1String("-j") || argument == QLatin1String("--jobs")) {
            options.Jobs = ParseJobs(value(i, argument));
        } else if (argument.startsWith(QLatin1String("--jobs="))) {
            options.Jobs = ParseJobs(argument.mid(7));
        } else if (argument.startsWith(QLatin1String("-j")) && !argument.startsWith(QLatin1String("--"))) {
            // Handles the joined form: "-j4" passes "4" on. The bare "-j" has been matched above,
            // so some text always follows here.
            options.Jobs = ParseJobs(argument.mid(2));
        } else if (argument == QLatin1String("--items")) {
            AddRanges(options, value(i, argument));
        } else if (argument.startsWith(QLatin1String("--items="))) {
            AddRanges(options, argument.mid(8));
        } else {
            throw EBatchUsage(QStringLiteral("unknown option '%1'").arg(argument));
        }
    }
    // Tested after the loop so that both "--profiles=" and a separate empty argument are caught.
    // It applies even when help was asked for.
    if (options.Profiles && options.Profiles->isEmpty())
        throw EBatchUsage(QStringLiteral("--profiles needs a file"));
    if (options.Lists.isEmpty() && !options.Help && !options.Version && !options.ListProfiles)
        throw EBatchUsage(QStringLiteral("no list file given"));
    return options;
}
