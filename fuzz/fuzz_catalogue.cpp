// Loads arbitrary bytes as the format catalogue, as at start-up, and asks
// every profile for what a run takes from it. A catalogue may be rejected
// with the reader's error; one that loads answers for each of its profiles
// and for no other index.
#include "core/commandManager.h"
#include "core/conversion.h"
#include "core/exceptions.h"
#include "core/programfolder.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
QTemporaryDir* GFolder = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GFolder = new QTemporaryDir;
    SetProgramFolderForTesting(GFolder->path() + QLatin1Char('/'));
    return GFolder->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        QFile file(ProgramFolder() + QStringLiteral("command"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
            std::abort();
    }
    try {
        const TCommandManager catalogue;
        const int count = static_cast<int>(catalogue.Formats().size());
        for (int i = 0; i < count; ++i) {
            const QString params = catalogue.GetParams(i);
            const QString ext = catalogue.GetExt(i);
            // What a run makes of them.
            const QString source = QStringLiteral("/in/clip.avi");
            const QString output = QStringLiteral("/out/") + OutputNameOf(source, ext);
            if (EncoderArguments(QStringLiteral("/bin/ffmpeg"), source, params, output).size() < 4)
                std::abort();
        }
        try {
            catalogue.GetExt(count);
            std::abort();
        } catch (const EListError&) {
        }
    } catch (const EJclSimpleXMLError&) {
    }
    return 0;
}
