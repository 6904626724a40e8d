#pragma once

// The system's exception classes with their messages, and the integer reading that raises one.

#include <QString>

#include <exception>
#include <string>
#include <string_view>

// The system's exception classes; each carries exactly its message text.
class Exception : public std::exception
{
public:
    explicit Exception(QString message);
    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FWhat.c_str(); }

private:
    QString FMessage;
    std::string FWhat;
};

// "System Error.  Code: %d." + line break + the system's text for the code.
class EOSError : public Exception
{
public:
    explicit EOSError(int code);
    int ErrorCode() const { return FCode; }

private:
    int FCode;
};

// "List index out of bounds (%d)"
class EListError : public Exception
{
public:
    using Exception::Exception;
    static EListError OutOfBounds(qint64 index);
};

// "'%s' is not a valid integer value"
class EConvertError : public Exception
{
public:
    using Exception::Exception;
    static EConvertError NotAnInteger(const QString& text);
};

// "Cannot open file \"%s\". %s"
class EFOpenError : public Exception
{
public:
    EFOpenError(const QString& fileName, const QString& systemMessage);
};

// "Cannot create file \"%s\". %s"
class EFCreateError : public Exception
{
public:
    EFCreateError(const QString& fileName, const QString& systemMessage);
};

// The system's text for an operating-system error code (errno).
QString SysErrorMessage(int code);

// Decimal integer conversion of the system: optional blanks before, an
// optional sign, digits, nothing after; otherwise EConvertError.
int StrToInt(std::string_view text);
// The same conversion without the error: false where StrToInt would raise it.
bool TryStrToInt(std::string_view text, int& value);
