// Input reports of an OrvSB pot box from arbitrary bytes, through the link's worker: the
// start-up answers, serial data with its line-status bytes, commands and encoder reports.
// Whatever the box sends, every transfer ends with data or an error word, and encoder events
// name a channel the report carried.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "orvo/orvo_orvsbdevice.h"
#include "orvo/orvo_orvsbthread.h"

namespace {

using Report = std::vector<std::uint8_t>;

// The script: the input report length, then groups of reports, each released by one written
// report (or a quiet spell); once every group is out and read, the box is unplugged so that no
// wait is left open.
// For each group the harness asks for as much as it holds, so that reads seldom wait.
struct Script
{
    struct Expect
    {
        unsigned serialBytes = 0;
        unsigned otherReports = 0;
    };

    unsigned inputLength = 64;
    std::deque<std::deque<Report>> groups;
    std::vector<Expect> expected;
    std::size_t channels = 0; // the most encoder channels any report carries

    Script(const std::uint8_t* data, std::size_t size)
    {
        const std::uint8_t* end = data + size;
        if (data < end)
            inputLength = 4 + *data++ % 61;
        while (data < end) {
            std::deque<Report> group;
            Expect e;
            for (unsigned n = *data++ % 5; n > 0 && data < end; --n) {
                Report r(inputLength, 0);
                for (std::size_t i = 0; i < r.size() && data < end; ++i)
                    r[i] = *data++;
                // A box in its start-up mode restarts, which takes real seconds: not here.
                if (r[1] == orvo::OrvSBThread::BootChannel)
                    r[1] = orvo::OrvSBThread::CommandChannel;
                if (r[1] == orvo::OrvSBThread::EncoderReport)
                    channels = std::max<std::size_t>(channels, r[2]);
                else if (r[1] == orvo::OrvSBThread::SerialData)
                    e.serialBytes += std::min<unsigned>(r[2], inputLength - 3) / 2;
                else
                    ++e.otherReports;
                group.push_back(std::move(r));
            }
            groups.push_back(std::move(group));
            expected.push_back(e);
        }
    }
};

class ScriptedBox : public orvo::OrvSBDevice
{
public:
    /// The script of the next session; the box keeps no reports of the one before.
    void play(Script& script)
    {
        std::lock_guard lock(m_mutex);
        m_script = &script;
        m_ready.clear();
        m_quietPolls = 0;
    }

    int openPath(const std::string&) override
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        return Done;
    }
    int close() override
    {
        std::lock_guard lock(m_mutex);
        const bool was = m_open;
        m_open = false;
        return was ? Done : NotOpen;
    }
    bool isOpen() const override
    {
        std::lock_guard lock(m_mutex);
        return m_open;
    }
    unsigned inputReportLength() const override
    {
        return m_script->inputLength;
    }
    unsigned outputReportLength() const override
    {
        return 64;
    }
    bool flush() override
    {
        return true;
    }
    int write(const std::uint8_t*) override
    {
        std::lock_guard lock(m_mutex);
        releaseGroup();
        return Done;
    }
    // Waits at most a millisecond (a device may answer before its time-out), and a box that
    // stays quiet for a few polls sends its next group unasked, so that a read the script does
    // not answer costs milliseconds rather than its whole time-out.
    int read(std::uint8_t* report, int timeoutMs) override
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::milliseconds(std::min(timeoutMs, 1)), [&] { return !m_ready.empty(); });
        if (m_ready.empty()) {
            if (m_script->groups.empty())
                return IoFailure;
            if (++m_quietPolls >= 3)
                releaseGroup();
            return Timeout;
        }
        std::copy(m_ready.front().begin(), m_ready.front().end(), report);
        m_ready.pop_front();
        return Done;
    }
    int waitFd() const override
    {
        return -1;
    }
    int handle() const override
    {
        return -1;
    }

private:
    void releaseGroup()
    {
        m_quietPolls = 0;
        if (!m_script->groups.empty()) {
            for (Report& r : m_script->groups.front())
                m_ready.push_back(std::move(r));
            m_script->groups.pop_front();
        }
        m_changed.notify_all();
    }

    Script* m_script = nullptr;
    int m_quietPolls = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Report> m_ready;
    bool m_open = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One link for the process, opened afresh for every input: its device-change listener is
    // costly to make.
    static ScriptedBox* box = nullptr;
    static orvo::OrvSBThread& link = *[] {
        auto device = std::make_unique<ScriptedBox>();
        box = device.get();
        auto* made = new orvo::OrvSBThread(nullptr, std::move(device));
        // The shortest waits the link allows, for reads the script leaves unanswered.
        orvo::SerialPortBase::Settings settings = made->settings();
        settings.readTimeoutConstantMs = 0;
        settings.readTimeoutPerByteMs = 0;
        made->configure(settings);
        return made;
    }();

    Script script(data, size);
    const std::size_t channels = script.channels;
    const std::vector<Script::Expect> expected = script.expected;
    box->play(script);
    link.setEncoderHandler([channels](const orvo::OrvSBRotaryEncoder& e) {
        if (e.channel >= channels || e.delta < -63 || e.delta > 63 || e.pressed > 1)
            std::abort();
    });
    if (link.open("scripted") == orvo::CommsErrors()) {
        // Each written byte releases the next group (the first two answered the start-up).
        for (std::size_t g = 2; g < expected.size() && link.isDeviceOpen(); ++g) {
            std::uint8_t buffer[256];
            unsigned count = 0;
            link.writeSerial("x", 1, &count);
            const unsigned serial = std::min<unsigned>(expected[g].serialBytes, sizeof buffer);
            if (serial > 0 && link.readSerial(buffer, serial, &count) == orvo::CommsErrors() && count != serial)
                std::abort(); // success delivers all that was asked for
            for (unsigned i = 0; i < expected[g].otherReports; ++i) {
                std::uint8_t type = 0;
                link.receiveAny(buffer, 13, &type, &count);
                if (count > 13)
                    std::abort();
            }
        }
    }
    link.close();
    link.setEncoderHandler(nullptr);
    return 0;
}
