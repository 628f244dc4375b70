#include "orvocom/orvocom_eculogfile.h"

#include <cstring>

#include "orvocom/orvocom_processlogexception.h"

namespace orvocom {

namespace {

struct Header
{
    std::uint32_t kind;
    const char* text; // followed by 0x1A in the file
};

constexpr Header kHeaders[] = {
    {EcuLogFile::LoggingV001, "ECU LOGGING FILE V0.01\x1A"},
    {EcuLogFile::LoggingV002, "ECU LOGGING FILE V0.02\x1A"},
    {EcuLogFile::LoggingV003, "ECU LOGGING FILE V0.03\x1A"},
    {EcuLogFile::LoggingV004, "ECU LOGGING FILE V0.04\x1A"},
    {EcuLogFile::LoggingV005, "ECU LOGGING FILE V0.05\x1A"},
    {EcuLogFile::LoggingV006, "ECU LOGGING FILE V0.06\x1A"},
    {EcuLogFile::LinearV001, "ECU LINEAR LOG FILE V0.01\x1A"},
    {EcuLogFile::LogAndSetup, "ECU LOG AND SETUP 00v01\x1A"},
};

constexpr std::size_t kLongestHeader = 26;

} // namespace

std::string EcuLogFile::headerText(std::uint32_t kind)
{
    for (const Header& h : kHeaders)
        if (h.kind == kind)
            return h.text;
    return std::string();
}

EcuLogFile::EcuLogFile(const orvo::String& path)
{
    stream.open(path, orvo::TFileStream::ModeRead | orvo::TFileStream::ModeShare | orvo::TFileStream::ModeReadAlt);
    size = std::int64_t(stream.size());
    if (size <= 256) {
        stream.close();
        throw BadLogFile(orvo::translate(orvo::String("Log file too small")));
    }
    char start[kLongestHeader];
    stream.read(start, kLongestHeader);
    for (const Header& h : kHeaders) {
        const std::size_t length = std::strlen(h.text);
        if (std::strncmp(start, h.text, length) == 0) {
            kind = h.kind;
            stream.seek(std::int64_t(length), 0);
            return;
        }
    }
    stream.close();
    throw BadLogFile(orvo::translate(orvo::String("Unrecognised file type")));
}

} // namespace orvocom
