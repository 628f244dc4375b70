#pragma once
// An FTDI adapter library for tests: a device list, one adapter behind it at the byte level,
// and the id hand-overs the library was given.

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "orvo/platform/ftdi.h"

namespace orvocom::test {

struct FakeFtdiAdapter
{
    std::deque<std::uint8_t> rx;
    std::string tx;
    bool responding = true;
    std::uint32_t baudRate = 0;
    int purges = 0;
    bool open = false;
};

class FakeFtdiHandle : public orvo::platform::FtdiHandle
{
public:
    explicit FakeFtdiHandle(FakeFtdiAdapter& a) : m_a(a)
    {
        m_a.open = true;
    }
    ~FakeFtdiHandle() override
    {
        m_a.open = false;
    }
    using Status = orvo::platform::FtdiStatus;
    Status setUsbParameters(std::uint32_t, std::uint32_t) override
    {
        return 0;
    }
    Status setDataCharacteristics(orvo::platform::FtdiWordLength, orvo::platform::FtdiStopBits,
                                  orvo::platform::FtdiParity) override
    {
        return 0;
    }
    Status setBaudRate(std::uint32_t b) override
    {
        m_a.baudRate = b;
        return 0;
    }
    Status setFlowControl(orvo::platform::FtdiFlowControl, std::uint8_t, std::uint8_t) override
    {
        return 0;
    }
    Status setTimeouts(std::uint32_t, std::uint32_t) override
    {
        return 0;
    }
    Status setLatencyTimer(std::uint8_t) override
    {
        return 0;
    }
    Status getQueueStatus(std::uint32_t& rx) override
    {
        rx = static_cast<std::uint32_t>(m_a.rx.size());
        return 0;
    }
    Status getStatus(std::uint32_t& rx, std::uint32_t& tx, std::uint32_t& ev) override
    {
        tx = ev = 0;
        return getQueueStatus(rx);
    }
    // The read time-out has run out once the queue is empty.
    Status read(void* buffer, std::uint32_t length, std::uint32_t& got) override
    {
        got = 0;
        auto* out = static_cast<std::uint8_t*>(buffer);
        while (got < length && !m_a.rx.empty())
        {
            out[got++] = m_a.rx.front();
            m_a.rx.pop_front();
        }
        return 0;
    }
    Status write(const void* data, std::uint32_t length, std::uint32_t& written) override
    {
        written = length;
        m_a.tx.append(static_cast<const char*>(data), length);
        return 0;
    }
    Status purge(std::uint32_t mask) override
    {
        if (mask & orvo::platform::FtdiPurgeRx)
            m_a.rx.clear();
        ++m_a.purges;
        return 0;
    }
    Status setBreakOn() override
    {
        return 0;
    }
    Status setBreakOff() override
    {
        return 0;
    }
    Status setDtr() override
    {
        return 0;
    }
    Status clrDtr() override
    {
        return 0;
    }
    Status setRts() override
    {
        return 0;
    }
    Status clrRts() override
    {
        return 0;
    }
    Status getModemStatus(std::uint32_t& lines) override
    {
        lines = 0;
        return 0;
    }
    Status getDeviceInfo(std::uint32_t& type, std::uint32_t& id) override
    {
        type = 5;
        id = 0x04036001;
        return m_a.responding ? Status(0) : Status(orvo::platform::FtdiIoError);
    }
    Status eeRead(orvo::platform::FtdiProgramData& d) override
    {
        d.vendorId = 0x0403;
        d.productId = 0x6001;
        return 0;
    }

private:
    FakeFtdiAdapter& m_a;
};

class FakeFtdiLibrary : public orvo::platform::FtdiLibrary
{
public:
    using Status = orvo::platform::FtdiStatus;

    void addDevice(const char* serial)
    {
        orvo::platform::FtdiDeviceNode node;
        std::strncpy(node.serialNumber, serial, sizeof node.serialNumber - 1);
        nodes.push_back(node);
    }
    Status createDeviceInfoList(std::uint32_t& count) override
    {
        count = static_cast<std::uint32_t>(nodes.size());
        return listStatus;
    }
    Status getDeviceInfoList(orvo::platform::FtdiDeviceNode* out, std::uint32_t& count) override
    {
        count = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(nodes.size()));
        std::copy_n(nodes.begin(), count, out);
        return listStatus;
    }
    // Only the last device of the list is the adapter the test plays.
    Status open(int index, std::unique_ptr<orvo::platform::FtdiHandle>& handle) override
    {
        opened.push_back(index);
        if (nodes.empty() || index != int(nodes.size()) - 1)
            return orvo::platform::FtdiDeviceNotFound;
        handle = std::make_unique<FakeFtdiHandle>(adapter);
        return 0;
    }
    Status openEx(const std::string&, std::uint32_t, std::unique_ptr<orvo::platform::FtdiHandle>&) override
    {
        return orvo::platform::FtdiDeviceNotFound;
    }
    Status setVidPid(std::uint32_t v, std::uint32_t p) override
    {
        registered.emplace_back(v, p);
        if (answerAfterRegistration)
            adapter.responding = true;
        return 0;
    }

    FakeFtdiAdapter adapter;
    std::vector<orvo::platform::FtdiDeviceNode> nodes;
    Status listStatus = 0;
    std::vector<int> opened;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> registered;
    bool answerAfterRegistration = false;
};

} // namespace orvocom::test
