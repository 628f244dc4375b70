#pragma once
// HID devices at the report level for tests: queued input reports, sent output reports, and a
// switch that unplugs the device.

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "orvo/platform/hid.h"

namespace orvo::test {

struct FakeHidDevice
{
    platform::HidDeviceRecord record;
    platform::HidReportLengths lengths{9, 9, 0, false};
    std::deque<std::vector<std::uint8_t>> input; // reports without their id byte
    std::vector<std::vector<std::uint8_t>> output;
    platform::HidIo writeResult = platform::HidIo::Done;
    unsigned failWriteAt = ~0u; // index of the first output report that fails
    unsigned maxInputBuffers = 64;
    std::vector<unsigned> bufferRequests;
    unsigned heldBuffers = 0;
    bool gone = false;
    bool openable = true;
    bool open = false;
    int flushes = 0;
    int cancels = 0;
};

class FakeHidHandle : public platform::HidHandle
{
public:
    explicit FakeHidHandle(FakeHidDevice& d) : m_d(d)
    {
        m_d.open = true;
    }
    ~FakeHidHandle() override
    {
        m_d.open = false;
    }
    platform::HidReportLengths reportLengths() const override
    {
        return m_d.lengths;
    }
    bool setNumInputBuffers(unsigned count) override
    {
        m_d.bufferRequests.push_back(count);
        if (count > m_d.maxInputBuffers)
            return false;
        m_d.heldBuffers = count;
        return true;
    }
    bool getNumInputBuffers(unsigned& count) override
    {
        count = m_d.heldBuffers;
        return true;
    }
    platform::HidIo write(const std::uint8_t* report, std::size_t length, unsigned) override
    {
        if (m_d.gone || m_d.output.size() >= m_d.failWriteAt)
            return platform::HidIo::Failed;
        if (m_d.writeResult != platform::HidIo::Done)
            return m_d.writeResult;
        m_d.output.emplace_back(report, report + length);
        return platform::HidIo::Done;
    }
    // A report queued while the read waits would arrive; here the queue is all there is.
    platform::HidIo read(std::uint8_t* report, std::size_t length, unsigned) override
    {
        if (m_d.gone)
            return platform::HidIo::Failed;
        if (m_d.input.empty())
            return platform::HidIo::TimedOut;
        std::fill_n(report, length, 0);
        const auto& r = m_d.input.front();
        for (std::size_t i = 0; i < r.size() && i + 1 < length; ++i)
            report[i + 1] = r[i];
        m_d.input.pop_front();
        return platform::HidIo::Done;
    }
    void cancel() override
    {
        ++m_d.cancels;
    }
    bool flush() override
    {
        ++m_d.flushes;
        if (m_d.gone)
            return false;
        m_d.input.clear();
        return true;
    }
    bool serialNumber(std::wstring& text, std::size_t maxChars) override
    {
        text = m_d.record.serialNumber.substr(0, maxChars);
        return !m_d.gone;
    }
    bool productString(std::wstring& text, std::size_t maxChars) override
    {
        text = m_d.record.productString.substr(0, maxChars);
        return !m_d.gone;
    }

private:
    FakeHidDevice& m_d;
};

class FakeHidBackend : public platform::HidBackend
{
public:
    FakeHidDevice& add(const std::string& path, std::uint16_t vendor, std::uint16_t product,
                       const std::wstring& serial = L"", const std::wstring& productString = L"")
    {
        auto d = std::make_unique<FakeHidDevice>();
        d->record.path = path;
        d->record.vendorId = vendor;
        d->record.productId = product;
        d->record.serialNumber = serial;
        d->record.productString = productString;
        d->record.instanceToken = "1-" + std::to_string(m_devices.size() + 1);
        m_devices.push_back(std::move(d));
        return *m_devices.back();
    }
    std::unique_ptr<platform::HidHandle> open(const std::string& path) override
    {
        for (auto& d : m_devices)
            if (d->record.path == path && d->openable && !d->gone)
                return std::make_unique<FakeHidHandle>(*d);
        return nullptr;
    }
    std::vector<platform::HidDeviceRecord> enumerate() override
    {
        ++enumerations;
        std::vector<platform::HidDeviceRecord> list;
        for (auto& d : m_devices)
            if (!d->gone)
                list.push_back(d->record);
        return list;
    }

    int enumerations = 0;

private:
    std::vector<std::unique_ptr<FakeHidDevice>> m_devices;
};

} // namespace orvo::test
