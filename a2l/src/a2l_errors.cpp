#include "a2l/a2l_errors.h"

#include "orvo/orvo_parsers_errors.h"

#include <utility>

namespace A2L {

// One code table serves every reader of the class library's parser family.
std::string to_string(int code) { return orvo::parsers::ErrorCodeName(code); }

std::string locationText(const Location& location, const std::string& text)
{
    if (location.line == 0 || location.column == 0)
        return text;
    return location.file + " (" + std::to_string(location.line) + "," +
           std::to_string(location.column) + "): " + text;
}

Message::Message(std::string text_, int code_, Location location_)
    : code(code_), location(std::move(location_)), text(std::move(text_))
{
}

Reporter::~Reporter() = default;

void ThrowingReporter::report(const Message& message)
{
    if (message.code != 0 && message.code < 4000)
        throw ReporterError(message);
}

void LastErrorReporter::report(const Message& message) { m_message = message; }

Error::Error(const std::string& what, int code) : std::runtime_error(what), m_code(code) {}

InternalError::InternalError(const std::string& text)
    : Error("A2L::InternalError: " + text, Code::Internal)
{
}

EncodingError::EncodingError(const std::string& text)
    : Error("EncodingError: " + text, Code::UnicodeEncoding)
{
}

EnumClassNotDefinedError::EnumClassNotDefinedError(const std::string& text)
    : Error("A2L::EnumClassNotDefinedError: " + text, Code::EnumClassNotDefined)
{
}

EnumInvalidIdentifierError::EnumInvalidIdentifierError(const std::string& text)
    : Error("A2L::EnumInvalidIdentifierError: " + text, Code::InvalidEnumIdentifier)
{
}

ObjectAlreadyCreatedError::ObjectAlreadyCreatedError(const std::string& text)
    : Error("A2L::ObjectAlreadyCreatedError: " + text, Code::ObjectAlreadyCreated)
{
}

EnumValueNotSet::EnumValueNotSet(const std::string& text)
    : Error("A2L::EnumValueNotSet: " + text, Code::EnumValueNotSet)
{
}

NullOptionalError::NullOptionalError() : Error("A2L::NullOptionalError", Code::NullPtrField) {}

ErrorWithLocation::ErrorWithLocation(const Location& location, const std::string& text, int code)
    : Error(locationText(location, text), code), m_text(text), m_location(location)
{
}

SyntaxError::SyntaxError(const Location& location, const std::string& text, int code)
    : ErrorWithLocation(location, "SyntaxError: " + text, code)
{
}

std::string unexpectedSymbolText(Symbol found, const std::string& tokenText, Symbol expected)
{
    return "Unexpected symbol: " + to_string(found) + " \"" + tokenText + "\". Expected " +
           to_string(expected);
}

UnexpectedSymbolError::UnexpectedSymbolError(const Location& location, Symbol expected,
                                             Symbol found, const std::string& tokenText)
    : SyntaxError(location, unexpectedSymbolText(found, tokenText, expected), Code::UnexpectedSymbol),
      m_expected(expected), m_found(found)
{
}

IllegalIdentifierError::IllegalIdentifierError(const Location& location, const std::string& text)
    : ErrorWithLocation(location, "A2L::IllegalIdentifier: \"" + text + "\"", Code::IllegalIdentifier)
{
}

IllegalIdentifierError::IllegalIdentifierError(const std::string& text)
    : IllegalIdentifierError(Location{}, text)
{
}

std::string includeErrorText(const std::string& path)
{
    return "including file: \"" + path + "\"";
}

IncludeError::IncludeError(const Location& location, int code, const std::string& path)
    : ErrorWithLocation(location, includeErrorText(path), code), m_path(path)
{
}

ReporterError::ReporterError(const Message& message)
    : Error(locationText(message.location, to_string(message.code) + ": " + message.text),
            message.code),
      m_message(message)
{
}

bad_numeric_cast::bad_numeric_cast() : std::domain_error("bad_numeric_cast") {}

} // namespace A2L
