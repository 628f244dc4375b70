#include "orvocom/comms/orvocom_comms_calxferstream.h"

#include <algorithm>

#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_smallbuffer.h"

namespace orvocom::comms {

namespace {
bool isTransferredType(std::int32_t type)
{
    return (type >= 0 && type <= 4) || type == 6 || type == 7;
}
} // namespace

CalXferStream::CalXferStream(ICalibration* calibration) : m_calibration(calibration), m_spans(spansOf(calibration))
{
    skipFinished();
}

std::vector<CalXferStream::Span> CalXferStream::spansOf(ICalibration* calibration)
{
    std::vector<Span> spans;
    Kiv* kiv = calibration ? calibration->getKiv() : nullptr;
    if (!kiv)
        return spans;
    for (std::int32_t i = 0; i < kiv->regions().count(); ++i)
    {
        const Region* region = kiv->getRegion(i);
        if (!region || !region->isStored() || !isTransferredType(region->memoryType()))
            continue;
        std::uint32_t length = region->length();
        // The ECU computes the checksum at the region's end itself, except for kind 2.
        if (region->kind() != 2)
            length -= std::min(length, region->checksumLocation().size);
        spans.push_back({region->start().address, length});
    }
    return spans;
}

std::uint64_t CalXferStream::size()
{
    std::uint32_t total = 0;
    for (const Span& s : m_spans)
        total += s.length;
    return total;
}

void CalXferStream::skipFinished()
{
    while (m_index < m_spans.size() && m_offset >= m_spans[m_index].length)
    {
        ++m_index;
        m_offset = 0;
    }
}

bool CalXferStream::hasMore()
{
    skipFinished();
    return m_index < m_spans.size();
}

bool CalXferStream::nextRange(std::uint32_t limit, std::uint32_t& address, std::uint32_t& length)
{
    skipFinished();
    if (m_index >= m_spans.size() || limit == 0)
        return false;
    const Span& s = m_spans[m_index];
    address = s.address + m_offset;
    length = std::min(limit, s.length - m_offset);
    m_offset += length;
    skipFinished();
    return true;
}

bool CalXferStream::peek(std::uint32_t& address, std::uint32_t& remaining)
{
    skipFinished();
    if (m_index >= m_spans.size())
        return false;
    address = m_spans[m_index].address + m_offset;
    remaining = m_spans[m_index].length - m_offset;
    return true;
}

std::uint32_t CalXferStream::readPadded(SmallBuffer& buffer, std::uint32_t length, std::uint8_t fill)
{
    buffer.resize(length);
    std::fill(buffer.begin(), buffer.end(), fill);
    ICalibration* cal = m_calibration.get();
    std::uint32_t done = 0;
    std::uint32_t address = 0, piece = 0;
    while (done < length && cal && nextRange(length - done, address, piece))
    {
        cal->readBytes(EcuDataRef{address, piece, 0}, buffer.data() + done, nullptr);
        done += piece;
    }
    return done;
}

void CalXferStream::read(SmallBuffer& buffer, std::uint32_t length)
{
    const std::uint32_t n = readPadded(buffer, length, 0);
    buffer.truncate(n);
}

void CalXferStream::write(const std::uint8_t* data, std::uint32_t length)
{
    ICalibration* cal = m_calibration.get();
    std::uint32_t done = 0;
    std::uint32_t address = 0, piece = 0;
    while (done < length && nextRange(length - done, address, piece))
    {
        if (cal)
            cal->writeBytes(EcuDataRef{address, piece, 0}, data + done, KeepState, true);
        done += piece;
    }
}

} // namespace orvocom::comms
