#include "core/codepage.h"

QString AnsiToWide(std::string_view bytes)
{
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string WideToAnsi(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}
