#include "orvo/orvo_ftdiport.h"

#include <cstring>

#include "orvo/orvo_stringarg.h"
#include "orvo/platform/ftdi.h"

namespace orvo {

namespace {

using platform::FtdiOk;
using platform::FtdiStatus;

constexpr std::uint32_t kInTransferSize = 4096;
constexpr std::uint8_t kLatencyMs = 2;

platform::FtdiParity ftdiParity(SerialPortBase::Parity parity)
{
    return parity <= SerialPortBase::ParitySpace ? static_cast<platform::FtdiParity>(parity) : platform::FtdiParitySpace;
}

std::string textOf(const char* field, std::size_t size)
{
    return std::string(field, ::strnlen(field, size));
}

} // namespace

FtdiPort::FtdiPort() : m_library(platform::FtdiLibrary::system()) {}

FtdiPort::FtdiPort(const Settings& settings) : SerialPortBase(settings), m_library(platform::FtdiLibrary::system()) {}

FtdiPort::FtdiPort(const Settings& settings, platform::FtdiLibrary& library) : SerialPortBase(settings), m_library(library)
{
}

FtdiPort::~FtdiPort()
{
    close();
}

bool FtdiPort::isOpen() const
{
    return m_open;
}

void FtdiPort::trace(bool received, const void* data, unsigned length, CommsErrors errors)
{
    if (m_trace)
        traceData(received, data, length, errors);
}

template <class OpenCall>
CommsErrors FtdiPort::openWith(OpenCall call)
{
    CriticalSection::Scope lock(m_portLock);
    closeDevice();
    if (m_settings.baudRate == 0)
        return ErrorInvalidSettings;
    std::unique_ptr<platform::FtdiHandle> handle;
    if (call(handle) != FtdiOk || !handle)
        return ErrorInvalidPort;
    m_handle = std::move(handle);
    m_open = true;
    if (const CommsErrors result = configure(m_settings))
    {
        closeDevice();
        return result;
    }
    m_pulseActive = m_settings.pulseRtsAfterWrite;
    purge();
    platform::FtdiProgramData data;
    if (m_handle->eeRead(data) == FtdiOk)
    {
        m_vendorId = data.vendorId;
        m_productId = data.productId;
    }
    else
    {
        m_vendorId = 0;
        m_productId = 0;
    }
    return ErrorNone;
}

CommsErrors FtdiPort::open(int deviceIndex)
{
    return openWith([&](std::unique_ptr<platform::FtdiHandle>& h) { return m_library.open(deviceIndex, h); });
}

CommsErrors FtdiPort::openBySerial(const std::string& serialNumber)
{
    return openWith([&](std::unique_ptr<platform::FtdiHandle>& h) {
        return m_library.openEx(serialNumber, platform::kFtdiOpenBySerialNumber, h);
    });
}

void FtdiPort::close()
{
    CriticalSection::Scope lock(m_portLock);
    closeDevice();
}

void FtdiPort::closeDevice()
{
    m_handle.reset();
    m_open = false;
}

unsigned FtdiPort::bytesAvailable()
{
    CriticalSection::Scope lock(m_portLock);
    std::uint32_t rx = 0;
    if (!m_open || m_handle->getQueueStatus(rx) != FtdiOk)
        return 0;
    return rx;
}

bool FtdiPort::isDeviceResponding()
{
    CriticalSection::Scope lock(m_portLock);
    std::uint32_t type = 0;
    std::uint32_t id = 0;
    return m_handle && m_handle->getDeviceInfo(type, id) == FtdiOk;
}

void FtdiPort::registerVendorProductIds()
{
    if (m_vendorId != 0 && m_productId != 0)
        m_library.setVidPid(m_vendorId, m_productId);
}

CommsErrors FtdiPort::configure(const Settings& settings)
{
    if (!m_open)
        return ErrorInvalidPort;
    m_handle->setUsbParameters(kInTransferSize, 0);
    const auto wordLength = settings.dataBits == DataBits7 ? platform::FtdiBits7 : platform::FtdiBits8;
    const auto stopBits = settings.stopBits == StopBitsTwo ? platform::FtdiStopBits2 : platform::FtdiStopBits1;
    if (m_handle->setDataCharacteristics(wordLength, stopBits, ftdiParity(settings.parity)) != FtdiOk)
        return ErrorInvalidSettings;
    if (m_handle->setBaudRate(settings.baudRate) != FtdiOk)
        return ErrorInvalidSettings;
    if (settings.flowControl != FlowNone)
        return ErrorInvalidSettings;
    m_handle->setFlowControl(platform::FtdiFlowNone, 0, 0);
    m_handle->setTimeouts(settings.readTimeoutConstantMs, settings.writeTimeoutConstantMs);
    m_handle->setLatencyTimer(kLatencyMs);
    return ErrorNone;
}

CommsErrors FtdiPort::setTimeouts(unsigned readTimeoutMs)
{
    m_settings.readTimeoutConstantMs = readTimeoutMs;
    // Like the library's call on a null handle: refused when there is no device.
    if (!m_handle || m_handle->setTimeouts(readTimeoutMs, m_settings.writeTimeoutConstantMs) != FtdiOk)
        return ErrorInvalidTimeouts;
    return ErrorNone;
}

CommsErrors FtdiPort::status(unsigned& bytesWaiting)
{
    bytesWaiting = 0;
    if (!m_open)
        return ErrorInvalidPort;
    std::uint32_t rx = 0;
    std::uint32_t tx = 0;
    std::uint32_t events = 0;
    if (m_handle->getStatus(rx, tx, events) != FtdiOk)
        return ErrorFailed;
    bytesWaiting = rx;
    return ErrorNone;
}

void FtdiPort::purge()
{
    if (m_open)
        m_handle->purge(platform::FtdiPurgeRx);
}

CommsErrors FtdiPort::read(void* buffer, unsigned length, unsigned* got, PortCanRunChecker&)
{
    if (got)
        *got = 0;
    if (!m_open)
        return ErrorInvalidPort;
    std::uint32_t queued = 0;
    m_handle->getQueueStatus(queued);
    std::uint32_t n = 0;
    const bool failed = m_handle->read(buffer, length, n) != FtdiOk;
    CommsErrors result = status();
    if (failed)
        result |= ErrorFailed;
    if (result)
    {
        purge();
        trace(true, buffer, 0, result);
        return result;
    }
    if (n > 0 && n >= length)
    {
        trace(true, buffer, length, ErrorNone);
        if (got)
            *got = length;
        return ErrorNone;
    }
    result = ErrorTimeout;
    if (n > 0)
        result |= ErrorIncomplete;
    purge();
    trace(true, buffer, 0, result);
    if (got)
        *got = n;
    return result;
}

CommsErrors FtdiPort::write(const void* data, unsigned length, unsigned* written)
{
    if (written)
        *written = 0;
    if (!m_open)
        return ErrorInvalidPort;
    std::uint32_t n = 0;
    CommsErrors result;
    if (m_handle->write(data, length, n) != FtdiOk)
        result = status() | ErrorFailed;
    else if (n < length)
        result = ErrorIncomplete;
    trace(false, data, length, result);
    if (m_pulseActive && m_settings.flowControl == FlowNone)
    {
        setControlLines(SetRts);
        setControlLines(ClearRts);
    }
    if (written)
        *written = n;
    return result;
}

CommsErrors FtdiPort::setControlLines(LineOperation operation)
{
    if (!m_open)
        return ErrorInvalidPort;
    FtdiStatus s = platform::FtdiOtherError;
    switch (operation)
    {
    case ClearBreak: s = m_handle->setBreakOff(); break;
    case ClearDtr: s = m_handle->clrDtr(); break;
    case ClearRts: s = m_handle->clrRts(); break;
    case SetBreak: s = m_handle->setBreakOn(); break;
    case SetDtr: s = m_handle->setDtr(); break;
    case SetRts: s = m_handle->setRts(); break;
    default: return ErrorFailed;
    }
    return s == FtdiOk ? ErrorNone : ErrorFailed;
}

unsigned FtdiPort::modemStatus()
{
    CriticalSection::Scope lock(m_portLock);
    std::uint32_t lines = 0;
    if (!m_handle || m_handle->getModemStatus(lines) != FtdiOk)
        return 0;
    return lines & (ModemCts | ModemDsr | ModemRing | ModemCarrier);
}

std::vector<FtdiDeviceInfo> listFtdiDevices(platform::FtdiLibrary& library)
{
    std::uint32_t count = 0;
    if (library.createDeviceInfoList(count) != FtdiOk)
        throw FtdiEnumException(translate("Failed to enumerate ftdi devices"));
    std::vector<FtdiDeviceInfo> list;
    if (count == 0)
        return list;
    std::vector<platform::FtdiDeviceNode> nodes(count);
    if (library.getDeviceInfoList(nodes.data(), count) != FtdiOk)
        throw FtdiEnumException(translate("Failed to enumerate ftdi devices"));
    nodes.resize(std::min<std::size_t>(count, nodes.size()));
    list.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        FtdiDeviceInfo info;
        info.index = static_cast<int>(i);
        info.description = String(textOf(nodes[i].description, sizeof nodes[i].description).c_str());
        info.serialNumber = textOf(nodes[i].serialNumber, sizeof nodes[i].serialNumber);
        list.push_back(std::move(info));
    }
    return list;
}

std::vector<FtdiDeviceInfo> listFtdiDevices()
{
    return listFtdiDevices(platform::FtdiLibrary::system());
}

bool isFtdiLibraryInstalled()
{
    return platform::FtdiLibrary::systemAvailable();
}

} // namespace orvo
