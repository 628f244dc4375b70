#include "orvo/orvo_orvsbhiddevice.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvo/orvo_usbids.h"
#include "orvo/platform/hid.h"
#include "orvo_test_fakeorvsbbox.h"

namespace {

using orvo::CommsErrors;
using orvo::test::FakeOrvSBBox;
using orvo::test::Report;

// The HID layer below HidDevice, played by a pot box: reports go to the box, its answers come back.
class BoxHandle : public orvo::platform::HidHandle
{
public:
    explicit BoxHandle(std::shared_ptr<FakeOrvSBBox> box) : m_box(std::move(box)) {}
    orvo::platform::HidReportLengths reportLengths() const override
    {
        return {static_cast<std::uint16_t>(m_box->inLen), static_cast<std::uint16_t>(m_box->outLen), 0, false};
    }
    bool setNumInputBuffers(unsigned count) override
    {
        return count <= 64;
    }
    bool getNumInputBuffers(unsigned& count) override
    {
        count = 64;
        return true;
    }
    orvo::platform::HidIo write(const std::uint8_t* report, std::size_t length, unsigned) override
    {
        {
            std::lock_guard lock(m_box->m);
            if (m_box->unplugged)
                return orvo::platform::HidIo::Failed;
        }
        return m_box->onWrite(Report(report, report + length)) ? orvo::platform::HidIo::Done
                                                                 : orvo::platform::HidIo::Failed;
    }
    orvo::platform::HidIo read(std::uint8_t* report, std::size_t length, unsigned timeoutMs) override
    {
        std::unique_lock lock(m_box->m);
        m_box->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [&] { return m_box->unplugged || !m_box->input.empty(); });
        if (m_box->unplugged)
            return orvo::platform::HidIo::Failed;
        if (m_box->input.empty())
            return orvo::platform::HidIo::TimedOut;
        Report r = m_box->input.front();
        m_box->input.pop_front();
        r.resize(length, 0);
        std::copy(r.begin(), r.end(), report);
        return orvo::platform::HidIo::Done;
    }
    void cancel() override {}
    bool flush() override
    {
        return true;
    }
    bool serialNumber(std::wstring& text, std::size_t) override
    {
        text = L"SB-1";
        return true;
    }
    bool productString(std::wstring& text, std::size_t) override
    {
        text = L"OrvSB";
        return true;
    }

private:
    std::shared_ptr<FakeOrvSBBox> m_box;
};

class BoxBackend : public orvo::platform::HidBackend
{
public:
    std::unique_ptr<orvo::platform::HidHandle> open(const std::string& path) override
    {
        std::lock_guard lock(box->m);
        if (!box->present.count(path))
            return nullptr;
        return std::make_unique<BoxHandle>(box);
    }
    std::vector<orvo::platform::HidDeviceRecord> enumerate() override
    {
        std::vector<orvo::platform::HidDeviceRecord> list;
        orvo::platform::HidDeviceRecord other;
        other.path = "/dev/hidraw0";
        other.vendorId = orvo::kOrvoUsbVendorId;
        other.productId = 7;
        other.serialNumber = L"SB-1"; // same serial, another product: not a pot box
        list.push_back(other);
        std::lock_guard lock(box->m);
        if (!box->present.empty())
        {
            orvo::platform::HidDeviceRecord r;
            r.path = FakeOrvSBBox::kPath;
            r.vendorId = orvo::kOrvoUsbVendorId;
            r.productId = orvo::kOrvSBProductId;
            r.serialNumber = L"SB-1";
            list.push_back(r);
        }
        return list;
    }
    std::shared_ptr<FakeOrvSBBox> box = std::make_shared<FakeOrvSBBox>();
};

class OrvSBHidDeviceTest : public ::testing::Test
{
protected:
    BoxBackend backend;
    std::shared_ptr<orvo::OrvSBHidDevice::Source> source = std::make_shared<orvo::OrvSBHidDevice::Source>(backend);
};

TEST_F(OrvSBHidDeviceTest, SourceFindsPotBoxesBySerialNumber)
{
    std::string path;
    EXPECT_TRUE(source->find(orvo::String("SB-1"), path));
    EXPECT_EQ(FakeOrvSBBox::kPath, path);
    EXPECT_FALSE(source->find(orvo::String("SB-2"), path));
}

// The whole stack above the HID layer is the real one: port, link, HID device handle.
TEST_F(OrvSBHidDeviceTest, PortTalksToTheBoxThroughTheHidDevice)
{
    orvo::OrvSBPort port(orvo::OrvSBPort::defaultSettings(), source);
    ASSERT_EQ(CommsErrors(), port.open(orvo::String("SB-1")));
    EXPECT_EQ(51, backend.box->divisor);
    EXPECT_EQ(CommsErrors(), port.writeAll({'p', 'i', 'n', 'g'}));
    EXPECT_EQ("ping", backend.box->serialData());

    backend.box->pushSerial({{0, 'o'}, {0, 'k'}});
    char buffer[2] = {};
    unsigned got = 0;
    EXPECT_EQ(CommsErrors(), port.read(buffer, 2, &got));
    EXPECT_EQ("ok", std::string(buffer, 2));

    backend.box->unplugAfterSerialReport = true;
    EXPECT_EQ(CommsErrors(orvo::ErrorFailed), port.writeAll(std::vector<std::uint8_t>(100, 'u')));
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(port.hasThread());
    EXPECT_EQ(CommsErrors(orvo::ErrorInvalidPort), port.reopen());
    EXPECT_FALSE(port.hasThread());
}

} // namespace
