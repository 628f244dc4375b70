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

SyntaxError::SyntaxError(const ErrorRecord& record)
    : SyntaxError(record, "SyntaxError: " + record.message)
{
}

SyntaxError::SyntaxError(const ErrorRecord& record, const std::string& message)
    : ErrorException(record, message)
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

void ThrowingReporter::report(const ErrorRecord& record)
{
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
