#pragma once
// An OrvSB pot box at the report level for tests: answers the start-up probe and the serial
// link's configuration, keeps the serial data it is sent, and can be unplugged.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "orvo/orvo_orvsbdevice.h"
#include "orvo/orvo_orvsbport.h"
#include "orvo/platform/event.h"

namespace orvo::test {

using Report = std::vector<std::uint8_t>;

class FakeOrvSBBox
{
public:
    static constexpr const char* kPath = "/dev/hidraw-orvsb-test";

    /// Device to PC.
    void push(Report report)
    {
        std::lock_guard lock(m);
        report.resize(inLen, 0);
        input.push_back(std::move(report));
        readable.set();
        changed.notify_all();
    }
    /// Serial data as the box reports it: (status, byte) pairs after the count.
    void pushSerial(const std::vector<std::pair<std::uint8_t, std::uint8_t>>& pairs)
    {
        Report r{0, 3, static_cast<std::uint8_t>(2 * pairs.size())};
        for (auto [status, byte] : pairs)
        {
            r.push_back(status);
            r.push_back(byte);
        }
        push(r);
    }
    void unplug()
    {
        std::lock_guard lock(m);
        unplugged = true;
        present.clear();
        readable.set();
        changed.notify_all();
    }
    std::vector<Report> writtenReports()
    {
        std::lock_guard lock(m);
        return written;
    }
    std::string serialData()
    {
        std::lock_guard lock(m);
        return serial;
    }
    /// True once `count` reports were written within the bound.
    bool waitWritten(std::size_t count, std::chrono::milliseconds bound = std::chrono::seconds(5))
    {
        std::unique_lock lock(m);
        return changed.wait_for(lock, bound, [&] { return written.size() >= count; });
    }

    // Called by the device, on the link's worker thread; false when the write fails.
    bool onWrite(const Report& r)
    {
        std::unique_lock lock(m);
        written.push_back(r);
        changed.notify_all();
        const bool fail = writeFailures > 0;
        if (fail)
            --writeFailures;
        lock.unlock();
        if (fail)
            return false;
        if (r.size() < 3)
            return true;
        const std::uint8_t type = r[1];
        if ((type == 1 || type == 0) && r[2] == 0x02 && answerProbe && (type == 1) != bootMode)
        {
            Report answer{0, static_cast<std::uint8_t>(bootMode ? 0 : 1)};
            answer.resize(15, 0x11);
            push(answer);
        }
        else if (type == 0 && r[2] == 0x01)
        {
            std::lock_guard l(m);
            bootMode = false;
            restarted = true;
        }
        else if (type == 1 && r[2] == 0x06 && r[3] == 0x36 && answerConfiguration)
        {
            divisor = r[4];
            push(Report{0, 1, static_cast<std::uint8_t>(acceptConfiguration ? 0x06 : 0x15), 0});
        }
        else if (type == 3)
        {
            std::lock_guard l(m);
            serial.append(reinterpret_cast<const char*>(r.data() + 3), r[2]);
            if (unplugAfterSerialReport)
            {
                unplugged = true;
                present.clear();
                readable.set();
                changed.notify_all();
            }
        }
        return true;
    }

    std::mutex m;
    std::condition_variable changed;
    std::set<std::string> present{kPath};
    unsigned inLen = 64;
    unsigned outLen = 64;
    bool bootMode = false;
    bool restarted = false;
    int opensFailingAfterRestart = 0;
    bool answerProbe = true;
    bool answerConfiguration = true;
    bool acceptConfiguration = true;
    int writeFailures = 0;
    bool unplugged = false;
    /// Pulled out while the rest of a serial write is still to come.
    bool unplugAfterSerialReport = false;
    int opens = 0;
    std::uint8_t divisor = 0;
    std::vector<Report> written;
    std::deque<Report> input;
    std::string serial;
    platform::Event readable;
};

class FakeOrvSBDevice : public OrvSBDevice
{
public:
    /// Without a wait descriptor, reads wait out their time-outs as a blocking device does.
    explicit FakeOrvSBDevice(std::shared_ptr<FakeOrvSBBox> box, bool waitable = true)
        : m_box(std::move(box)), m_waitable(waitable)
    {
    }
    ~FakeOrvSBDevice() override
    {
        close();
    }

    int openPath(const std::string& path) override
    {
        std::lock_guard lock(m_box->m);
        ++m_box->opens;
        if (!m_box->present.count(path))
            return CannotOpen;
        if (m_box->restarted && m_box->opensFailingAfterRestart > 0)
        {
            --m_box->opensFailingAfterRestart;
            return CannotOpen;
        }
        m_node = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        return Done;
    }
    int close() override
    {
        if (m_node < 0)
            return NotOpen;
        ::close(m_node);
        m_node = -1;
        return Done;
    }
    bool isOpen() const override
    {
        return m_node >= 0;
    }
    unsigned inputReportLength() const override
    {
        return m_box->inLen;
    }
    unsigned outputReportLength() const override
    {
        return m_box->outLen;
    }
    bool flush() override
    {
        return true;
    }
    int write(const std::uint8_t* report) override
    {
        if (m_node < 0)
            return NotOpen;
        {
            std::lock_guard lock(m_box->m);
            if (m_box->unplugged)
                return IoFailure;
        }
        return m_box->onWrite(Report(report, report + m_box->outLen)) ? Done : IoFailure;
    }
    int read(std::uint8_t* report, int timeoutMs) override
    {
        if (m_node < 0)
            return NotOpen;
        std::unique_lock lock(m_box->m);
        if (!m_waitable)
            m_box->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [&] { return m_box->unplugged || !m_box->input.empty(); });
        if (m_box->unplugged)
            return IoFailure;
        if (m_box->input.empty())
            return Timeout;
        const Report r = m_box->input.front();
        m_box->input.pop_front();
        std::copy(r.begin(), r.end(), report);
        if (m_box->input.empty())
            m_box->readable.reset();
        m_box->changed.notify_all();
        return Done;
    }
    int waitFd() const override
    {
        return m_node >= 0 && m_waitable ? m_box->readable.fd() : -1;
    }
    int handle() const override
    {
        return m_waitable ? m_node : -1;
    }

private:
    std::shared_ptr<FakeOrvSBBox> m_box;
    bool m_waitable;
    int m_node = -1;
};

// Boxes by serial number, each at its own path.
class FakeOrvSBSource : public OrvSBPort::DeviceSource
{
public:
    std::shared_ptr<FakeOrvSBBox> add(const std::string& serial)
    {
        auto box = std::make_shared<FakeOrvSBBox>();
        box->present = {"/dev/hidraw-" + serial};
        boxes[serial] = box;
        return box;
    }
    bool find(const String& serial, std::string& path) override
    {
        const auto it = boxes.find(ToUtf8(serial));
        if (it == boxes.end())
            return false;
        found = it->second;
        path = *found->present.begin();
        return true;
    }
    std::unique_ptr<OrvSBDevice> createDevice() override
    {
        return std::make_unique<FakeOrvSBDevice>(found);
    }
    std::vector<String> serials() const
    {
        std::vector<String> out;
        for (const auto& [serial, box] : boxes)
            out.push_back(FromUtf8(serial));
        return out;
    }

    std::map<std::string, std::shared_ptr<FakeOrvSBBox>> boxes;
    std::shared_ptr<FakeOrvSBBox> found;
};

} // namespace orvo::test
