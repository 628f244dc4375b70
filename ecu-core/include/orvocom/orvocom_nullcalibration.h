#pragma once
// The calibration that answers nothing, where a calibration is required but none exists: reads
// give no bytes and state 7, writes are refused, saving gives result code 10.

#include "orvo/orvocom_icalibration.h"

namespace orvocom {

class NullCalibration : public ICalibration
{
public:
    using ICalibration::readRaw;
    using ICalibration::writeBytes;

    Kiv* getKiv() const override { return nullptr; }
    void notifyAllRegionsChanged() override {}
    std::int32_t save(const orvo::String&, Messages&) override { return 10; }
    std::int32_t saveToBuffer(std::vector<std::uint8_t>&, Messages&) override { return 10; }
    EcuRaw readRaw(const EcuDataRef& range, std::uint8_t* state) override;
    EcuRaw readLoadedRaw(const EcuDataRef&) override { return EcuRaw(); }
    bool writeRawMasked(const EcuDataRef&, const EcuRaw&, const EcuRaw&, std::uint8_t, bool) override { return false; }
    void openChangeBatch() override {}
    void closeChangeBatch() override {}
    void fixChecksums() override {}
    /// Zeros, and true.
    bool readBytes(const EcuDataRef& range, std::uint8_t* bytes, std::uint8_t* states) override;
    bool writeBytes(const EcuDataRef&, const std::uint8_t*, std::uint8_t, bool) override { return false; }
    bool writeBytesWithStates(const EcuDataRef&, const std::uint8_t*, const std::uint8_t*, bool) override
    {
        return false;
    }
    orvo::String getName() const override { return orvo::String(); }
    void setName(const orvo::String&) override {}
    bool setNotes(const orvo::String&) override { return false; }
    bool checksumsValid() override { return true; }
    bool computeChecksum(std::int32_t, std::int64_t& value) override
    {
        value = -1;
        return false;
    }
    EcuRaw readLoadedRawFound(const EcuDataRef&, bool& found) override
    {
        found = false;
        return EcuRaw();
    }
    orvo::String getCalDataHash() override { return orvo::String(); }
};

} // namespace orvocom
