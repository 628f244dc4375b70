#pragma once
// The logger's combined log-and-setup file assembled from two files of the ECU: a 44-byte header
// ("ECU LOG AND SETUP 00v01", setup offset 44, count 1, log offset), the logger setup (or, when
// that is empty, the enhanced logger setup), then the log.

#include <cstdint>

#include "orvo/orvo_guardedobject.h"
#include "orvocom/comms/orvocom_orvethernetportfileistream.h"

namespace orvocom {

class OrvEthernetPortLogAndSetupIStream : public comms::PortCustomFileIStream
{
public:
    static constexpr std::uint32_t kHeaderSize = 44;

    explicit OrvEthernetPortLogAndSetupIStream(OrvEthernetFileLink& port);

    /// 12 when neither setup has data.
    std::uint32_t open(std::uint64_t* size, orvo::PortCanRunChecker& checker) override;
    /// Not supported: 16.
    std::uint32_t seek(std::uint64_t offset, orvo::PortCanRunChecker& checker) override;
    std::uint32_t read(void* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker& checker) override;
    std::uint32_t cancel(orvo::PortCanRunChecker& checker) override;
    std::uint32_t complete(orvo::PortCanRunChecker& checker) override;
    /// Erases the log; the setups stay.
    std::uint32_t erase(std::uint32_t* code, orvo::PortCanRunChecker& checker) override;
    bool isLogFile() override;

private:
    static constexpr std::uint64_t kUnknown = ~std::uint64_t(0);

    orvo::RefCountedGuardedPtr<orvo::RefCountedGuardedObject> m_keep;
    std::uint64_t m_position = 0;
    std::uint64_t m_total = kUnknown;
    OrvEthernetPortFileIStream* m_setup = nullptr;
    std::uint8_t m_header[kHeaderSize] = {};
    OrvEthernetPortFileIStream m_loggerSetup;
    OrvEthernetPortFileIStream m_log;
    OrvEthernetPortFileIStream m_enhancedSetup;
};

} // namespace orvocom
