#include "orvo/platform/hid.h"

#include <hidapi/hidapi.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace orvo::platform {

namespace {

namespace fs = std::filesystem;

// hidraw's per-reader queue (HIDRAW_BUFFER_SIZE), which cannot be changed.
constexpr unsigned kHidrawQueue = 64;
// More reports than the queue holds, so a flush ends even while the device keeps sending.
constexpr int kFlushLimit = 2 * kHidrawQueue;

struct GlobalState
{
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint32_t reportId = 0;
};

bool isDigits(const std::string& s, std::size_t from, std::size_t to, const char* extra)
{
    if (from >= to)
        return false;
    for (std::size_t i = from; i < to; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i])) && !std::strchr(extra, s[i]))
            return false;
    return true;
}

// "1-1.2:1.0": bus, port path, configuration and interface.
bool isUsbInterfaceName(const std::string& name)
{
    const std::size_t dash = name.find('-');
    const std::size_t colon = name.find(':');
    if (dash == std::string::npos || colon == std::string::npos || colon < dash)
        return false;
    return isDigits(name, 0, dash, "") && isDigits(name, dash + 1, colon, ".") &&
           isDigits(name, colon + 1, name.size(), ".");
}

std::string narrow(const char* s)
{
    return s ? std::string(s) : std::string();
}
std::wstring wide(const wchar_t* s)
{
    return s ? std::wstring(s) : std::wstring();
}

std::vector<std::uint8_t> readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "/dev/hidraw3" -> its folder in sysfs.
fs::path sysfsFolder(const std::string& path)
{
    return fs::path("/sys/class/hidraw") / fs::path(path).filename() / "device";
}

class HidapiHandle : public HidHandle
{
public:
    HidapiHandle(hid_device* device, HidReportLengths lengths) : m_device(device), m_lengths(lengths) {}
    ~HidapiHandle() override
    {
        hid_close(m_device);
    }

    HidReportLengths reportLengths() const override
    {
        return m_lengths;
    }
    bool setNumInputBuffers(unsigned count) override
    {
        return count >= 1 && count <= kHidrawQueue;
    }
    bool getNumInputBuffers(unsigned& count) override
    {
        count = kHidrawQueue;
        return true;
    }
    HidIo write(const std::uint8_t* report, std::size_t length, unsigned) override
    {
        return hid_write(m_device, report, length) < 0 ? HidIo::Failed : HidIo::Done;
    }
    HidIo read(std::uint8_t* report, std::size_t length, unsigned timeoutMs) override
    {
        if (length == 0)
            return HidIo::Failed;
        std::fill_n(report, length, 0);
        // hidraw leaves out the id byte of a device without numbered reports.
        const std::size_t skip = m_lengths.numbered ? 0 : 1;
        const int n = hid_read_timeout(m_device, report + skip, length - skip, static_cast<int>(timeoutMs));
        if (n < 0)
            return HidIo::Failed;
        return n == 0 ? HidIo::TimedOut : HidIo::Done;
    }
    void cancel() override {}
    bool flush() override
    {
        std::uint8_t scratch[4096];
        for (int i = 0; i < kFlushLimit; ++i)
        {
            const int n = hid_read_timeout(m_device, scratch, sizeof scratch, 0);
            if (n < 0)
                return false;
            if (n == 0)
                return true;
        }
        return true;
    }
    bool serialNumber(std::wstring& text, std::size_t maxChars) override
    {
        return string(hid_get_serial_number_string, text, maxChars);
    }
    bool productString(std::wstring& text, std::size_t maxChars) override
    {
        return string(hid_get_product_string, text, maxChars);
    }

private:
    template <class Get>
    bool string(Get get, std::wstring& text, std::size_t maxChars)
    {
        text.clear();
        std::vector<wchar_t> buffer(maxChars + 1, L'\0');
        if (get(m_device, buffer.data(), buffer.size()) < 0)
            return false;
        text = buffer.data();
        return true;
    }

    hid_device* m_device;
    HidReportLengths m_lengths;
};

class HidapiBackend : public HidBackend
{
public:
    HidapiBackend()
    {
        m_initialised = hid_init() == 0;
    }
    ~HidapiBackend() override
    {
        if (m_initialised)
            hid_exit();
    }

    std::unique_ptr<HidHandle> open(const std::string& path) override
    {
        // hidapi 0.13 frees garbage when the node it opened is not a hidraw device, so only
        // hidraw nodes get that far.
        std::error_code ec;
        const fs::path node = fs::canonical(path, ec);
        if (!m_initialised || ec || !fs::is_character_file(node, ec) ||
            node.filename().string().rfind("hidraw", 0) != 0 || !fs::exists(sysfsFolder(node.string()), ec))
            return nullptr;
        const std::vector<std::uint8_t> descriptor = readFile(sysfsFolder(node.string()) / "report_descriptor");
        std::lock_guard lock(m_mutex);
        hid_device* device = hid_open_path(node.c_str());
        if (!device)
            return nullptr;
        return std::make_unique<HidapiHandle>(device, hidReportLengths(descriptor.data(), descriptor.size()));
    }
    std::vector<HidDeviceRecord> enumerate() override
    {
        std::vector<HidDeviceRecord> records;
        if (!m_initialised)
            return records;
        std::lock_guard lock(m_mutex);
        hid_device_info* list = hid_enumerate(0, 0);
        for (hid_device_info* p = list; p; p = p->next)
        {
            HidDeviceRecord r;
            r.path = narrow(p->path);
            r.vendorId = p->vendor_id;
            r.productId = p->product_id;
            r.serialNumber = wide(p->serial_number);
            r.productString = wide(p->product_string);
            std::error_code ec;
            const fs::path real = fs::canonical(sysfsFolder(r.path), ec);
            if (!ec)
                r.instanceToken = usbPortPath(real.string());
            records.push_back(std::move(r));
        }
        hid_free_enumeration(list);
        return records;
    }

private:
    std::mutex m_mutex; // hidapi's enumeration and opening share its udev context
    bool m_initialised = false;
};

} // namespace

HidReportLengths hidReportLengths(const std::uint8_t* d, std::size_t size)
{
    std::map<std::uint32_t, std::uint64_t> bits[3]; // input, output, feature: report id -> bits
    GlobalState global;
    std::vector<GlobalState> stack;
    HidReportLengths lengths;
    std::size_t i = 0;
    while (i < size)
    {
        const std::uint8_t prefix = d[i];
        if (prefix == 0xFE) // long item: size, tag, data
        {
            if (i + 1 >= size)
                break;
            i += 3 + d[i + 1];
            continue;
        }
        const std::size_t dataSize = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (i + 1 + dataSize > size)
            break;
        std::uint32_t value = 0;
        for (std::size_t k = 0; k < dataSize; ++k)
            value |= std::uint32_t(d[i + 1 + k]) << (8 * k);
        const unsigned type = (prefix >> 2) & 3;
        const unsigned tag = prefix >> 4;
        if (type == 0 && (tag == 8 || tag == 9 || tag == 0xB))
        {
            const int kind = tag == 8 ? 0 : tag == 9 ? 1 : 2;
            bits[kind][global.reportId] += std::uint64_t(global.reportSize) * global.reportCount;
        }
        else if (type == 1)
        {
            switch (tag)
            {
            case 7: global.reportSize = value; break;
            case 8:
                global.reportId = value;
                lengths.numbered = true;
                break;
            case 9: global.reportCount = value; break;
            case 10: stack.push_back(global); break;
            case 11:
                if (!stack.empty())
                {
                    global = stack.back();
                    stack.pop_back();
                }
                break;
            default: break;
            }
        }
        i += 1 + dataSize;
    }
    std::uint16_t* out[3] = {&lengths.input, &lengths.output, &lengths.feature};
    for (int kind = 0; kind < 3; ++kind)
    {
        std::uint64_t longest = 0;
        bool any = false;
        for (const auto& [id, n] : bits[kind])
        {
            any = true;
            longest = std::max(longest, (n + 7) / 8);
        }
        if (any)
            *out[kind] = static_cast<std::uint16_t>(std::min<std::uint64_t>(longest + 1, 0xFFFF));
    }
    return lengths;
}

std::string usbPortPath(const std::string& sysfsDevicePath)
{
    std::string token;
    for (const auto& part : fs::path(sysfsDevicePath))
    {
        const std::string name = part.string();
        if (isUsbInterfaceName(name))
            token = name.substr(0, name.find(':'));
    }
    return token;
}

HidBackend& HidBackend::system()
{
    static HidapiBackend backend;
    return backend;
}

} // namespace orvo::platform
