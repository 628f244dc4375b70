#include "a2l/a2l_errors.h"

#include <utility>

namespace A2L {

std::string to_string(int code)
{
    switch (code) {
    case 0: return "None";
    case 1: return "Internal";
    case 1000: return "SyntaxError";
    case 1001: return "Unexpected Symbol";
    case 1002: return "Unicode Encoding";
    case 2000: return "Expected ASAP2_VERSION";
    case 2001: return "Expected PROJECT";
    case 2002: return "Expected A2ML Declaration";
    case 2003: return "Unknown Enum Value";
    case 2004: return "Duplicate Name in AML";
    case 2005: return "Undeclared identifier";
    case 2006: return "Undeclared AML identifier";
    case 2007: return "Invalid string length";
    case 3000: return "Failed to open file";
    case 3001: return "Failed to read from file";
    case 3002: return "Node not bound";
    case 3003: return "Attemped to access null Ptr field";
    case 3004: return "Expected Ptr or List element";
    case 3005: return "Expected tag";
    case 3006: return "Enum class not defined";
    case 3007: return "Invalid enum identifier";
    case 3008: return "Enum class duplicate definition";
    case 3009: return "Object already created";
    case 3010: return "Required object";
    case 3011: return "Illegal identifier";
    case 3012: return "Enum value not set";
    case 4000: return "Warning";
    case 4001: return "Ignored unexpected node";
    case 4002: return "Inexact floating point type conversion";
    case 4003: return "Integer out of range of underlying type";
    case 4004: return "Feature not supported";
    case 4005: return "Duplicate name";
    case 4006: return "System constant not defined";
    case 4007: return "Invalid format string";
    case 4008: return "Ignored IF_DATA";
    case 4009: return "Invalid String Length";
    default: return "Error";
    }
}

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
