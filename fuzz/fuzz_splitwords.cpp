// The two readers of the encoder's side of the world: the word splitter that
// takes a profile's parameters apart, and the line splitter over the
// encoder's output.
#include "core/DosCommand.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const QString wide = QString::fromUtf8(text.data(), qsizetype(size));
    qsizetype wordChars = 0;
    for (const QString& word : SplitWords(wide))
        wordChars += word.size();
    // Quoting only removes characters.
    if (wordChars > wide.size())
        std::abort();

    // Fed whole and fed in two pieces, the whole lines are the same.
    auto run = [&](std::size_t cut) {
        std::string lines;
        TLineSplitter splitter;
        auto sink = [&](const std::string& line, TOutputType type) {
            if (line.find('\0') != std::string::npos || line.find('\r') != std::string::npos || line.find('\n') != std::string::npos)
                std::abort();
            if (type == otEntireLine)
                lines += line + '\n';
        };
        splitter.Feed(text.data(), cut, sink);
        splitter.Feed(text.data() + cut, size - cut, sink);
        splitter.Flush(sink);
        return lines;
    };
    if (run(size) != run(size / 2))
        std::abort();
    return 0;
}
