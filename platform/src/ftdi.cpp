#include "orvo/platform/ftdi.h"

#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace orvo::platform {

namespace {

using Clock = std::chrono::steady_clock;

// The vendor's own ids; setVidPid adds more.
constexpr std::uint16_t kFtdiVendor = 0x0403;
constexpr std::uint16_t kFtdiProducts[] = {0x6001, 0x6010, 0x6011, 0x6014, 0x6015};
// libusb's limit for a write whose time-out is 0, so that no call waits for ever.
constexpr int kLongestWriteMs = 5000;

struct ContextDeleter
{
    void operator()(ftdi_context* c) const
    {
        ftdi_free(c);
    }
};
using Context = std::unique_ptr<ftdi_context, ContextDeleter>;

void copyText(char* to, std::size_t size, const char* from)
{
    std::memset(to, 0, size);
    std::memcpy(to, from, ::strnlen(from, size - 1));
}

class LibFtdiHandle : public FtdiHandle
{
public:
    explicit LibFtdiHandle(Context context) : m_ctx(std::move(context))
    {
        m_ctx->usb_write_timeout = kLongestWriteMs;
    }
    ~LibFtdiHandle() override
    {
        ftdi_usb_close(m_ctx.get());
    }

    FtdiStatus setUsbParameters(std::uint32_t inTransferSize, std::uint32_t) override
    {
        return check(ftdi_read_data_set_chunksize(m_ctx.get(), inTransferSize));
    }
    FtdiStatus setDataCharacteristics(FtdiWordLength wordLength, FtdiStopBits stopBits, FtdiParity parity) override
    {
        if ((wordLength != FtdiBits7 && wordLength != FtdiBits8) || (stopBits != FtdiStopBits1 && stopBits != FtdiStopBits2) ||
            parity > FtdiParitySpace)
            return FtdiInvalidParameter;
        m_bits = wordLength == FtdiBits7 ? BITS_7 : BITS_8;
        m_stop = stopBits == FtdiStopBits2 ? STOP_BIT_2 : STOP_BIT_1;
        m_parity = static_cast<ftdi_parity_type>(parity);
        return applyLine();
    }
    FtdiStatus setBaudRate(std::uint32_t baudRate) override
    {
        if (baudRate == 0 || baudRate > 12000000)
            return FtdiInvalidBaudRate;
        return ftdi_set_baudrate(m_ctx.get(), static_cast<int>(baudRate)) < 0 ? FtdiInvalidBaudRate : FtdiOk;
    }
    FtdiStatus setFlowControl(FtdiFlowControl flow, std::uint8_t xon, std::uint8_t xoff) override
    {
        if (flow == FtdiFlowXonXoff)
            return check(ftdi_setflowctrl_xonxoff(m_ctx.get(), xon, xoff));
        return check(ftdi_setflowctrl(m_ctx.get(), flow));
    }
    FtdiStatus setTimeouts(std::uint32_t readMs, std::uint32_t writeMs) override
    {
        m_readTimeoutMs = readMs;
        m_ctx->usb_write_timeout = writeMs == 0 ? kLongestWriteMs : static_cast<int>(std::min<std::uint32_t>(writeMs, 1u << 30));
        return FtdiOk;
    }
    FtdiStatus setLatencyTimer(std::uint8_t ms) override
    {
        return check(ftdi_set_latency_timer(m_ctx.get(), std::max<std::uint8_t>(ms, 1)));
    }

    FtdiStatus getQueueStatus(std::uint32_t& rxBytes) override
    {
        rxBytes = 0;
        const FtdiStatus s = pump();
        rxBytes = static_cast<std::uint32_t>(m_fifo.size());
        return s;
    }
    FtdiStatus getStatus(std::uint32_t& rxBytes, std::uint32_t& txBytes, std::uint32_t& events) override
    {
        txBytes = 0;
        events = 0;
        return getQueueStatus(rxBytes);
    }
    FtdiStatus read(void* buffer, std::uint32_t length, std::uint32_t& got) override
    {
        got = 0;
        auto* out = static_cast<std::uint8_t*>(buffer);
        const auto deadline = Clock::now() + std::chrono::milliseconds(m_readTimeoutMs);
        for (bool asked = false;; asked = true)
        {
            const std::uint32_t n = std::min<std::uint32_t>(length - got, static_cast<std::uint32_t>(m_fifo.size()));
            std::copy_n(m_fifo.begin(), n, out + got);
            m_fifo.erase(m_fifo.begin(), m_fifo.begin() + n);
            got += n;
            // Even a read time-out of 0 asks the adapter once.
            if (got == length || (asked && Clock::now() >= deadline))
                return FtdiOk;
            // Each empty transfer lasts one latency period, which paces this loop.
            if (const FtdiStatus s = pump())
                return s;
        }
    }
    FtdiStatus write(const void* data, std::uint32_t length, std::uint32_t& written) override
    {
        written = 0;
        if (length == 0)
            return FtdiOk;
        const int n = ftdi_write_data(m_ctx.get(), static_cast<const unsigned char*>(data), static_cast<int>(length));
        if (n < 0)
            return FtdiIoError;
        written = static_cast<std::uint32_t>(n);
        return FtdiOk;
    }
    FtdiStatus purge(std::uint32_t mask) override
    {
        FtdiStatus s = FtdiOk;
        if (mask & FtdiPurgeRx)
        {
            m_fifo.clear();
            s = check(ftdi_tciflush(m_ctx.get()));
        }
        if ((mask & FtdiPurgeTx) && s == FtdiOk)
            s = check(ftdi_tcoflush(m_ctx.get()));
        return s;
    }

    FtdiStatus setBreakOn() override
    {
        m_break = BREAK_ON;
        return applyLine();
    }
    FtdiStatus setBreakOff() override
    {
        m_break = BREAK_OFF;
        return applyLine();
    }
    FtdiStatus setDtr() override
    {
        return check(ftdi_setdtr(m_ctx.get(), 1));
    }
    FtdiStatus clrDtr() override
    {
        return check(ftdi_setdtr(m_ctx.get(), 0));
    }
    FtdiStatus setRts() override
    {
        return check(ftdi_setrts(m_ctx.get(), 1));
    }
    FtdiStatus clrRts() override
    {
        return check(ftdi_setrts(m_ctx.get(), 0));
    }
    FtdiStatus getModemStatus(std::uint32_t& lines) override
    {
        lines = 0;
        unsigned short status = 0;
        if (ftdi_poll_modem_status(m_ctx.get(), &status) < 0)
            return FtdiIoError;
        lines = status & 0xF0u;
        return FtdiOk;
    }

    FtdiStatus getDeviceInfo(std::uint32_t& type, std::uint32_t& id) override
    {
        type = 0;
        id = 0;
        // A control transfer, so that an unplugged adapter answers with a failure.
        unsigned short status = 0;
        if (ftdi_poll_modem_status(m_ctx.get(), &status) < 0)
            return FtdiIoError;
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(libusb_get_device(m_ctx->usb_dev), &d) != 0)
            return FtdiIoError;
        type = static_cast<std::uint32_t>(m_ctx->type);
        id = (std::uint32_t(d.idVendor) << 16) | d.idProduct;
        return FtdiOk;
    }
    FtdiStatus eeRead(FtdiProgramData& data) override
    {
        if (ftdi_read_eeprom(m_ctx.get()) < 0 || ftdi_eeprom_decode(m_ctx.get(), 0) < 0)
            return FtdiIoError;
        int vendor = 0;
        int product = 0;
        if (ftdi_get_eeprom_value(m_ctx.get(), VENDOR_ID, &vendor) < 0 ||
            ftdi_get_eeprom_value(m_ctx.get(), PRODUCT_ID, &product) < 0)
            return FtdiIoError;
        data.vendorId = static_cast<std::uint16_t>(vendor);
        data.productId = static_cast<std::uint16_t>(product);
        char manufacturer[32] = {};
        char description[64] = {};
        char serial[16] = {};
        if (ftdi_eeprom_get_strings(m_ctx.get(), manufacturer, sizeof manufacturer, description, sizeof description,
                                    serial, sizeof serial) == 0)
        {
            copyText(data.manufacturer, sizeof data.manufacturer, manufacturer);
            copyText(data.description, sizeof data.description, description);
            copyText(data.serialNumber, sizeof data.serialNumber, serial);
        }
        return FtdiOk;
    }

private:
    static FtdiStatus check(int result)
    {
        return result < 0 ? FtdiIoError : FtdiOk;
    }
    FtdiStatus applyLine()
    {
        return check(ftdi_set_line_property2(m_ctx.get(), m_bits, m_stop, m_parity, m_break));
    }
    // Moves whatever the adapter has into our queue: the library keeps no count of its own.
    FtdiStatus pump()
    {
        unsigned char chunk[4096];
        const int n = ftdi_read_data(m_ctx.get(), chunk, sizeof chunk);
        if (n < 0)
            return FtdiIoError;
        m_fifo.insert(m_fifo.end(), chunk, chunk + n);
        return FtdiOk;
    }

    Context m_ctx;
    std::vector<std::uint8_t> m_fifo;
    std::uint32_t m_readTimeoutMs = 0;
    ftdi_bits_type m_bits = BITS_8;
    ftdi_stopbits_type m_stop = STOP_BIT_1;
    ftdi_parity_type m_parity = NONE;
    ftdi_break_type m_break = BREAK_OFF;
};

// The adapters of every known vendor/product pair, in bus order, on one context.
class DeviceScan
{
public:
    explicit DeviceScan(ftdi_context* ctx, const std::vector<std::pair<std::uint16_t, std::uint16_t>>& ids)
        : m_ctx(ctx)
    {
        for (const auto& [vendor, product] : ids)
        {
            ftdi_device_list* list = nullptr;
            if (ftdi_usb_find_all(ctx, &list, vendor, product) < 0)
            {
                m_failed = true;
                continue;
            }
            for (ftdi_device_list* p = list; p; p = p->next)
            {
                if (std::find(m_devices.begin(), m_devices.end(), p->dev) != m_devices.end())
                    continue;
                libusb_ref_device(p->dev);
                m_devices.push_back(p->dev);
            }
            ftdi_list_free(&list);
        }
    }
    ~DeviceScan()
    {
        for (libusb_device* d : m_devices)
            libusb_unref_device(d);
    }
    DeviceScan(const DeviceScan&) = delete;
    DeviceScan& operator=(const DeviceScan&) = delete;

    bool failed() const
    {
        return m_failed && m_devices.empty();
    }
    const std::vector<libusb_device*>& devices() const
    {
        return m_devices;
    }
    /// False when the device cannot be asked (in use, no permission).
    bool strings(libusb_device* d, char* description, int descriptionSize, char* serial, int serialSize) const
    {
        return ftdi_usb_get_strings2(m_ctx, d, nullptr, 0, description, descriptionSize, serial, serialSize) == 0;
    }

private:
    ftdi_context* m_ctx;
    std::vector<libusb_device*> m_devices;
    bool m_failed = false;
};

class LibFtdiLibrary : public FtdiLibrary
{
public:
    LibFtdiLibrary()
    {
        for (std::uint16_t p : kFtdiProducts)
            m_ids.emplace_back(kFtdiVendor, p);
    }

    FtdiStatus createDeviceInfoList(std::uint32_t& count) override
    {
        count = 0;
        Context ctx(ftdi_new());
        if (!ctx)
            return FtdiOtherError;
        DeviceScan scan(ctx.get(), ids());
        if (scan.failed())
            return FtdiIoError;
        std::vector<FtdiDeviceNode> nodes;
        for (libusb_device* d : scan.devices())
        {
            FtdiDeviceNode node;
            libusb_device_descriptor desc{};
            if (libusb_get_device_descriptor(d, &desc) == 0)
                node.id = (std::uint32_t(desc.idVendor) << 16) | desc.idProduct;
            node.locationId = (std::uint32_t(libusb_get_bus_number(d)) << 8) | libusb_get_device_address(d);
            if (!scan.strings(d, node.description, sizeof node.description, node.serialNumber, sizeof node.serialNumber))
            {
                node.flags = 1;
                std::memset(node.description, 0, sizeof node.description);
                std::memset(node.serialNumber, 0, sizeof node.serialNumber);
            }
            nodes.push_back(node);
        }
        std::lock_guard lock(m_mutex);
        m_nodes = std::move(nodes);
        count = static_cast<std::uint32_t>(m_nodes.size());
        return FtdiOk;
    }
    FtdiStatus getDeviceInfoList(FtdiDeviceNode* nodes, std::uint32_t& count) override
    {
        std::lock_guard lock(m_mutex);
        count = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(m_nodes.size()));
        std::copy_n(m_nodes.begin(), count, nodes);
        return FtdiOk;
    }
    FtdiStatus open(int index, std::unique_ptr<FtdiHandle>& handle) override
    {
        handle.reset();
        if (index < 0)
            return FtdiDeviceNotFound;
        return openWhere(handle, [&](const DeviceScan&, libusb_device*, std::size_t i) {
            return i == static_cast<std::size_t>(index);
        });
    }
    FtdiStatus openEx(const std::string& argument, std::uint32_t flags, std::unique_ptr<FtdiHandle>& handle) override
    {
        handle.reset();
        if (flags != kFtdiOpenBySerialNumber)
            return FtdiInvalidParameter;
        return openWhere(handle, [&](const DeviceScan& scan, libusb_device* d, std::size_t) {
            char description[64] = {};
            char serial[16] = {};
            return scan.strings(d, description, sizeof description, serial, sizeof serial) && argument == serial;
        });
    }
    FtdiStatus setVidPid(std::uint32_t vendorId, std::uint32_t productId) override
    {
        if (vendorId > 0xFFFF || productId > 0xFFFF)
            return FtdiInvalidParameter;
        std::lock_guard lock(m_mutex);
        const std::pair<std::uint16_t, std::uint16_t> id(static_cast<std::uint16_t>(vendorId),
                                                          static_cast<std::uint16_t>(productId));
        if (std::find(m_ids.begin(), m_ids.end(), id) == m_ids.end())
            m_ids.push_back(id);
        return FtdiOk;
    }

private:
    std::vector<std::pair<std::uint16_t, std::uint16_t>> ids()
    {
        std::lock_guard lock(m_mutex);
        return m_ids;
    }

    template <class Match>
    FtdiStatus openWhere(std::unique_ptr<FtdiHandle>& handle, Match match)
    {
        Context ctx(ftdi_new());
        if (!ctx)
            return FtdiOtherError;
        libusb_device* chosen = nullptr;
        {
            DeviceScan scan(ctx.get(), ids());
            for (std::size_t i = 0; i < scan.devices().size() && !chosen; ++i)
                if (match(scan, scan.devices()[i], i))
                    chosen = libusb_ref_device(scan.devices()[i]);
        }
        if (!chosen)
            return FtdiDeviceNotFound;
        // The kernel's serial driver lets go while we hold the adapter and takes it back after.
        ctx->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
        const int r = ftdi_usb_open_dev(ctx.get(), chosen);
        libusb_unref_device(chosen);
        if (r < 0)
            return FtdiDeviceNotOpened;
        handle = std::make_unique<LibFtdiHandle>(std::move(ctx));
        return FtdiOk;
    }

    std::mutex m_mutex;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> m_ids;
    std::vector<FtdiDeviceNode> m_nodes;
};

} // namespace

FtdiLibrary& FtdiLibrary::system()
{
    static LibFtdiLibrary library;
    return library;
}

bool FtdiLibrary::systemAvailable()
{
    Context ctx(ftdi_new());
    return ctx != nullptr;
}

} // namespace orvo::platform
