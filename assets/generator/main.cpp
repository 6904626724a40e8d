// clipmill_artgen OUTDIR VERSION        writes every picture into OUTDIR, at 1x and 2x, and the
//                                       scalable icon clipmill.svg
// clipmill_artgen --sheet DIR OUT.png   lays the pictures found in DIR out on a review sheet
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <cstdio>

#include "artgen.h"

namespace {

QList<artgen::Picture> AllPictures(const QString& version)
{
    QList<artgen::Picture> all = artgen::ToolButtonPictures();
    all += artgen::WindowPictures();
    all += artgen::SmallPictures();
    all.append({QStringLiteral("list_background.bmp"), artgen::ListBackground()});
    all.append({QStringLiteral("splash.jpg"), artgen::Splash(version)});
    return all;
}

bool Write(const QString& path, const QImage& image)
{
    QImageWriter writer(path);
    if (path.endsWith(QLatin1String(".jpg"))) {
        writer.setFormat("jpeg");
        writer.setQuality(94);
    } else if (path.endsWith(QLatin1String(".bmp"))) {
        writer.setFormat("bmp");
    } else {
        writer.setFormat("png");
    }
    if (writer.write(image))
        return true;
    std::fprintf(stderr, "clipmill_artgen: cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Painting text needs a GUI application, never a display; the platform's
    // chatter about its runtime folder is of no use in a build log.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "clipmill_artgen: %s\n", qPrintable(msg));
    });
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();

    if (args.size() == 4 && args[1] == QLatin1String("--sheet")) {
        QList<artgen::Picture> pictures = AllPictures(QString());
        for (artgen::Picture& pic : pictures) {
            // Review what the build wrote, decoded as the program decodes it.
            QImageReader reader(QDir(args[2]).filePath(pic.name));
            pic.image = reader.read();
            if (pic.image.isNull()) {
                std::fprintf(
                    stderr, "clipmill_artgen: cannot read %s: %s\n", qPrintable(reader.fileName()), qPrintable(reader.errorString()));
                return 1;
            }
        }
        return Write(args[3], artgen::ContactSheet(pictures)) ? 0 : 1;
    }
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: clipmill_artgen OUTDIR VERSION | --sheet DIR OUT.png\n");
        return 2;
    }
    if (!QDir().mkpath(args[1])) {
        std::fprintf(stderr, "clipmill_artgen: cannot create %s\n", qPrintable(args[1]));
        return 1;
    }
    bool ok = true;
    for (const artgen::Picture& pic : AllPictures(args[2]))
        ok = Write(QDir(args[1]).filePath(pic.name), pic.image) && ok;
    // The icon's shapes once more, as the scalable icon of the desktop's theme.
    QFile svg(QDir(args[1]).filePath(QStringLiteral("clipmill.svg")));
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate) || svg.write(artgen::ProgramIconSvg(256)) < 0 || !svg.flush()) {
        std::fprintf(stderr, "clipmill_artgen: cannot write %s: %s\n", qPrintable(svg.fileName()), qPrintable(svg.errorString()));
        ok = false;
    }
    // The same drawings at twice the density, for screens that scale by more
    // than 1: name.png beside name@2x.png.
    artgen::SetScale(2);
    for (const artgen::Picture& pic : AllPictures(args[2])) {
        QString name = pic.name;
        name.insert(name.lastIndexOf(QLatin1Char('.')), QLatin1String("@2x"));
        ok = Write(QDir(args[1]).filePath(name), pic.image) && ok;
    }
    return ok ? 0 : 1;
}
