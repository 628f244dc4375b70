#pragma once
// A definition with one calibration region and a calibration bound to it, for tests that read
// and write objects' bytes.

#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_region.h"

#include <memory>
#include <vector>

namespace orvocom::test {

struct Calibrated
{
    explicit Calibrated(std::uint32_t start = 0x1000, std::uint32_t length = 0x400, std::int32_t endian = 2)
    {
        kiv->setEndianMode(endian);
        region = kiv->createRegion();
        region->setName(L"cal");
        region->setStart(EcuDataRef{start, 1, 0});
        region->setChecksumLocation(EcuDataRef{start + length - 2, 2, 0});
        region->deriveLength();
        calibration = Calibration::create(kiv.get());
        bind();
    }
    ~Calibrated() { kiv->setCalibration(nullptr); }

    /// Rebinding compiles every object's layout again.
    void bind() { kiv->setCalibration(calibration.get()); }
    template <class T>
    T* add(std::unique_ptr<T> item)
    {
        T* raw = item.get();
        kiv->addItem(std::move(item));
        bind();
        return raw;
    }
    void poke(std::uint32_t address, std::vector<std::uint8_t> bytes)
    {
        calibration->writeBytes(EcuDataRef{address, std::uint32_t(bytes.size()), 0}, bytes.data(), 0, false);
    }
    std::vector<std::uint8_t> peek(std::uint32_t address, std::uint32_t count)
    {
        std::vector<std::uint8_t> bytes;
        calibration->readByteVector(EcuDataRef{address, count, 0}, bytes);
        return bytes;
    }

    orvo::RefCountedGuardedPtr<Kiv> kiv{new Kiv};
    Region* region = nullptr;
    orvo::RefCountedGuardedPtr<Calibration> calibration;
};

} // namespace orvocom::test
