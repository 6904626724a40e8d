/*
 * Installs substitutes for two font families and builds font records that name one of them.
 */
#include "platform/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

void InstallFontSubstitutes()
{
    const QStringList families = QFontDatabase::families();
    auto substitute = [&](const QString& wanted, const QString& have) {
        if (families.contains(have, Qt::CaseInsensitive))
            QFont::insertSubstitution(wanted, have);
        else
            QFont::insertSubstitution(wanted, QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    };
    substitute(QStringLiteral("Trebuchet MS"), QStringLiteral("Lato"));
    substitute(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

TFont TrebuchetFont(int height, TColor color, bool bold)
{
    TFont font;
    font.Name = QStringLiteral("Trebuchet MS");
    font.Height = height;
    font.Color = color;
    font.Bold = bold;
    return font;
}
