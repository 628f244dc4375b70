#include "orvocom/comms/orvocom_comms_port.h"

#include <gtest/gtest.h>

#include "orvocom/comms/orvocom_comms_portadapter.h"
#include "orvocom/orvocom_ecuerror.h"

namespace {

using orvocom::comms::PortDirection;

TEST(PortResult, ByteErrorWordsTranslate)
{
    struct Case
    {
        const char* name;
        orvo::CommsErrors errors;
        PortDirection direction;
        bool cancelBit;
        std::uint32_t result;
    };
    const Case cases[] = {
        {"none", orvo::ErrorNone, PortDirection::Read, false, 0},
        {"time-out on read", orvo::ErrorTimeout, PortDirection::Read, false, 0x4002000},
        {"invalid port on read", orvo::ErrorInvalidPort, PortDirection::Read, false, 2},
        {"invalid and in use", orvo::ErrorInvalidPort | orvo::ErrorPortInUse, PortDirection::Read, false, 6},
        {"unsupported settings with failure", orvo::ErrorUnsupportedSettings | orvo::ErrorFailed,
         PortDirection::Write, false, 3},
        {"in use with invalid settings", orvo::ErrorPortInUse | orvo::ErrorInvalidSettings, PortDirection::Open,
         false, 7},
        {"line errors on write", orvo::ErrorRxParity | orvo::ErrorFrame | orvo::ErrorBreak | orvo::ErrorIo,
         PortDirection::Write, false, 0x2000F00},
        {"overruns and short read", orvo::ErrorOverrun | orvo::ErrorTxFull | orvo::ErrorIncomplete,
         PortDirection::Read, false, 0x4005000},
        {"mode and failure on open", orvo::ErrorMode | orvo::ErrorFailed, PortDirection::Open, false, 0x10008000},
        {"cancel ignored", orvo::ErrorCancelled, PortDirection::Read, false, 0x4000000},
        {"cancel on HID", orvo::ErrorCancelled, PortDirection::Read, true, 0x5000000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result,
                  orvocom::comms::translateCommsErrors(c.errors, c.direction, c.cancelBit));
    }
}

TEST(PortResult, CanStatusWordsTranslate)
{
    struct Case
    {
        const char* name;
        std::uint32_t status;
        PortDirection direction;
        std::uint32_t result;
    };
    const Case cases[] = {
        {"success", 0, PortDirection::Write, 0},
        {"empty queue on read", 0x20, PortDirection::Read, 0x4000800},
        {"0x100 drops the direction", 0x100, PortDirection::Read, 14},
        {"0x100 on write", 0x100, PortDirection::Write, 14},
        {"0x100 with 0x400 on open", 0x100 | 0x400, PortDirection::Open, 0x1000080E},
        {"not open", 0x1400, PortDirection::Open, 0x10000804},
        {"no driver on write", 0x200, PortDirection::Write, 2},
        {"overrun on read", 0x2, PortDirection::Read, 0x4001000},
        {"caution alone succeeds", 0x2000000, PortDirection::Open, 0},
        {"initialise failed", 0x4000000, PortDirection::Open, 2},
        {"other error", 0x10000, PortDirection::Read, 0x14000000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, orvocom::comms::translateCanStatus(c.status, c.direction));
    }
}

TEST(EcuError, PortCodesHaveTheirTexts)
{
    EXPECT_EQ(orvo::String("Invalid port"), orvocom::EcuErrorText(orvocom::EcuErrorInvalidPort));
    EXPECT_EQ(orvo::String("Serial number has been programmed too many times.  The processor must be replaced."),
              orvocom::EcuErrorText(orvocom::EcuErrorSerialNumberExhausted));
    EXPECT_EQ(orvo::String(), orvocom::EcuErrorText(orvocom::EcuErrorNone));
}

} // namespace
