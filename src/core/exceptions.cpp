/*
 * Builds the exceptions' message texts and reads decimal integers. TryStrToInt does the parsing,
 * and StrToInt turns its false into an EConvertError that quotes the text.
 */
#include "core/exceptions.h"

#include "core/codepage.h"

#include <cstring>
#include <limits>

// FWhat must be built from FMessage, since message has been moved from by then; this works because
// FMessage is declared first in the class.
Exception::Exception(QString message)
    : FMessage(std::move(message))
    , FWhat(FMessage.toStdString())
{
}

QString SysErrorMessage(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

EOSError::EOSError(int code)
    : Exception(QStringLiteral("System Error.  Code: %1.\n%2").arg(code).arg(SysErrorMessage(code)))
    , FCode(code)
{
}

EListError EListError::OutOfBounds(qint64 index)
{
    return EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

EConvertError EConvertError::NotAnInteger(const QString& text)
{
    return EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

EFOpenError::EFOpenError(const QString& fileName, const QString& systemMessage)
    : Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, systemMessage))
{
}

EFCreateError::EFCreateError(const QString& fileName, const QString& systemMessage)
    : Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, systemMessage))
{
}

// On failure value is left untouched.
bool TryStrToInt(std::string_view text, int& value)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // Empty text, blanks alone or a lone sign end here.
    if (i == text.size())
        return false;
    long long number = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
        // The limit is one above the maximum, 2147483648, so that -2147483648 can still be read;
        // testing after each digit keeps number from overflowing.
        if (number > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        number = -number;
    // Without a minus sign, 2147483648 is turned away here.
    if (number > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(number);
    return true;
}

int StrToInt(std::string_view text)
{
    int value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError::NotAnInteger(AnsiToWide(text));
    return value;
}
