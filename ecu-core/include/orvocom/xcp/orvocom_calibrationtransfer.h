#pragma once
// A whole calibration on its way to or from an XCP ECU: the regions in order, their bytes back to
// back, and how much is done. Shared between the engine and one calibration request.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "orvo/orvocom_ecudataref.h"
#include "orvocom/orvocom_ecuerror.h"

namespace orvocom {

class CalibrationTransfer
{
public:
    struct Region
    {
        std::uint32_t address = 0;
        std::uint32_t length = 0;
        std::uint16_t extension = 0;
        /// Where the region's bytes start in the data.
        std::uint64_t offset = 0;
    };
    /// Runs on the owner thread with the request's result and the transfer.
    using Completion = std::function<void(EcuError, CalibrationTransfer&)>;

    /// Each region placed after the previous one.
    void addRegion(std::uint32_t address, std::uint32_t length, std::uint16_t extension);

    const std::vector<Region>& regions() const { return m_regions; }
    std::vector<std::uint8_t>& data() { return m_data; }
    std::uint64_t totalLength() const { return m_data.size(); }
    std::uint64_t bytesDone() const { return m_done; }
    void addDone(std::uint64_t bytes) { m_done += bytes; }
    /// Done over total; 1 for an empty transfer.
    double ratio() const { return m_data.empty() ? 1.0 : double(m_done) / double(m_data.size()); }

    /// The transfer and its callback as a completion notification carries them.
    static std::function<void(EcuError)> BoundCompletion(std::shared_ptr<CalibrationTransfer> transfer,
                                                         Completion completion);

private:
    std::vector<Region> m_regions;
    std::vector<std::uint8_t> m_data;
    std::uint64_t m_done = 0;
};

} // namespace orvocom
