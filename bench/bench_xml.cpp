// Reads and writes a list document of 100,000 items and prints the speeds,
// with pugixml parsing the same bytes as the reference when it is available.
#include "core/SimpleXML.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#ifdef CLIPMILL_HAVE_PUGIXML
#include <pugixml.hpp>
#endif

namespace {

constexpr int ItemCount = 100000;
constexpr int Rounds = 7;

// CPU time of this thread, in seconds: on a shared machine it is far
// steadier than the wall clock, and it still counts the kernel's work for us.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Seconds of CPU time of each round; the first is the cold one, which meets
// the heap as a program's first read or write does.
struct TRounds
{
    std::vector<double> Seconds;

    double Cold() const { return Seconds.front(); }
    // The median of the rounds after the first.
    double Median() const
    {
        std::vector<double> warm(Seconds.begin() + 1, Seconds.end());
        std::sort(warm.begin(), warm.end());
        return warm[warm.size() / 2];
    }
    void Time(const std::function<void()>& work)
    {
        const double start = ThreadSeconds();
        work();
        Seconds.push_back(ThreadSeconds() - start);
    }
};

TRounds Measure(const std::function<void()>& work)
{
    TRounds rounds;
    for (int i = 0; i < Rounds; ++i)
        rounds.Time(work);
    return rounds;
}

void Report(const char* what, const TRounds& rounds, size_t bytes)
{
    std::printf("%-28s cold %8.2f ms, median %8.2f ms  %8.1f MB/s\n", what, rounds.Cold() * 1000.0, rounds.Median() * 1000.0,
        static_cast<double>(bytes) / rounds.Median() / 1e6);
}

// A list as the program saves it: paths of various lengths, some with bytes
// of accented letters and characters that need escaping.
void FillList(TJclSimpleXML& doc)
{
    doc.Prolog().SetEncoding("UTF-8");
    doc.Root().SetName("list");
    for (int i = 0; i < ItemCount; ++i) {
        TJclSimpleXMLElem& item = doc.Root().Items().Add("item");
        std::string name = "/home/user/Videos/holiday " + std::to_string(2000 + i % 25) + "/clip " + std::to_string(i);
        if (i % 7 == 0)
            name += " \xC3\x9C"
                    "bung & Test";
        if (i % 11 == 0)
            name += " it's \"quoted\"";
        name += i % 3 == 0 ? ".mkv" : ".mp4";
        item.Items().Add("filename", std::move(name));
        item.Items().Add("format", std::to_string(i % 20));
        item.Items().Add("path", i % 4 == 0 ? std::string("/home/user/Converted/") : std::string());
    }
}

} // namespace

int main()
{
    TJclSimpleXML source;
    FillList(source);
    std::string bytes;
    const TRounds write = Measure([&] { bytes = source.SaveToString(); });
    std::printf("times are CPU time of the measuring thread: the cold first round and the median of the other %d\n", Rounds - 1);
    std::printf("list document: %d items, %.2f MB\n", ItemCount, static_cast<double>(bytes.size()) / 1e6);
    Report("write (SaveToString)", write, bytes.size());

    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("bench.zfl"));
    const TRounds writeFile = Measure([&] { source.SaveToFile(file); });
    Report("write (SaveToFile)", writeFile, bytes.size());

    const auto readString = [&] {
        TJclSimpleXML doc;
        doc.LoadFromString(bytes);
    };
#ifdef CLIPMILL_HAVE_PUGIXML
    // Rounds of the two readers alternate, so that both meet the heap in the
    // same state: what one frees, the other's next round allocates.
    const auto pugiParse = [&] {
        pugi::xml_document doc;
        doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    };
    TRounds read;
    TRounds pugi;
    for (int i = 0; i < Rounds; ++i) {
        read.Time(readString);
        pugi.Time(pugiParse);
    }
#else
    const TRounds read = Measure(readString);
#endif
    Report("read (LoadFromString + free)", read, bytes.size());
    const TRounds readFile = Measure([&] {
        TJclSimpleXML doc;
        doc.LoadFromFile(file);
    });
    Report("read (LoadFromFile + free)", readFile, bytes.size());

#ifdef CLIPMILL_HAVE_PUGIXML
    Report("pugixml parse + free", pugi, bytes.size());
    std::printf("read time ours/pugixml: median %.2f, cold %.2f (target <= 3)\n", read.Median() / pugi.Median(), read.Cold() / pugi.Cold());
#else
    std::printf("pugixml not found: no reference figure\n");
#endif
    std::printf("write speed: median %.0f MB/s, cold %.0f MB/s (target >= 200)\n", static_cast<double>(bytes.size()) / write.Median() / 1e6,
        static_cast<double>(bytes.size()) / write.Cold() / 1e6);
    return 0;
}
