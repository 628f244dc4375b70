#include "orvocom/xcp/orvocom_calibrationtransfer.h"

namespace orvocom {

void CalibrationTransfer::addRegion(std::uint32_t address, std::uint32_t length, std::uint16_t extension)
{
    m_regions.push_back(Region{address, length, extension, m_data.size()});
    m_data.resize(m_data.size() + length, 0);
}

std::function<void(EcuError)> CalibrationTransfer::BoundCompletion(std::shared_ptr<CalibrationTransfer> transfer,
                                                                   Completion completion)
{
    return [transfer = std::move(transfer), completion = std::move(completion)](EcuError code) {
        if (completion && transfer)
            completion(code, *transfer);
    };
}

} // namespace orvocom
