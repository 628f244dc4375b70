#include "orvocom/comms/orvocom_comms_port.h"

#include "orvocom/comms/orvocom_comms_portcustomfileistream.h"
#include "orvocom/comms/orvocom_comms_portcustomfileostream.h"

#include "orvocom/orvocom_ecuerror.h"

namespace orvocom::comms {

namespace {
std::uint32_t directionFlag(PortDirection direction)
{
    switch (direction)
    {
    case PortDirection::Read: return PortReading;
    case PortDirection::Write: return PortWriting;
    default: return 0;
    }
}

// Keeps the bits outside the mask's small code and sets the code.
std::uint32_t withCode(std::uint32_t word, std::uint32_t keep, std::uint32_t code)
{
    return (word & keep) | code;
}
} // namespace

std::uint32_t translateCommsErrors(orvo::CommsErrors errors, PortDirection direction, bool extraCancelBit)
{
    const std::uint32_t e = errors.value();
    if (e == 0)
        return 0;
    std::uint32_t word = directionFlag(direction);
    struct Map
    {
        std::uint32_t from;
        std::uint32_t to;
    };
    static constexpr Map kFlags[] = {
        {orvo::ErrorRxOver, PortOverflow},      {orvo::ErrorOverrun, PortOverflow},
        {orvo::ErrorTxFull, PortOverflow},      {orvo::ErrorRxParity, PortParity},
        {orvo::ErrorFrame, PortFraming},        {orvo::ErrorBreak, PortBreak},
        {orvo::ErrorIo, PortDeviceIo},          {orvo::ErrorMode, PortUnsupportedMode},
        {orvo::ErrorTimeout, PortTimeout},      {orvo::ErrorIncomplete, PortShortRead},
        {orvo::ErrorFailed, PortFailure},
    };
    for (const Map& m : kFlags)
        if (e & m.from)
            word |= m.to;
    if (extraCancelBit && (e & orvo::ErrorCancelled))
        word |= PortStopped;
    if (e & orvo::ErrorUnsupportedSettings)
        word = EcuErrorPortSettings;
    if (e & orvo::ErrorInvalidSettings)
        word = withCode(word, 0xFC, EcuErrorPortSettings);
    if (e & orvo::ErrorInvalidTimeouts)
        word = withCode(word, 0xFC, EcuErrorPortSettings);
    if (e & orvo::ErrorInvalidPort)
        word = withCode(word, 0xFD, EcuErrorInvalidPort);
    if (e & orvo::ErrorPortInUse)
        word = withCode(word, 0xFB, EcuErrorPortInUse);
    return word;
}

std::uint32_t translateCanStatus(std::uint32_t status, PortDirection direction)
{
    if (status == 0)
        return 0;
    std::uint32_t word = directionFlag(direction);
    if (status & (0x1 | 0x4 | 0x8 | 0x10 | 0x20 | 0x80))
        word |= PortDeviceIo;
    if (status & 0x2)
        word |= PortOverflow;
    if (status & 0x100)
        word = EcuErrorException;
    if (status & 0x200)
        word = withCode(word, 0xFD, EcuErrorInvalidPort);
    if (status & 0x400)
        word = withCode(word, 0xFB, EcuErrorPortInUse);
    if (status & 0x800)
        word = withCode(word, 0xFB, EcuErrorPortInUse);
    if (status & 0x1400)
        word |= PortDeviceIo;
    if (status & 0x1800)
        word |= PortDeviceIo;
    if (status & (0x1C00 | 0x2000 | 0x4000 | 0x8000 | 0x10000 | 0x20000))
        word |= PortFailure;
    if (status & 0x4000000)
        word = withCode(word, 0xFD, EcuErrorInvalidPort);
    return word;
}

Port::~Port() = default;

void Port::setExpectedReplyLength(unsigned) {}

bool Port::canReadFile(int)
{
    return false;
}

orvo::RCPtr<PortCustomFileIStream> Port::openFileReader(int)
{
    return nullptr;
}

bool Port::canWriteFile(int)
{
    return false;
}

orvo::RCPtr<PortCustomFileOStream> Port::openFileWriter(int)
{
    return nullptr;
}

std::uint32_t Port::executeSpecial(Operation&, orvo::PortCanRunChecker&)
{
    return 1;
}

bool Port::getAddress(std::string*, std::uint16_t*)
{
    return false;
}

std::uint32_t Port::setAddress(const std::string&, std::uint16_t)
{
    return 1;
}

} // namespace orvocom::comms
