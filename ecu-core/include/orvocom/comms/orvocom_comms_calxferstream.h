#pragma once
// A calibration's transferable regions as one byte stream, in region order. Each region's
// checksum, kept at its end, is left out unless the ECU computes no checksum for the region.

#include <cstdint>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvocom/comms/orvocom_comms_xferstream.h"

namespace orvocom {
class ICalibration;
}

namespace orvocom::comms {

class CalXferStream : public XferStream
{
public:
    struct Span
    {
        std::uint32_t address;
        std::uint32_t length;
    };

    explicit CalXferStream(ICalibration* calibration);

    /// The regions moved: calibration regions of types 0 to 4, 6 and 7, none of length 0.
    static std::vector<Span> spansOf(ICalibration* calibration);

    std::uint64_t size() override;
    void read(SmallBuffer& buffer, std::uint32_t length) override;
    std::uint32_t readPadded(SmallBuffer& buffer, std::uint32_t length, std::uint8_t fill) override;
    void write(const std::uint8_t* data, std::uint32_t length) override;
    bool hasMore() override;
    void close() override {}
    void seek(std::uint64_t position) override { m_offset = std::uint32_t(position); }
    std::uint64_t position() override { return m_offset; }

    /// The next piece of at most `limit` bytes that stays inside one region; false at the end.
    bool nextRange(std::uint32_t limit, std::uint32_t& address, std::uint32_t& length);
    /// Where the next piece starts and how much of its region is left; false at the end.
    bool peek(std::uint32_t& address, std::uint32_t& remaining);
    ICalibration* calibration() const { return m_calibration.get(); }

private:
    void skipFinished();

    orvo::GuardedPtr<ICalibration> m_calibration;
    std::vector<Span> m_spans;
    std::size_t m_index = 0;
    std::uint32_t m_offset = 0;
};

} // namespace orvocom::comms
