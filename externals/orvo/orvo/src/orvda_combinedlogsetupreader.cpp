#include "orvo/orvda_combinedlogsetupreader.h"

#include <cstring>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_tstream.h"

namespace orvda {

namespace {
constexpr char kMagic[24] = "ECU LOG AND SETUP 00v01";
}

CombinedLogSetupReader::CombinedLogSetupReader(orvo::TStream& stream)
{
    m_size = stream.size();
    char magic[sizeof kMagic] = {};
    if (m_size < kHeaderSize || !stream.seek(0, 0))
        throw orvo::Exception(orvo::translate(orvo::String("Invalid file (not a combined log + setup).")));
    stream.read(magic, sizeof magic);
    if (std::memcmp(magic, kMagic, sizeof kMagic) != 0)
        throw orvo::Exception(orvo::translate(orvo::String("Invalid file (not a combined log + setup).")));
    m_setupOffset = stream.readUInt64();
    const std::uint32_t count = stream.readUInt32();
    m_logOffset = stream.readUInt64();
    if (m_setupOffset != kHeaderSize || count != 1 || m_logOffset <= m_setupOffset || m_logOffset > m_size)
        throw orvo::Exception(orvo::translate(orvo::String("File does not appear to contain a valid setup area.")));
}

} // namespace orvda
