#include "orvo/orvo_libusbport.h"

#include "orvo/orvo_logging.h"
#include "orvo/orvo_stringarg.h"

#include <usb.h>

#include <algorithm>
#include <mutex>

namespace orvo {

namespace {

class SystemDriver : public LibUsbPort::Driver
{
public:
    SystemDriver()
    {
        static std::once_flag once;
        std::call_once(once, [] { usb_init(); });
    }
    usb_dev_handle* open(struct usb_device* device) override
    {
        if (!device)
            return nullptr;
        usb_dev_handle* handle = usb_open(device);
        if (!handle)
            return nullptr;
        // libusb 0.1 on Linux hands out a handle even when the device node cannot be opened;
        // only a device that answers for its descriptor counts as opened.
        char descriptor[USB_DT_DEVICE_SIZE];
        if (usb_get_descriptor(handle, USB_DT_DEVICE, 0, descriptor, sizeof descriptor) < 0)
        {
            usb_close(handle);
            return nullptr;
        }
        return handle;
    }
    int close(usb_dev_handle* handle) override
    {
        return usb_close(handle);
    }
    int setConfiguration(usb_dev_handle* handle, int configuration) override
    {
        return usb_set_configuration(handle, configuration);
    }
    int claimInterface(usb_dev_handle* handle, int interface) override
    {
        return usb_claim_interface(handle, interface);
    }
    int clearHalt(usb_dev_handle* handle, unsigned endpoint) override
    {
        return usb_clear_halt(handle, endpoint);
    }
    int bulkWrite(usb_dev_handle* handle, int endpoint, const char* bytes, int size, int timeoutMs) override
    {
        return usb_bulk_write(handle, endpoint, bytes, size, timeoutMs);
    }
    int bulkRead(usb_dev_handle* handle, int endpoint, char* bytes, int size, int timeoutMs) override
    {
        return usb_bulk_read(handle, endpoint, bytes, size, timeoutMs);
    }
    std::string errorText() override
    {
        const char* text = usb_strerror();
        return text ? text : "";
    }
};

} // namespace

std::shared_ptr<LibUsbPort::Driver> LibUsbPort::systemDriver()
{
    static const std::shared_ptr<Driver> driver = std::make_shared<SystemDriver>();
    return driver;
}

LibUsbPort::LibUsbPort() : LibUsbPort(systemDriver()) {}

LibUsbPort::LibUsbPort(std::shared_ptr<Driver> driver) : m_driver(std::move(driver)) {}

LibUsbPort::~LibUsbPort()
{
    close();
}

bool LibUsbPort::isOpen() const
{
    return m_handle != nullptr;
}

CommsErrors LibUsbPort::open(const LibUsbDeviceInfo& device)
{
    CriticalSection::Scope lock(m_portLock);
    closeHandle();
    m_handle = m_driver->open(device.device);
    if (!m_handle)
        return ErrorPortInUse;
    m_driver->setConfiguration(m_handle, 0);
    m_driver->setConfiguration(m_handle, 1);
    if (m_driver->claimInterface(m_handle, 0) < 0)
    {
        closeHandle();
        return ErrorFailed;
    }
    purge();
    return ErrorNone;
}

void LibUsbPort::close()
{
    CriticalSection::Scope lock(m_portLock);
    closeHandle();
}

void LibUsbPort::closeHandle()
{
    if (!m_handle)
        return;
    // Clearing the halt leaves the read endpoint usable for the next owner. A device that is
    // gone refuses it; its handle is still released, as libusb on Linux closes it safely.
    m_driver->clearHalt(m_handle, kReadEndpoint);
    m_driver->close(m_handle);
    m_handle = nullptr;
}

bool LibUsbPort::isDeviceAlive()
{
    CriticalSection::Scope lock(m_portLock);
    return m_handle && m_driver->clearHalt(m_handle, kReadEndpoint) >= 0;
}

unsigned LibUsbPort::readTimeout()
{
    CriticalSection::Scope lock(m_portLock);
    return m_readTimeoutMs;
}

void LibUsbPort::setReadTimeout(unsigned ms)
{
    CriticalSection::Scope lock(m_portLock);
    m_readTimeoutMs = ms;
}

CommsErrors LibUsbPort::status(unsigned& bytesWaiting)
{
    bytesWaiting = 0;
    return isOpen() ? ErrorNone : ErrorInvalidPort;
}

void LibUsbPort::purge() {}

CommsErrors LibUsbPort::write(const void* data, unsigned length, unsigned* written)
{
    if (written)
        *written = 0;
    if (!isOpen())
        return ErrorInvalidPort;
    const int n = m_driver->bulkWrite(m_handle, static_cast<int>(kWriteEndpoint), static_cast<const char*>(data),
                                      static_cast<int>(length), kWriteTimeoutMs);
    if (n > 0)
    {
        traceData(false, data, length, ErrorNone);
        if (written)
            *written = static_cast<unsigned>(n);
        return ErrorNone;
    }
    traceData(false, data, length, ErrorFailed);
    m_driver->clearHalt(m_handle, kWriteEndpoint);
    if (n < 0)
    {
        logging::logError(String("usb_bulk_write failed: %0: %1").arg(n).arg(String(m_driver->errorText())));
        return ErrorFailed;
    }
    return ErrorNone;
}

CommsErrors LibUsbPort::read(void* buffer, unsigned length, unsigned* got, PortCanRunChecker& checker)
{
    if (got)
        *got = 0;
    if (!isOpen())
        return ErrorInvalidPort;
    auto* out = static_cast<char*>(buffer);
    unsigned arrived = 0;
    while (arrived < length && checker.canRun())
    {
        const int n = m_driver->bulkRead(m_handle, static_cast<int>(kReadEndpoint), out + arrived,
                                         static_cast<int>(length - arrived), static_cast<int>(m_readTimeoutMs));
        if (n < 0)
        {
            m_driver->clearHalt(m_handle, kReadEndpoint);
            CommsErrors result = ErrorTimeout;
            if (arrived > 0)
                result |= ErrorIncomplete;
            purge();
            traceData(true, out, 0, result);
            return result;
        }
        // A device must not claim more than was asked for.
        arrived += std::min(static_cast<unsigned>(n), length - arrived);
    }
    if (arrived == length)
    {
        traceData(true, out, length, ErrorNone);
        if (got)
            *got = length;
        return ErrorNone;
    }
    CommsErrors result = ErrorTimeout;
    if (arrived > 0)
        result |= ErrorIncomplete;
    traceData(true, out, 0, result);
    if (got)
        *got = arrived;
    return result;
}

} // namespace orvo
