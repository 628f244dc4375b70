#include "orvo/orvo_ftdiport.h"

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvo/orvo_portcanrunchecker.h"
#include "orvo/platform/ftdi.h"
#include "orvo_test_recordingsink.h"

namespace {

using orvo::CommsErrors;
using orvo::orvcap::RecordKind;
using namespace orvo::platform;
using FtdiSerial = orvo::SerialPortBase;

// One adapter at the byte level: what the host wrote, what it will read, and every call made.
struct FakeAdapter
{
    std::deque<std::uint8_t> rx;
    std::string tx;
    std::vector<std::string> calls;
    bool gone = false;          // unplugged: every call fails
    bool eepromReadable = true;
    bool refuseData = false;
    bool refuseBaud = false;
    bool refuseStatus = false;
    std::uint32_t writeLimit = ~0u; // bytes one write accepts
    std::uint32_t modemLines = 0;
    std::uint16_t vendorId = 0x1234;
    std::uint16_t productId = 0x5678;
    int purges = 0;
    bool open = false;
};

class FakeHandle : public FtdiHandle
{
public:
    explicit FakeHandle(FakeAdapter& a) : m_a(a)
    {
        m_a.open = true;
    }
    ~FakeHandle() override
    {
        m_a.open = false;
    }

    FtdiStatus setUsbParameters(std::uint32_t in, std::uint32_t out) override
    {
        return log("usb " + std::to_string(in) + " " + std::to_string(out));
    }
    FtdiStatus setDataCharacteristics(FtdiWordLength w, FtdiStopBits s, FtdiParity p) override
    {
        if (m_a.refuseData)
            return FtdiInvalidParameter;
        return log("data " + std::to_string(w) + " " + std::to_string(s) + " " + std::to_string(p));
    }
    FtdiStatus setBaudRate(std::uint32_t b) override
    {
        if (m_a.refuseBaud)
            return FtdiInvalidBaudRate;
        return log("baud " + std::to_string(b));
    }
    FtdiStatus setFlowControl(FtdiFlowControl f, std::uint8_t xon, std::uint8_t xoff) override
    {
        return log("flow " + std::to_string(f) + " " + std::to_string(xon) + " " + std::to_string(xoff));
    }
    FtdiStatus setTimeouts(std::uint32_t r, std::uint32_t w) override
    {
        return log("timeouts " + std::to_string(r) + " " + std::to_string(w));
    }
    FtdiStatus setLatencyTimer(std::uint8_t ms) override
    {
        return log("latency " + std::to_string(ms));
    }
    FtdiStatus getQueueStatus(std::uint32_t& rx) override
    {
        rx = static_cast<std::uint32_t>(m_a.rx.size());
        return m_a.gone ? FtdiIoError : FtdiOk;
    }
    FtdiStatus getStatus(std::uint32_t& rx, std::uint32_t& tx, std::uint32_t& ev) override
    {
        tx = ev = 0;
        if (m_a.refuseStatus)
            return FtdiIoError;
        return getQueueStatus(rx);
    }
    // The read time-out has run out once the queue is empty.
    FtdiStatus read(void* buffer, std::uint32_t length, std::uint32_t& got) override
    {
        got = 0;
        if (m_a.gone)
            return FtdiIoError;
        auto* out = static_cast<std::uint8_t*>(buffer);
        while (got < length && !m_a.rx.empty())
        {
            out[got++] = m_a.rx.front();
            m_a.rx.pop_front();
        }
        return FtdiOk;
    }
    FtdiStatus write(const void* data, std::uint32_t length, std::uint32_t& written) override
    {
        written = 0;
        if (m_a.gone)
            return FtdiIoError;
        written = std::min(length, m_a.writeLimit);
        m_a.tx.append(static_cast<const char*>(data), written);
        return FtdiOk;
    }
    FtdiStatus purge(std::uint32_t mask) override
    {
        if (mask & FtdiPurgeRx)
            m_a.rx.clear();
        ++m_a.purges;
        return log("purge " + std::to_string(mask));
    }
    FtdiStatus setBreakOn() override
    {
        return log("break on");
    }
    FtdiStatus setBreakOff() override
    {
        return log("break off");
    }
    FtdiStatus setDtr() override
    {
        return log("dtr on");
    }
    FtdiStatus clrDtr() override
    {
        return log("dtr off");
    }
    FtdiStatus setRts() override
    {
        return log("rts on");
    }
    FtdiStatus clrRts() override
    {
        return log("rts off");
    }
    FtdiStatus getModemStatus(std::uint32_t& lines) override
    {
        lines = m_a.modemLines;
        return m_a.gone ? FtdiIoError : FtdiOk;
    }
    FtdiStatus getDeviceInfo(std::uint32_t& type, std::uint32_t& id) override
    {
        type = 5;
        id = (std::uint32_t(m_a.vendorId) << 16) | m_a.productId;
        return m_a.gone ? FtdiIoError : FtdiOk;
    }
    FtdiStatus eeRead(FtdiProgramData& d) override
    {
        if (!m_a.eepromReadable || m_a.gone)
            return FtdiIoError;
        d.vendorId = m_a.vendorId;
        d.productId = m_a.productId;
        return FtdiOk;
    }

private:
    FtdiStatus log(std::string call)
    {
        if (m_a.gone)
            return FtdiIoError;
        m_a.calls.push_back(std::move(call));
        return FtdiOk;
    }
    FakeAdapter& m_a;
};

class FakeLibrary : public FtdiLibrary
{
public:
    FtdiStatus createDeviceInfoList(std::uint32_t& count) override
    {
        count = static_cast<std::uint32_t>(nodes.size());
        return createStatus;
    }
    FtdiStatus getDeviceInfoList(FtdiDeviceNode* out, std::uint32_t& count) override
    {
        count = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(nodes.size()));
        std::copy_n(nodes.begin(), count, out);
        return listStatus;
    }
    FtdiStatus open(int index, std::unique_ptr<FtdiHandle>& handle) override
    {
        if (index != 0 || adapter.gone)
            return FtdiDeviceNotFound;
        handle = std::make_unique<FakeHandle>(adapter);
        return FtdiOk;
    }
    FtdiStatus openEx(const std::string& serial, std::uint32_t flags, std::unique_ptr<FtdiHandle>& handle) override
    {
        if (flags != kFtdiOpenBySerialNumber || serial != "FT123456")
            return FtdiDeviceNotFound;
        handle = std::make_unique<FakeHandle>(adapter);
        return FtdiOk;
    }
    FtdiStatus setVidPid(std::uint32_t v, std::uint32_t p) override
    {
        registered.emplace_back(v, p);
        return FtdiOk;
    }

    FakeAdapter adapter;
    std::vector<FtdiDeviceNode> nodes;
    FtdiStatus createStatus = FtdiOk;
    FtdiStatus listStatus = FtdiOk;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> registered;
};

FtdiSerial::Settings baudSettings(std::uint32_t baud = 115200)
{
    FtdiSerial::Settings s;
    s.baudRate = baud;
    s.readTimeoutConstantMs = 150;
    s.writeTimeoutConstantMs = 2000;
    return s;
}

class FtdiPortFake : public ::testing::Test
{
protected:
    void SetUp() override
    {
        port = std::make_unique<orvo::FtdiPort>(baudSettings(), library);
        port->setCaptureSink(sink);
    }
    void openPort()
    {
        ASSERT_EQ(CommsErrors(), port->open(0));
        adapter().calls.clear();
        adapter().purges = 0;
        sink->clear();
    }
    FakeAdapter& adapter()
    {
        return library.adapter;
    }
    void queue(const std::string& bytes)
    {
        adapter().rx.insert(adapter().rx.end(), bytes.begin(), bytes.end());
    }

    FakeLibrary library;
    std::shared_ptr<orvo::test::RecordingSink> sink = std::make_shared<orvo::test::RecordingSink>();
    std::unique_ptr<orvo::FtdiPort> port;
    orvo::PortCanRunCheckerAlways always;
};

TEST_F(FtdiPortFake, OpenConfiguresTheAdapterAndReadsItsIds)
{
    adapter().rx.push_back(0x55); // stale byte from before the open
    ASSERT_EQ(CommsErrors(), port->open(0));
    EXPECT_TRUE(port->isOpen());
    const std::vector<std::string> expected = {
        "usb 4096 0", "data 8 0 0", "baud 115200", "flow 0 0 0", "timeouts 150 2000", "latency 2", "purge 1",
    };
    EXPECT_EQ(expected, adapter().calls);
    EXPECT_TRUE(adapter().rx.empty());
    EXPECT_EQ(0x1234, port->vendorId());
    EXPECT_EQ(0x5678, port->productId());
    port->registerVendorProductIds();
    ASSERT_EQ(1u, library.registered.size());
    EXPECT_EQ(std::make_pair(0x1234u, 0x5678u), library.registered[0]);

    port->close();
    EXPECT_FALSE(port->isOpen());
    EXPECT_FALSE(adapter().open);
    EXPECT_EQ(0x1234, port->vendorId()) << "the ids stay from the last open";
}

TEST_F(FtdiPortFake, LineSettingsSentToTheAdapter)
{
    struct Case
    {
        const char* name;
        FtdiSerial::DataBits dataBits;
        FtdiSerial::Parity parity;
        FtdiSerial::StopBits stopBits;
        const char* call;
    } cases[] = {
        {"5 data bits go as 8", FtdiSerial::DataBits5, FtdiSerial::ParityNone, FtdiSerial::StopBitsOne, "data 8 0 0"},
        {"6 data bits go as 8", FtdiSerial::DataBits6, FtdiSerial::ParityOdd, FtdiSerial::StopBitsOne, "data 8 0 1"},
        {"7 data bits, even", FtdiSerial::DataBits7, FtdiSerial::ParityEven, FtdiSerial::StopBitsTwo, "data 7 2 2"},
        {"one and a half stop bits go as one", FtdiSerial::DataBits8, FtdiSerial::ParityMark, FtdiSerial::StopBitsOneAndHalf, "data 8 0 3"},
        {"space ignoring errors goes as space", FtdiSerial::DataBits8, FtdiSerial::ParitySpaceIgnoreErrors, FtdiSerial::StopBitsOne, "data 8 0 4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FtdiSerial::Settings s = baudSettings();
        s.dataBits = c.dataBits;
        s.parity = c.parity;
        s.stopBits = c.stopBits;
        port->setSettings(s);
        adapter().calls.clear();
        ASSERT_EQ(CommsErrors(), port->open(0));
        ASSERT_LE(2u, adapter().calls.size());
        EXPECT_EQ(c.call, adapter().calls[1]);
    }
}

TEST_F(FtdiPortFake, OpenFailures)
{
    struct Case
    {
        const char* name;
        std::uint32_t baud;
        FtdiSerial::FlowControl flow;
        bool refuseData;
        bool refuseBaud;
        int index;
        CommsErrors expected;
    } cases[] = {
        {"baud rate 0, device untouched", 0, FtdiSerial::FlowNone, false, false, 0, orvo::ErrorInvalidSettings},
        {"no such device", 9600, FtdiSerial::FlowNone, false, false, 3, orvo::ErrorInvalidPort},
        {"RTS/CTS flow control", 9600, FtdiSerial::FlowRtsCts, false, false, 0, orvo::ErrorInvalidSettings},
        {"XON/XOFF flow control", 9600, FtdiSerial::FlowXonXoff, false, false, 0, orvo::ErrorInvalidSettings},
        {"data characteristics refused", 9600, FtdiSerial::FlowNone, true, false, 0, orvo::ErrorInvalidSettings},
        {"baud rate refused", 9600, FtdiSerial::FlowNone, false, true, 0, orvo::ErrorInvalidSettings},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FtdiSerial::Settings s = baudSettings(c.baud);
        s.flowControl = c.flow;
        port->setSettings(s);
        adapter().refuseData = c.refuseData;
        adapter().refuseBaud = c.refuseBaud;
        adapter().calls.clear();
        EXPECT_EQ(c.expected, port->open(c.index));
        EXPECT_FALSE(port->isOpen());
        EXPECT_FALSE(adapter().open) << "the handle is closed again";
        if (c.baud == 0)
        {
            EXPECT_TRUE(adapter().calls.empty());
        }
    }
}

TEST_F(FtdiPortFake, OpenBySerialNumber)
{
    EXPECT_EQ(orvo::ErrorInvalidPort, port->openBySerial("NOSUCH"));
    EXPECT_EQ(CommsErrors(), port->openBySerial("FT123456"));
    EXPECT_TRUE(port->isOpen());
}

TEST_F(FtdiPortFake, UnreadableEepromOpensWithoutIds)
{
    adapter().eepromReadable = false;
    ASSERT_EQ(CommsErrors(), port->open(0));
    EXPECT_EQ(0, port->vendorId());
    EXPECT_EQ(0, port->productId());
    port->registerVendorProductIds();
    EXPECT_TRUE(library.registered.empty());
}

TEST_F(FtdiPortFake, Reads)
{
    struct Case
    {
        const char* name;
        std::string queued;
        unsigned length;
        bool refuseStatus;
        CommsErrors expected;
        unsigned got;
        RecordKind kind;
        std::string payload;
        bool purged;
    } cases[] = {
        {"all bytes", "0123456789", 10, false, CommsErrors(), 10, RecordKind::Received, "0123456789", false},
        {"more queued than asked", "0123456789", 4, false, CommsErrors(), 4, RecordKind::Received, "0123", false},
        {"time-out after 3 of 10", "012", 10, false, orvo::ErrorTimeout | orvo::ErrorIncomplete, 3,
         RecordKind::ReceiveFailed, "ERROR", true},
        {"nothing arrives", "", 10, false, orvo::ErrorTimeout, 0, RecordKind::ReceiveFailed, "ERROR", true},
        {"a read of 0 bytes times out", "xy", 0, false, orvo::ErrorTimeout, 0, RecordKind::ReceiveFailed, "ERROR", true},
        {"status query fails", "0123", 4, true, orvo::ErrorFailed, 0, RecordKind::ReceiveFailed, "ERROR", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        openPort();
        queue(c.queued);
        adapter().refuseStatus = c.refuseStatus;
        char buffer[16] = {};
        unsigned got = 99;
        EXPECT_EQ(c.expected, port->readLocked(buffer, c.length, &got, always));
        EXPECT_EQ(c.got, got);
        EXPECT_EQ(c.purged, adapter().purges > 0);
        const auto events = sink->events();
        ASSERT_EQ(1u, events.size()) << "partial data is not recorded";
        EXPECT_EQ(c.kind, events[0].record.kind);
        EXPECT_EQ(c.payload, events[0].payload);
        adapter().refuseStatus = false;
        adapter().rx.clear();
    }
}

TEST_F(FtdiPortFake, Writes)
{
    openPort();
    unsigned written = 0;
    EXPECT_EQ(CommsErrors(), port->writeLocked("hello", 5, &written));
    EXPECT_EQ(5u, written);
    EXPECT_EQ("hello", adapter().tx);

    adapter().writeLimit = 2;
    EXPECT_EQ(orvo::ErrorIncomplete, port->writeLocked("world", 5, &written));
    EXPECT_EQ(2u, written);

    const auto events = sink->events();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(RecordKind::Transmitted, events[0].record.kind);
    EXPECT_EQ("hello", events[0].payload);
    EXPECT_EQ(RecordKind::TransmitFailed, events[1].record.kind);
    EXPECT_TRUE(adapter().calls.empty()) << "no RTS pulse without the setting";
}

TEST_F(FtdiPortFake, RtsPulseAfterEveryWrite)
{
    FtdiSerial::Settings s = baudSettings();
    s.pulseRtsAfterWrite = true;
    port->setSettings(s);
    openPort();
    adapter().writeLimit = 0;
    EXPECT_EQ(orvo::ErrorIncomplete, port->writeLocked("ab", 2, nullptr));
    EXPECT_EQ((std::vector<std::string>{"rts on", "rts off"}), adapter().calls);
}

TEST_F(FtdiPortFake, UnpluggedMidTransfer)
{
    openPort();
    queue("01234");
    char buffer[10] = {};
    unsigned got = 0;
    ASSERT_EQ(CommsErrors(), port->readLocked(buffer, 2, &got, always));
    EXPECT_TRUE(port->isDeviceResponding());

    adapter().gone = true;
    EXPECT_EQ(orvo::ErrorFailed, port->readLocked(buffer, 3, &got, always));
    EXPECT_EQ(0u, got);
    unsigned written = 7;
    EXPECT_EQ(orvo::ErrorFailed, port->writeLocked("x", 1, &written));
    EXPECT_EQ(0u, written);
    EXPECT_FALSE(port->isDeviceResponding());
    EXPECT_EQ(0u, port->bytesAvailable());
    EXPECT_EQ(0u, port->modemStatus());

    const auto events = sink->events();
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(RecordKind::ReceiveFailed, events[1].record.kind);
    EXPECT_EQ(RecordKind::TransmitFailed, events[2].record.kind);

    port->close();
    EXPECT_FALSE(adapter().open);
    EXPECT_EQ(orvo::ErrorInvalidPort, port->open(0)) << "a gone adapter cannot be opened again";
}

TEST_F(FtdiPortFake, ControlLinesAndModemStatus)
{
    EXPECT_EQ(orvo::ErrorInvalidPort, port->setControlLines(FtdiSerial::SetRts));
    openPort();
    const std::pair<FtdiSerial::LineOperation, const char*> mapped[] = {
        {FtdiSerial::ClearBreak, "break off"}, {FtdiSerial::ClearDtr, "dtr off"}, {FtdiSerial::ClearRts, "rts off"},
        {FtdiSerial::SetBreak, "break on"},    {FtdiSerial::SetDtr, "dtr on"},    {FtdiSerial::SetRts, "rts on"},
    };
    for (const auto& [op, call] : mapped)
    {
        SCOPED_TRACE(call);
        adapter().calls.clear();
        EXPECT_EQ(CommsErrors(), port->setControlLines(op));
        EXPECT_EQ(std::vector<std::string>{call}, adapter().calls);
    }
    for (unsigned op : {6u, 7u, 8u})
        EXPECT_EQ(orvo::ErrorFailed, port->setControlLines(static_cast<FtdiSerial::LineOperation>(op)));

    adapter().modemLines = 0x1FF;
    EXPECT_EQ(0xF0u, port->modemStatus());
}

TEST_F(FtdiPortFake, StatusQueueAndTimeouts)
{
    unsigned waiting = 5;
    EXPECT_EQ(orvo::ErrorInvalidPort, port->status(waiting));
    EXPECT_EQ(0u, port->bytesAvailable());
    EXPECT_EQ(orvo::ErrorInvalidTimeouts, port->setTimeouts(77)) << "no device to take them";
    EXPECT_EQ(77u, port->settings().readTimeoutConstantMs);

    openPort();
    queue("abc");
    EXPECT_EQ(CommsErrors(), port->status(waiting));
    EXPECT_EQ(3u, waiting);
    EXPECT_EQ(3u, port->bytesAvailable());
    EXPECT_EQ(CommsErrors(), port->setTimeouts(20));
    EXPECT_EQ((std::vector<std::string>{"timeouts 20 2000"}), adapter().calls);
}

TEST_F(FtdiPortFake, SettingsChangedWhileOpenReconfigure)
{
    openPort();
    FtdiSerial::Settings s = baudSettings(2000000);
    port->setSettings(s);
    const std::vector<std::string> expected = {"usb 4096 0", "data 8 0 0", "baud 2000000", "flow 0 0 0",
                                               "timeouts 150 2000", "latency 2"};
    EXPECT_EQ(expected, adapter().calls);
}

TEST_F(FtdiPortFake, TraceOffRecordsNothing)
{
    openPort();
    port->setTraceEnabled(false);
    queue("ab");
    char buffer[4];
    port->readLocked(buffer, 2, nullptr, always);
    port->readLocked(buffer, 2, nullptr, always);
    port->writeLocked("x", 1, nullptr);
    EXPECT_TRUE(sink->events().empty());
}

TEST(FtdiDeviceList, NodesBecomeEntries)
{
    FakeLibrary library;
    EXPECT_TRUE(orvo::listFtdiDevices(library).empty());

    FtdiDeviceNode a;
    std::strcpy(a.description, "USB <-> Serial");
    std::memcpy(a.serialNumber, "0123456789ABCDEF", 16); // fills the field, no terminator
    FtdiDeviceNode b;
    std::strcpy(b.description, "CAN adapter");
    std::strcpy(b.serialNumber, "FT123456");
    library.nodes = {a, b};
    const auto list = orvo::listFtdiDevices(library);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(0, list[0].index);
    EXPECT_EQ(orvo::String(L"USB <-> Serial"), list[0].description);
    EXPECT_EQ("0123456789ABCDEF", list[0].serialNumber);
    EXPECT_EQ(1, list[1].index);
    EXPECT_EQ("FT123456", list[1].serialNumber);
}

TEST(FtdiDeviceList, LibraryFailuresThrow)
{
    FakeLibrary library;
    library.nodes.resize(1);
    for (int step = 0; step < 2; ++step)
    {
        SCOPED_TRACE(step);
        library.createStatus = step == 0 ? FtdiIoError : FtdiOk;
        library.listStatus = step == 1 ? FtdiIoError : FtdiOk;
        try
        {
            orvo::listFtdiDevices(library);
            ADD_FAILURE() << "no exception";
        }
        catch (const orvo::FtdiEnumException& e)
        {
            EXPECT_EQ(orvo::String(L"Failed to enumerate ftdi devices"), e.message());
        }
    }
}

// The real library on this machine: whatever is attached, nothing throws or hangs, and a device
// that is not there cannot be opened.
TEST(FtdiPortSystem, OpensThroughLibftdi)
{
    EXPECT_TRUE(orvo::isFtdiLibraryInstalled());
    std::vector<orvo::FtdiDeviceInfo> list;
    ASSERT_NO_THROW(list = orvo::listFtdiDevices());
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(int(i), list[i].index);

    orvo::FtdiPort unset;
    EXPECT_EQ(orvo::ErrorInvalidSettings, unset.open(0));
    orvo::FtdiPort port(baudSettings());
    EXPECT_EQ(orvo::ErrorInvalidPort, port.open(int(list.size())));
    EXPECT_EQ(orvo::ErrorInvalidPort, port.openBySerial("no such serial"));
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.isDeviceResponding());
    orvo::PortCanRunCheckerAlways always;
    char b[4];
    EXPECT_EQ(orvo::ErrorInvalidPort, port.readLocked(b, 4, nullptr, always));
    EXPECT_EQ(orvo::ErrorInvalidPort, port.writeLocked(b, 4, nullptr));
}

} // namespace
