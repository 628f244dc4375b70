#pragma once
// An FTDI adapter library with one device behind it at the byte level: what the port writes is
// collected, what the test queues is read back. A read that finds too few bytes calls the idle
// hook first (a test advances its fake clock there, as the real read waits out its time-out).
// No test framework here, so fuzz targets use it too.

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orvo/platform/ftdi.h"

namespace orvo::test {

struct FakeFtdiDevice
{
    std::deque<std::uint8_t> rx;
    std::string tx;
    bool open = false;
    bool gone = false;
    std::uint32_t baudRate = 0;
    std::function<void()> idle;

    void queue(const std::uint8_t* bytes, std::size_t n)
    {
        rx.insert(rx.end(), bytes, bytes + n);
    }
};

class FakeFtdiDeviceHandle : public platform::FtdiHandle
{
public:
    using Status = platform::FtdiStatus;
    explicit FakeFtdiDeviceHandle(FakeFtdiDevice& d) : m_d(d)
    {
        m_d.open = true;
    }
    ~FakeFtdiDeviceHandle() override
    {
        m_d.open = false;
    }
    Status setUsbParameters(std::uint32_t, std::uint32_t) override { return alive(); }
    Status setDataCharacteristics(platform::FtdiWordLength, platform::FtdiStopBits, platform::FtdiParity) override
    {
        return alive();
    }
    Status setBaudRate(std::uint32_t b) override
    {
        m_d.baudRate = b;
        return alive();
    }
    Status setFlowControl(platform::FtdiFlowControl, std::uint8_t, std::uint8_t) override { return alive(); }
    Status setTimeouts(std::uint32_t, std::uint32_t) override { return alive(); }
    Status setLatencyTimer(std::uint8_t) override { return alive(); }
    Status getQueueStatus(std::uint32_t& rx) override
    {
        rx = std::uint32_t(m_d.rx.size());
        return alive();
    }
    Status getStatus(std::uint32_t& rx, std::uint32_t& tx, std::uint32_t& events) override
    {
        tx = events = 0;
        return getQueueStatus(rx);
    }
    Status read(void* buffer, std::uint32_t length, std::uint32_t& got) override
    {
        got = 0;
        if (m_d.gone)
            return platform::FtdiIoError;
        if (m_d.rx.size() < length && m_d.idle)
            m_d.idle();
        auto* out = static_cast<std::uint8_t*>(buffer);
        while (got < length && !m_d.rx.empty()) {
            out[got++] = m_d.rx.front();
            m_d.rx.pop_front();
        }
        return platform::FtdiOk;
    }
    Status write(const void* data, std::uint32_t length, std::uint32_t& written) override
    {
        written = 0;
        if (m_d.gone)
            return platform::FtdiIoError;
        m_d.tx.append(static_cast<const char*>(data), length);
        written = length;
        return platform::FtdiOk;
    }
    Status purge(std::uint32_t mask) override
    {
        if (mask & platform::FtdiPurgeRx)
            m_d.rx.clear();
        return alive();
    }
    Status setBreakOn() override { return alive(); }
    Status setBreakOff() override { return alive(); }
    Status setDtr() override { return alive(); }
    Status clrDtr() override { return alive(); }
    Status setRts() override { return alive(); }
    Status clrRts() override { return alive(); }
    Status getModemStatus(std::uint32_t& lines) override
    {
        lines = 0;
        return alive();
    }
    Status getDeviceInfo(std::uint32_t& type, std::uint32_t& id) override
    {
        type = 5;
        id = 0x04036001;
        return alive();
    }
    Status eeRead(platform::FtdiProgramData& data) override
    {
        data.vendorId = 0x0403;
        data.productId = 0x6001;
        return alive();
    }

private:
    Status alive() const
    {
        return m_d.gone ? Status(platform::FtdiIoError) : Status(platform::FtdiOk);
    }
    FakeFtdiDevice& m_d;
};

/// Device 0 is the fake device; the node list is what listings see.
class FakeFtdiDeviceLibrary : public platform::FtdiLibrary
{
public:
    using Status = platform::FtdiStatus;

    void addNode(const char* description, const char* serial)
    {
        platform::FtdiDeviceNode node;
        std::strncpy(node.description, description, sizeof node.description - 1);
        std::strncpy(node.serialNumber, serial, sizeof node.serialNumber - 1);
        nodes.push_back(node);
    }
    Status createDeviceInfoList(std::uint32_t& count) override
    {
        count = std::uint32_t(nodes.size());
        return platform::FtdiOk;
    }
    Status getDeviceInfoList(platform::FtdiDeviceNode* out, std::uint32_t& count) override
    {
        count = std::min<std::uint32_t>(count, std::uint32_t(nodes.size()));
        std::copy_n(nodes.begin(), count, out);
        return platform::FtdiOk;
    }
    Status open(int index, std::unique_ptr<platform::FtdiHandle>& handle) override
    {
        if (index != 0 || device.gone)
            return platform::FtdiDeviceNotFound;
        handle = std::make_unique<FakeFtdiDeviceHandle>(device);
        return platform::FtdiOk;
    }
    Status openEx(const std::string&, std::uint32_t, std::unique_ptr<platform::FtdiHandle>&) override
    {
        return platform::FtdiDeviceNotFound;
    }
    Status setVidPid(std::uint32_t, std::uint32_t) override
    {
        return platform::FtdiOk;
    }

    FakeFtdiDevice device;
    std::vector<platform::FtdiDeviceNode> nodes;
};

} // namespace orvo::test
