#include "orvo/orvo_parsers_errors.h"

namespace orvo::parsers {

std::string LocatedMessage(const SourceLocation& location, const std::string& message)
{
    if (location.line == 0 || location.column == 0)
        return message;
    return location.name + " (" + std::to_string(location.line) + "," + std::to_string(location.column) +
           "): " + message;
}

ErrorException::ErrorException(const ErrorRecord& record)
    : ErrorException(record, record.message)
{
}

ErrorException::ErrorException(const ErrorRecord& record, const std::string& message)
    : Exception(FromUtf8(LocatedMessage(record.location, message)))
    , m_record(record)
{
}

ErrorException::ErrorException(Unlocated, const ErrorRecord& record, const std::string& message)
    : Exception(FromUtf8(message))
    , m_record(record)
{
}

SyntaxError::SyntaxError(const ErrorRecord& record)
    : SyntaxError(record, "SyntaxError: " + record.message)
{
}

SyntaxError::SyntaxError(const ErrorRecord& record, const std::string& message)
    : ErrorException(record, message)
{
}

SyntaxError::SyntaxError(Unlocated, const ErrorRecord& record)
    : ErrorException(Unlocated{}, record, "SyntaxError: " + record.message)
{
}

namespace {
ErrorRecord identifierRecord(const SourceLocation& location, const std::string& identifier)
{
    return ErrorRecord{IllegalIdentifierCode, location, "Illegal Identifier: \"" + identifier + "\""};
}
} // namespace

IllegalIdentifierError::IllegalIdentifierError(const SourceLocation& location, const std::string& identifier)
    : SyntaxError(identifierRecord(location, identifier), identifierRecord(location, identifier).message)
{
}

namespace detail {
std::string UnexpectedMessage(const std::string& found, const std::string& text)
{
    return "Unexpected symbol: " + found + " \"" + text + "\".";
}
} // namespace detail

namespace {
ErrorRecord includeRecord(std::int32_t code, const std::string& path, const SourceLocation& location)
{
    return ErrorRecord{code, location, "including file: \"" + path + "\""};
}
} // namespace

IncludeError::IncludeError(std::int32_t code, const std::string& path, const SourceLocation& location)
    : ErrorException(includeRecord(code, path, location))
    , m_path(path)
{
}

EncodingException::EncodingException(const std::string& message)
    : Exception(String("EncodingError: ") + FromUtf8(message))
{
}

std::string ErrorCodeName(std::int32_t code)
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
    case 3013: return "Execution error";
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

ReporterError::ReporterError(const ErrorRecord& record)
    : ErrorException(Unlocated{}, record, ErrorCodeName(record.code) + ": " + record.message)
{
}

void ThrowingReporter::report(const ErrorRecord& record)
{
    if (record.code >= 1 && record.code <= 3999)
        throw ReporterError(record);
}

void EncodeUtf8(std::uint32_t cp, std::string& out)
{
    if (cp < 0x80)
    {
        out.push_back(static_cast<char>(cp));
    }
    else if (cp < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else if (cp < 0x10000)
    {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            throw EncodingException("Can't UTF8 encode a UTF16 surrogate character");
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else if (cp <= 0x10FFFF)
    {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else
    {
        throw EncodingException("Can't UTF8 encode codepoints larger than 0x10FFFF");
    }
}

void ThrowRecord(const ErrorRecord& record)
{
    switch (record.code)
    {
    case SyntaxErrorCode:
        throw SyntaxError(record);
    case IllegalIdentifierCode:
        throw IllegalIdentifierError(record.location, record.message);
    case CannotOpenSource:
    case CannotReadSource:
        throw IncludeError(record.code, record.message, record.location);
    default:
        throw ErrorException(record);
    }
}

} // namespace orvo::parsers
