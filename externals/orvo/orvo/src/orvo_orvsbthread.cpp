#include "orvo/orvo_orvsbthread.h"

#include "orvo/orvo_exception.h"
#include "orvo/platform/clock.h"
#include "orvo/platform/event.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace orvo {

namespace {

constexpr int kDefaultWaitMs = 5000;
// How long a device without a wait descriptor may keep the worker in one read.
constexpr int kPolledReadMs = 5;
constexpr std::uint8_t kProbe = 0x02;
constexpr std::uint8_t kLeaveBoot = 0x01;
constexpr std::uint8_t kConfigure = 0x06;
constexpr std::uint8_t kSerialLink = 0x36;
constexpr std::uint8_t kAccepted = 0x06;

} // namespace

std::uint8_t OrvSBThread::baudDivisor(std::uint32_t baudRate)
{
    switch (baudRate)
    {
    case 9600: return 207;
    case 14400: return 138;
    case 19200: return 103;
    case 28800: return 68;
    case 38400: return 51;
    case 57600: return 34;
    case 115200: return 16;
    default: return 0;
    }
}

OrvSBThread::OrvSBThread(OrvSBPort* owner, std::unique_ptr<OrvSBDevice> device)
    : m_owner(owner), m_device(std::move(device))
{
    m_settings.baudRate = 38400;
    try
    {
        m_notifier.create();
        m_notifier.handleRemoved.connect([this](DeviceNotifier::Handle h) { onHandleRemoved(h); });
    }
    catch (const Exception&)
    {
        // Without broadcasts an unplugged box is still noticed: its reads fail.
    }
}

OrvSBThread::~OrvSBThread()
{
    close();
}

CommsErrors OrvSBThread::mapOpenCode(int code) const
{
    switch (code)
    {
    case OrvSBDevice::Done: return ErrorNone;
    case OrvSBDevice::NotOpen:
    case OrvSBDevice::CannotOpen: return ErrorInvalidPort;
    case OrvSBDevice::Timeout: return ErrorTimeout;
    default: return ErrorFailed;
    }
}

CommsErrors OrvSBThread::open(const std::string& path)
{
    if (hasThread() || isDeviceOpen())
        close();
    m_deviceRemoved = false;
    int code;
    {
        std::lock_guard lock(m_mutex);
        code = m_device->openPath(path);
    }
    if (code != OrvSBDevice::Done)
        return mapOpenCode(code);
    if (!m_wake)
    {
        try
        {
            m_wake = std::make_unique<platform::Event>();
        }
        catch (const std::exception&)
        {
            close();
            return ErrorFailed;
        }
    }
    const std::uint8_t divisor = baudDivisor(settings().baudRate);
    if (divisor == 0)
    {
        close();
        return ErrorInvalidSettings;
    }

    start();
    CommsErrors result = send(CommandChannel, &kProbe, 1, nullptr);
    if (result)
    {
        close();
        return result;
    }
    std::uint8_t answer[13] = {};
    std::uint8_t answerType = AnyType;
    if (receiveAny(answer, sizeof answer, &answerType, nullptr))
    {
        // A box in its start-up mode may listen on the boot channel only.
        send(BootChannel, &kProbe, 1, nullptr);
        receiveAny(answer, sizeof answer, &answerType, nullptr);
    }
    if (answerType == BootChannel)
    {
        result = send(BootChannel, &kLeaveBoot, 1, nullptr);
        if (result)
        {
            close();
            return result;
        }
        // The box restarts and comes back as a new device under the same path.
        stop();
        {
            std::lock_guard lock(m_mutex);
            m_device->close();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        auto reopen = [&] {
            std::lock_guard lock(m_mutex);
            return m_device->openPath(path);
        };
        code = reopen();
        if (code != OrvSBDevice::Done)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            for (int attempt = 0; attempt < 50 && code != OrvSBDevice::Done; ++attempt)
            {
                code = reopen();
                if (code != OrvSBDevice::Done)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        if (code != OrvSBDevice::Done)
        {
            close();
            return mapOpenCode(code);
        }
        purge();
        start();
    }
    else
        purge();

    std::uint8_t reply[2] = {};
    result = sendConfiguration(divisor, reply);
    if (result)
    {
        close();
        return result;
    }
    if (reply[0] != kAccepted)
    {
        close();
        return ErrorFailed;
    }
    std::lock_guard lock(m_mutex);
    m_path = path;
    m_notifier.unregisterHandle();
    if (m_device->handle() >= 0)
        m_notifier.registerHandle(m_device->handle());
    return ErrorNone;
}

CommsErrors OrvSBThread::sendConfiguration(std::uint8_t divisor, std::uint8_t* reply)
{
    const std::uint8_t command[] = {kConfigure, kSerialLink, divisor, 0x00};
    const CommsErrors result = send(CommandChannel, command, sizeof command, nullptr);
    if (result)
        return result;
    std::uint8_t ignored[2];
    return receive(CommandChannel, reply ? reply : ignored, 2, nullptr);
}

void OrvSBThread::close()
{
    stop();
    std::lock_guard lock(m_mutex);
    closeLocked();
}

void OrvSBThread::closeLocked()
{
    m_notifier.unregisterHandle();
    m_path.clear();
    if (m_device->isOpen())
        m_device->close();
    // Reports of a device that is gone mean nothing to the next one.
    m_incoming.clear();
    failPending(ErrorFailed | ErrorCancelled);
}

void OrvSBThread::failPending(CommsErrors result)
{
    auto fail = [&](const SlotPtr& slot) {
        slot->result |= result;
        slot->done = true;
        slot->reports.clear();
    };
    for (const SlotPtr& slot : m_pendingWrites)
        fail(slot);
    for (const SlotPtr& slot : m_pendingReads)
        fail(slot);
    if (m_writing && !isRunning())
    {
        fail(m_writing);
        m_writing.reset();
    }
    m_pendingWrites.clear();
    m_pendingReads.clear();
    m_lastMatched.reset();
    m_writeDone.notify_all();
    m_readDone.notify_all();
}

CommsErrors OrvSBThread::configure(const SerialPortBase::Settings& settings)
{
    std::uint8_t divisor;
    {
        std::lock_guard lock(m_mutex);
        m_settings = settings;
        divisor = baudDivisor(settings.baudRate);
    }
    if (divisor == 0)
        return ErrorInvalidSettings;
    if (!isRunning())
        return ErrorNone;
    return sendConfiguration(divisor, nullptr);
}

SerialPortBase::Settings OrvSBThread::settings()
{
    std::lock_guard lock(m_mutex);
    return m_settings;
}

void OrvSBThread::setReadTimeout(unsigned ms)
{
    std::lock_guard lock(m_mutex);
    m_settings.readTimeoutConstantMs = ms;
}

void OrvSBThread::setEncoderHandler(EncoderHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_encoderHandler = std::move(handler);
}

bool OrvSBThread::isDeviceOpen()
{
    std::lock_guard lock(m_mutex);
    return m_device->isOpen();
}

void OrvSBThread::requestStop()
{
    if (m_wake)
        m_wake->set();
}

void OrvSBThread::waitSlot(const SlotPtr& slot, std::condition_variable& cv, std::unique_lock<std::mutex>& lock)
{
    const int timeoutMs = slot->timeoutMs == 0 ? kDefaultWaitMs : slot->timeoutMs;
    if (timeoutMs < 0)
    {
        cv.wait(lock, [&] { return slot->done; });
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!cv.wait_until(lock, deadline, [&] { return slot->done; }))
    {
        slot->done = true;
        slot->result |= ErrorTimeout;
    }
}

CommsErrors OrvSBThread::send(std::uint8_t type, const void* data, unsigned length, unsigned* sent)
{
    if (sent)
        *sent = 0;
    unsigned reportLength;
    {
        std::lock_guard lock(m_mutex);
        if (!m_device->isOpen())
            return ErrorInvalidPort;
        reportLength = m_device->outputReportLength();
    }
    if (reportLength <= 3)
        return ErrorInvalidPort;
    const unsigned capacity = reportLength - 3;
    if (length == 0)
        return ErrorNone;

    auto slot = std::make_shared<Slot>();
    slot->type = type;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (type == SerialData)
    {
        for (unsigned at = 0; at < length; at += capacity)
        {
            const unsigned n = std::min(capacity, length - at);
            Report report{0, SerialData, static_cast<std::uint8_t>(n)};
            report.insert(report.end(), bytes + at, bytes + at + n);
            slot->reports.push_back(std::move(report));
        }
    }
    else
    {
        Report report{0, type};
        report.insert(report.end(), bytes, bytes + length);
        slot->reports.push_back(std::move(report));
    }

    std::unique_lock lock(m_mutex);
    if (!m_device->isOpen())
        return ErrorInvalidPort;
    m_pendingWrites.push_back(slot);
    if (m_wake)
        m_wake->set();
    waitSlot(slot, m_writeDone, lock);
    m_pendingWrites.remove(slot);
    const unsigned moved = std::min<unsigned long long>(length, 1ull * slot->count * capacity);
    if (sent)
        *sent = moved;
    CommsErrors result = slot->result;
    if (moved < length)
        result |= ErrorFailed;
    return result;
}

CommsErrors OrvSBThread::sendWithPrefix(std::uint8_t type, std::uint8_t prefix, const void* data, unsigned length,
                                        unsigned* sent)
{
    std::vector<std::uint8_t> bytes{prefix};
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + length);
    unsigned moved = 0;
    const CommsErrors result = send(type, bytes.data(), static_cast<unsigned>(bytes.size()), &moved);
    if (sent)
        *sent = moved > 0 ? moved - 1 : 0;
    return result;
}

CommsErrors OrvSBThread::receive(std::uint8_t type, void* buffer, unsigned length, unsigned* count)
{
    if (count)
        *count = 0;
    std::unique_lock lock(m_mutex);
    if (!m_device->isOpen() || m_device->inputReportLength() <= 3)
        return ErrorInvalidPort;
    if (length == 0)
        return ErrorNone;
    auto slot = std::make_shared<Slot>();
    slot->type = type;
    slot->wanted = type == SerialData ? 2 * length : length;
    slot->count = length;
    slot->timeoutMs = static_cast<int>(m_settings.readTimeoutConstantMs + length * m_settings.readTimeoutPerByteMs + 60);
    const CommsErrors result = receiveSlot(slot, lock);

    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t n = slot->data.size();
    CommsErrors final = result;
    if (type == SerialData)
    {
        if (n % 2 != 0)
        {
            --n;
            final |= ErrorFailed;
        }
        n /= 2;
        for (std::size_t i = 0; i < n; ++i)
        {
            const std::uint8_t status = slot->data[2 * i];
            if (status & 0x01)
                final |= ErrorRxParity;
            if (status & 0x02)
                final |= ErrorRxOver;
            if (status & 0x04)
                final |= ErrorFrame;
            out[i] = slot->data[2 * i + 1];
        }
    }
    else
        std::copy(slot->data.begin(), slot->data.begin() + static_cast<std::ptrdiff_t>(n), out);
    if (n < length)
        final |= ErrorIncomplete;
    if (count)
        *count = static_cast<unsigned>(n);
    return final;
}

CommsErrors OrvSBThread::receiveAny(void* buffer, unsigned length, std::uint8_t* type, unsigned* count)
{
    if (count)
        *count = 0;
    std::unique_lock lock(m_mutex);
    if (!m_device->isOpen() || m_device->inputReportLength() <= 3)
        return ErrorInvalidPort;
    auto slot = std::make_shared<Slot>();
    slot->type = AnyType;
    slot->wanted = length;
    slot->count = length;
    slot->timeoutMs = static_cast<int>(m_settings.readTimeoutConstantMs + length * m_settings.readTimeoutPerByteMs + 60);
    CommsErrors result = receiveSlot(slot, lock);
    const std::size_t n = std::min<std::size_t>(slot->data.size(), length);
    std::copy(slot->data.begin(), slot->data.begin() + static_cast<std::ptrdiff_t>(n), static_cast<std::uint8_t*>(buffer));
    if (n < length)
        result |= ErrorIncomplete;
    if (type)
        *type = slot->receivedType;
    if (count)
        *count = static_cast<unsigned>(n);
    return result;
}

CommsErrors OrvSBThread::receiveSlot(const SlotPtr& slot, std::unique_lock<std::mutex>& lock)
{
    m_pendingReads.push_back(slot);
    sortIncoming();
    if (!slot->done)
        waitSlot(slot, m_readDone, lock);
    m_pendingReads.remove(slot);
    if (m_lastMatched == slot)
        m_lastMatched.reset();
    return slot->result;
}

void OrvSBThread::purge()
{
    std::lock_guard lock(m_mutex);
    for (const SlotPtr& slot : m_pendingReads)
    {
        slot->result |= ErrorFailed;
        slot->done = true;
    }
    m_pendingReads.clear();
    m_lastMatched.reset();
    m_incoming.clear();
    m_readDone.notify_all();
}

void OrvSBThread::sortIncoming()
{
    bool anyDone = false;
    std::deque<Report> kept;
    while (!m_incoming.empty())
    {
        Report report = std::move(m_incoming.front());
        m_incoming.pop_front();
        if (report.size() < 2)
            continue;
        const std::uint8_t type = report[1];
        if (type == EncoderReport)
        {
            handleEncoders(report);
            continue;
        }
        auto fits = [type](const SlotPtr& s) { return !s->done && (s->type == type || s->type == AnyType); };
        SlotPtr target;
        if (m_lastMatched && fits(m_lastMatched))
            target = m_lastMatched;
        else
        {
            const auto it = std::find_if(m_pendingReads.begin(), m_pendingReads.end(), fits);
            if (it != m_pendingReads.end())
                target = *it;
        }
        if (!target)
        {
            kept.push_back(std::move(report));
            continue;
        }
        m_lastMatched = target;
        const bool rest = consume(target, report);
        anyDone = anyDone || target->done;
        if (rest)
            m_incoming.push_front(std::move(report));
    }
    m_incoming = std::move(kept);
    if (anyDone)
        m_readDone.notify_all();
}

bool OrvSBThread::consume(const SlotPtr& slot, Report& report)
{
    if (slot->type != SerialData)
    {
        slot->receivedType = report[1];
        if (report.size() >= 2 + slot->wanted)
            slot->data.assign(report.begin() + 2, report.begin() + 2 + slot->wanted);
        slot->done = true;
        return false;
    }
    // A count beyond the report's end is cut to what the report holds.
    const std::size_t held = report.size() >= 3 ? report.size() - 3 : 0;
    const std::size_t n = report.size() >= 3 ? std::min<std::size_t>(report[2], held) : 0;
    if (n % 2 != 0)
    {
        slot->result |= ErrorFailed;
        slot->done = true;
        return false;
    }
    const std::size_t take = std::min(n, slot->wanted - slot->data.size());
    slot->data.insert(slot->data.end(), report.begin() + 3, report.begin() + 3 + static_cast<std::ptrdiff_t>(take));
    if (slot->data.size() >= slot->wanted)
        slot->done = true;
    if (take == n)
        return false;
    report.erase(report.begin() + 3, report.begin() + 3 + static_cast<std::ptrdiff_t>(take));
    report[2] = static_cast<std::uint8_t>(n - take);
    report.resize(3 + (n - take));
    return true;
}

void OrvSBThread::handleEncoders(const Report& report)
{
    if (report.size() < 3 || report.size() < 3u + report[2])
        return;
    const std::size_t channels = report[2];
    if (m_encoderValues.size() < channels)
        m_encoderValues.resize(channels, 0);
    const std::uint64_t time = std::uint64_t(platform::tickCountMs()) * 1000;
    for (std::size_t i = 0; i < channels; ++i)
    {
        const std::uint8_t value = report[3 + i];
        if (value == m_encoderValues[i])
            continue;
        m_encoderValues[i] = value;
        if (!m_encoderHandler)
            continue;
        OrvSBRotaryEncoder e;
        e.source = m_owner;
        e.channel = static_cast<std::uint32_t>(i);
        const std::int32_t magnitude = value & 0x3F;
        e.delta = (value & 0x40) ? magnitude : -magnitude;
        e.pressed = (value & 0x80) ? 1 : 0;
        e.time = time;
        m_encoderHandler(e);
    }
}

void OrvSBThread::onHandleRemoved(DeviceNotifier::Handle handle)
{
    // Called while the worker pumps the notifier, with the mutex held.
    if (m_device->isOpen() && handle == m_device->handle())
        m_deviceRemoved = true;
}

void OrvSBThread::writeNext()
{
    Report report;
    {
        std::lock_guard lock(m_mutex);
        if (!m_writing)
        {
            const auto it = std::find_if(m_pendingWrites.begin(), m_pendingWrites.end(),
                                         [](const SlotPtr& s) { return !s->done; });
            if (it == m_pendingWrites.end())
                return;
            m_writing = *it;
            m_pendingWrites.erase(it);
        }
        // A sender whose wait ran out has gone: the rest of its reports are not sent.
        if (m_writing->done || m_writing->reports.empty())
        {
            m_writing->done = true;
            m_writeDone.notify_all();
            m_writing.reset();
            return;
        }
        report = m_writing->reports.front();
    }
    report.resize(m_device->outputReportLength(), 0);
    const int code = m_device->write(report.data());
    std::lock_guard lock(m_mutex);
    if (code == OrvSBDevice::Done)
    {
        if (!m_writing->reports.empty())
            m_writing->reports.pop_front();
        ++m_writing->count;
        if (!m_writing->reports.empty() && !m_writing->done)
            return;
    }
    else
    {
        m_writing->result |= ErrorFailed;
        m_writing->reports.clear();
    }
    m_writing->done = true;
    m_writeDone.notify_all();
    m_writing.reset();
}

void OrvSBThread::run()
{
    setThreadName(String(L"OrvSBThread"));
    m_device->flush();
    Report report(m_device->inputReportLength());
    bool removed = false;
    while (isRunning())
    {
        writeNext();
        bool writing;
        {
            std::lock_guard lock(m_mutex);
            writing = m_writing || std::any_of(m_pendingWrites.begin(), m_pendingWrites.end(),
                                               [](const SlotPtr& s) { return !s->done; });
        }
        // A device without a descriptor to wait on is read with a short time-out instead.
        const int deviceFd = m_device->waitFd();
        const int fds[] = {deviceFd, m_wake->fd(), m_notifier.fd()};
        platform::waitForAny(fds, 3, writing || deviceFd < 0 ? 0 : 1000);
        // Reset before looking at the queues, so a wake that follows is not lost.
        m_wake->reset();
        if (fds[2] >= 0 && platform::isReadable(fds[2]))
        {
            std::lock_guard lock(m_mutex);
            while (m_notifier.pumpMessages())
            {
            }
        }
        if (m_deviceRemoved)
        {
            removed = true;
            break;
        }
        if (deviceFd < 0 || platform::isReadable(deviceFd))
        {
            std::fill(report.begin(), report.end(), 0);
            const int code = m_device->read(report.data(), deviceFd < 0 && !writing ? kPolledReadMs : 0);
            if (code == OrvSBDevice::IoFailure)
            {
                removed = true;
                break;
            }
            if (code == OrvSBDevice::Done)
            {
                std::lock_guard lock(m_mutex);
                if (m_incoming.size() >= kMaxQueuedReports)
                    m_incoming.pop_front();
                m_incoming.push_back(report);
            }
        }
        std::lock_guard lock(m_mutex);
        sortIncoming();
    }
    if (removed)
    {
        // The box was unplugged: nobody need wait for it any longer.
        std::lock_guard lock(m_mutex);
        m_deviceRemoved = true;
        m_notifier.unregisterHandle();
        m_device->close();
        if (m_writing)
        {
            m_writing->result |= ErrorFailed;
            m_writing->done = true;
            m_writing.reset();
        }
        failPending(ErrorFailed);
    }
}

} // namespace orvo
