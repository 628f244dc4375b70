#pragma once
// Errors of the library's text readers (namespace orvo::parsers): located error records, the
// reporter interface, the exception family and the UTF-8 encoder the scanners share.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "orvo/orvo_exception.h"

namespace orvo::parsers {

enum ErrorCode : std::int32_t
{
    NoError = 0,
    SyntaxErrorCode = 1000,
    UnexpectedSymbolCode = 1001,
    EncodingErrorCode = 1002,
    CannotOpenSource = 3000,
    CannotReadSource = 3001,
    NoObjectAtRoot = 3010,
    IllegalIdentifierCode = 3011,
};

struct SourceLocation
{
    std::string name; ///< UTF-8, usually a file path
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    std::uint32_t position = 0;

    bool operator==(const SourceLocation&) const = default;
};

struct ErrorRecord
{
    std::int32_t code = NoError;
    SourceLocation location;
    std::string message; ///< UTF-8

    explicit operator bool() const
    {
        return code != NoError;
    }
};

/// "name (line,column): message", or the message alone when line or column is 0.
std::string LocatedMessage(const SourceLocation& location, const std::string& message);

class Reporter
{
public:
    virtual ~Reporter() = default;
    virtual void report(const ErrorRecord& record) = 0;
};

/// Carries the record; the exception text is the located message.
class ErrorException : public Exception
{
public:
    explicit ErrorException(const ErrorRecord& record);
    const ErrorRecord& record() const
    {
        return m_record;
    }

protected:
    ErrorException(const ErrorRecord& record, const std::string& message);
    struct Unlocated
    {
    };
    /// The message as given, without the record's location in front.
    ErrorException(Unlocated, const ErrorRecord& record, const std::string& message);

private:
    ErrorRecord m_record;
};

class SyntaxError : public ErrorException
{
public:
    /// The record's message gets the "SyntaxError: " prefix.
    explicit SyntaxError(const ErrorRecord& record);

protected:
    SyntaxError(const ErrorRecord& record, const std::string& message);
    /// "SyntaxError: " and the record's message, without the location in front.
    SyntaxError(Unlocated, const ErrorRecord& record);
};

class IllegalIdentifierError : public SyntaxError
{
public:
    IllegalIdentifierError(const SourceLocation& location, const std::string& identifier);
};

namespace detail {
std::string UnexpectedMessage(const std::string& found, const std::string& text);
}

/// The located "Unexpected symbol: <name> "<text>"." over a symbol enumeration with a SymbolName().
template <class Symbol>
class UnexpectedSymbolError : public SyntaxError
{
public:
    UnexpectedSymbolError(Symbol symbol, const std::string& text, const SourceLocation& location)
        : SyntaxError(makeRecord(location, detail::UnexpectedMessage(SymbolName(symbol), text)),
                      detail::UnexpectedMessage(SymbolName(symbol), text))
        , m_symbol(symbol)
        , m_text(text)
    {
    }
    Symbol symbol() const
    {
        return m_symbol;
    }
    const std::string& text() const
    {
        return m_text;
    }

protected:
    static ErrorRecord makeRecord(const SourceLocation& location, const std::string& message)
    {
        return ErrorRecord{UnexpectedSymbolCode, location, message};
    }

private:
    Symbol m_symbol;
    std::string m_text;
};

template <class Symbol>
class ExpectedSymbolError : public SyntaxError
{
public:
    ExpectedSymbolError(Symbol expected, Symbol found, const std::string& text, const SourceLocation& location)
        : SyntaxError(ErrorRecord{UnexpectedSymbolCode, location, compose(expected, found, text)},
                      compose(expected, found, text))
        , m_expected(expected)
        , m_found(found)
        , m_text(text)
    {
    }
    Symbol expected() const
    {
        return m_expected;
    }
    Symbol found() const
    {
        return m_found;
    }
    const std::string& text() const
    {
        return m_text;
    }

private:
    static std::string compose(Symbol expected, Symbol found, const std::string& text)
    {
        return detail::UnexpectedMessage(SymbolName(found), text) + " Expected " + SymbolName(expected);
    }
    Symbol m_expected;
    Symbol m_found;
    std::string m_text;
};

class IncludeError : public ErrorException
{
public:
    /// code is the loader's (3000 or 3001); location is the include's.
    IncludeError(std::int32_t code, const std::string& path, const SourceLocation& location);
    const std::string& path() const
    {
        return m_path;
    }

private:
    std::string m_path;
};

/// "EncodingError: " and the message.
class EncodingException : public Exception
{
public:
    explicit EncodingException(const std::string& message);
};

/// The names of the error codes: "None", "Internal", "SyntaxError", "Unexpected Symbol", the
/// description-file codes from 2000, the loading codes from 3000 and the warnings from 4000;
/// "Error" for any other code.
std::string ErrorCodeName(std::int32_t code);

/// A record turned into an exception: the message is the code's name, ": " and the record's message.
class ReporterError : public ErrorException
{
public:
    explicit ReporterError(const ErrorRecord& record);
};

/// Throws ReporterError for errors (codes 1 to 3999); warnings (4000 on) and code 0 pass.
class ThrowingReporter : public Reporter
{
public:
    void report(const ErrorRecord& record) override;
};

/// Appends the code point as UTF-8; surrogates and values above 0x10FFFF raise EncodingException.
void EncodeUtf8(std::uint32_t codePoint, std::string& out);

/// Raises the exception that matches a record's code: 1000 SyntaxError, 3011 IllegalIdentifierError
/// (the message is the identifier), 3000/3001 IncludeError (the message is the path), else ErrorException.
[[noreturn]] void ThrowRecord(const ErrorRecord& record);

} // namespace orvo::parsers
