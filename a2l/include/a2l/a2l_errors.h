#pragma once

#include <stdexcept>
#include <string>

#include "a2l/a2l_symbol.h"

namespace A2L {

/// Problem codes: 0 none, 1 to 3999 errors, 4000 and above warnings.
namespace Code {
constexpr int None = 0;
constexpr int Internal = 1;
constexpr int SyntaxError = 1000;
constexpr int UnexpectedSymbol = 1001;
constexpr int UnicodeEncoding = 1002;
constexpr int ExpectedAsap2Version = 2000;
constexpr int ExpectedProject = 2001;
constexpr int ExpectedA2mlDeclaration = 2002;
constexpr int UnknownEnumValue = 2003;
constexpr int DuplicateNameInAml = 2004;
constexpr int UndeclaredIdentifier = 2005;
constexpr int UndeclaredAmlIdentifier = 2006;
constexpr int InvalidStringLength = 2007;
constexpr int FailedToOpenFile = 3000;
constexpr int FailedToReadFile = 3001;
constexpr int NodeNotBound = 3002;
constexpr int NullPtrField = 3003;
constexpr int ExpectedPtrOrList = 3004;
constexpr int ExpectedTag = 3005;
constexpr int EnumClassNotDefined = 3006;
constexpr int InvalidEnumIdentifier = 3007;
constexpr int EnumClassDuplicate = 3008;
constexpr int ObjectAlreadyCreated = 3009;
constexpr int RequiredObject = 3010;
constexpr int IllegalIdentifier = 3011;
constexpr int EnumValueNotSet = 3012;
constexpr int Warning = 4000;
constexpr int IgnoredUnexpectedNode = 4001;
constexpr int InexactFloatConversion = 4002;
constexpr int IntegerOutOfRange = 4003;
constexpr int FeatureNotSupported = 4004;
constexpr int DuplicateName = 4005;
constexpr int SystemConstantNotDefined = 4006;
constexpr int InvalidFormatString = 4007;
constexpr int IgnoredIfData = 4008;
constexpr int StringTooLong = 4009;
} // namespace Code

inline bool isError(int code) { return code > 0 && code < 4000; }

/// The name of a problem code; "Error" for a code not in the table.
std::string to_string(int code);

struct Location {
    std::string file;
    int line = 0;
    int column = 0;
};

/// "file (line,column): text", or the text alone when line or column is 0.
std::string locationText(const Location& location, const std::string& text);

struct Message {
    Message() = default;
    Message(std::string text, int code, Location location);

    int code = 0;
    Location location;
    std::string text;
};

class Reporter {
public:
    virtual ~Reporter();
    virtual void report(const Message& message) = 0;
};

/// Throws ReporterError for every error code; ignores 0 and warnings.
class ThrowingReporter final : public Reporter {
public:
    void report(const Message& message) override;
};

/// Keeps the last message; code 0 means nothing was reported.
class LastErrorReporter final : public Reporter {
public:
    void report(const Message& message) override;
    const Message& message() const { return m_message; }

private:
    Message m_message;
};

class Error : public std::runtime_error {
public:
    Error(const std::string& what, int code);
    int code() const { return m_code; }

private:
    int m_code;
};

class InternalError : public Error {
public:
    explicit InternalError(const std::string& text);
};

class EncodingError : public Error {
public:
    explicit EncodingError(const std::string& text);
};

class EnumClassNotDefinedError : public Error {
public:
    explicit EnumClassNotDefinedError(const std::string& text);
};

class EnumInvalidIdentifierError : public Error {
public:
    explicit EnumInvalidIdentifierError(const std::string& text);
};

class ObjectAlreadyCreatedError : public Error {
public:
    explicit ObjectAlreadyCreatedError(const std::string& text);
};

class EnumValueNotSet : public Error {
public:
    explicit EnumValueNotSet(const std::string& text);
};

class NullOptionalError : public Error {
public:
    NullOptionalError();
};

class ErrorWithLocation : public Error {
public:
    ErrorWithLocation(const Location& location, const std::string& text, int code);

    const std::string& text() const { return m_text; }
    const Location& location() const { return m_location; }
    const std::string& file() const { return m_location.file; }
    int line() const { return m_location.line; }
    int column() const { return m_location.column; }

private:
    std::string m_text;
    Location m_location;
};

class SyntaxError : public ErrorWithLocation {
public:
    SyntaxError(const Location& location, const std::string& text, int code = Code::SyntaxError);
};

class UnexpectedSymbolError : public SyntaxError {
public:
    UnexpectedSymbolError(const Location& location, Symbol expected, Symbol found,
                          const std::string& tokenText);

    Symbol expected() const { return m_expected; }
    Symbol found() const { return m_found; }
    const std::string& extra() const { return m_extra; }

private:
    Symbol m_expected;
    Symbol m_found;
    std::string m_extra;
};

class IllegalIdentifierError : public ErrorWithLocation {
public:
    IllegalIdentifierError(const Location& location, const std::string& text);
    explicit IllegalIdentifierError(const std::string& text);
};

class IncludeError : public ErrorWithLocation {
public:
    IncludeError(const Location& location, int code, const std::string& path);
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

class ReporterError : public Error {
public:
    explicit ReporterError(const Message& message);
    const Message& message() const { return m_message; }

private:
    Message m_message;
};

/// A number of the description does not fit the type it is converted to.
class bad_numeric_cast : public std::domain_error {
public:
    bad_numeric_cast();
};

/// The text of an include report: "including file: \"path\"".
std::string includeErrorText(const std::string& path);

/// The unexpected-symbol report text shared by the lexer and the exception.
std::string unexpectedSymbolText(Symbol found, const std::string& tokenText, Symbol expected);

/// The value when it fits the target type, else bad_numeric_cast.
template <class To, class From>
To numeric_cast(From value)
{
    const To result = static_cast<To>(value);
    if (static_cast<From>(result) != value || ((result < To{}) != (value < From{})))
        throw bad_numeric_cast();
    return result;
}

} // namespace A2L
