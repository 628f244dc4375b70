#include "orvo/orvo_portbase.h"

#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "orvo/orvo_serialportbase.h"
#include "orvo_test_recordingsink.h"

namespace {

// Answers reads from a script of (bytes delivered, result) steps; records every call.
class ScriptedPort : public orvo::SerialPortBase
{
public:
    struct Step
    {
        unsigned bytes;
        orvo::CommsErrors result;
    };

    bool isOpen() const override
    {
        return open;
    }
    using PortBase::status;
    orvo::CommsErrors status(unsigned& waiting) override
    {
        waiting = bytesWaiting;
        return statusResult;
    }
    void purge() override
    {
        ++purges;
    }
    orvo::CommsErrors read(void* buffer, unsigned length, unsigned* got, orvo::PortCanRunChecker&) override
    {
        readLengths.push_back(length);
        Step s = steps.empty() ? Step{0, orvo::ErrorTimeout} : steps.front();
        if (!steps.empty())
            steps.pop_front();
        s.bytes = std::min(s.bytes, length);
        auto* out = static_cast<std::uint8_t*>(buffer);
        for (unsigned i = 0; i < s.bytes; ++i)
            out[i] = static_cast<std::uint8_t>(next++);
        if (got)
            *got = s.bytes;
        return s.result;
    }
    orvo::CommsErrors write(const void* data, unsigned length, unsigned* written) override
    {
        writeData = data;
        writeLength = length;
        if (written)
            *written = writeCount ? *writeCount : length;
        return writeResult;
    }
    orvo::CommsErrors configure(const Settings& s) override
    {
        configured.push_back(s);
        return orvo::ErrorNone;
    }
    orvo::CommsErrors setTimeouts(unsigned ms) override
    {
        timeouts.push_back(ms);
        return orvo::ErrorNone;
    }
    orvo::CommsErrors setControlLines(LineOperation) override
    {
        return orvo::ErrorNone;
    }
    unsigned modemStatus() override
    {
        return 0;
    }
    void drain(unsigned quietMs, unsigned timeoutMs, orvo::PortCanRunChecker& checker) override
    {
        drains.push_back(quietMs);
        PortBase::drain(quietMs, timeoutMs, checker);
    }
    void setRecord(const Settings& s)
    {
        m_settings = s;
    }

    bool open = true;
    unsigned bytesWaiting = 0;
    orvo::CommsErrors statusResult;
    std::deque<Step> steps;
    std::vector<unsigned> readLengths;
    int purges = 0;
    int next = 1;
    const void* writeData = reinterpret_cast<const void*>(1);
    unsigned writeLength = 99;
    const unsigned* writeCount = nullptr;
    orvo::CommsErrors writeResult;
    std::vector<Settings> configured;
    std::vector<unsigned> timeouts;
    std::vector<unsigned> drains;
};

// Allows a fixed number of calls.
class CountingChecker : public orvo::PortCanRunChecker
{
public:
    explicit CountingChecker(int allowed) : m_allowed(allowed) {}
    bool canRun() override
    {
        return m_allowed-- > 0;
    }

private:
    int m_allowed;
};

TEST(PortBaseReadAppend, RetriesPartialReadsAndCutsOnError)
{
    ScriptedPort port;
    orvo::PortCanRunCheckerAlways always;
    std::vector<std::uint8_t> bytes{0xAA};

    port.steps = {{2, orvo::ErrorNone}, {3, orvo::ErrorNone}};
    EXPECT_EQ(orvo::CommsErrors(), port.readAppend(bytes, 5, always));
    EXPECT_EQ((std::vector<std::uint8_t>{0xAA, 1, 2, 3, 4, 5}), bytes);
    EXPECT_EQ((std::vector<unsigned>{5, 3}), port.readLengths);

    port.steps = {{1, orvo::ErrorNone}, {1, orvo::ErrorTimeout | orvo::ErrorIncomplete}};
    EXPECT_EQ(orvo::ErrorTimeout | orvo::ErrorIncomplete, port.readAppend(bytes, 4, always));
    EXPECT_EQ(8u, bytes.size()) << "cut to what arrived";
}

TEST(PortBaseReadAppend, StoppedCheckerKeepsZeroTail)
{
    ScriptedPort port;
    std::vector<std::uint8_t> bytes;
    CountingChecker none(0);
    EXPECT_EQ(orvo::CommsErrors(), port.readAppend(bytes, 4, none));
    EXPECT_EQ((std::vector<std::uint8_t>(4, 0)), bytes);
    EXPECT_TRUE(port.readLengths.empty());

    port.steps = {{1, orvo::ErrorNone}};
    CountingChecker one(1);
    EXPECT_EQ(orvo::CommsErrors(), port.readAppend(bytes, 3, one)) << "result of the last call";
    EXPECT_EQ((std::vector<std::uint8_t>{0, 0, 0, 0, 1, 0, 0}), bytes);
}

TEST(PortBaseLocked, WriteVectorAndReadAvailable)
{
    ScriptedPort port;
    EXPECT_EQ(orvo::CommsErrors(), port.writeVector({}));
    EXPECT_EQ(nullptr, port.writeData);
    EXPECT_EQ(0u, port.writeLength);

    const unsigned two = 2;
    port.writeCount = &two;
    port.writeResult = orvo::ErrorFailed;
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorIncomplete), port.writeVector({1, 2, 3}));

    orvo::PortCanRunCheckerAlways always;
    std::vector<std::uint8_t> bytes;
    port.bytesWaiting = 3;
    port.steps = {{3, orvo::ErrorNone}};
    EXPECT_EQ(orvo::CommsErrors(), port.readAvailable(bytes, always));
    EXPECT_EQ(3u, bytes.size());

    port.statusResult = orvo::ErrorFrame;
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorFrame), port.readAvailable(bytes, always));
    EXPECT_EQ(3u, bytes.size());
}

TEST(PortBaseLocked, DrainOnlyWhenPendingAndAllowed)
{
    ScriptedPort port;
    orvo::PortCanRunCheckerAlways always;
    port.drainIfPending(10, 100, always);
    EXPECT_TRUE(port.drains.empty());

    port.bytesWaiting = 1;
    CountingChecker none(0);
    port.drainIfPending(10, 100, none);
    EXPECT_TRUE(port.drains.empty());

    port.drainIfPending(25, 100, always);
    port.drainLocked(100, always);
    EXPECT_EQ((std::vector<unsigned>{25, 10}), port.drains);
    EXPECT_EQ(2, port.purges);

    port.open = false;
    port.drainLocked(100, always);
    EXPECT_EQ(2, port.purges) << "nothing purged while closed";
}

TEST(SerialPortBaseRecord, SettingsAndTimeoutOnlyWhenChanged)
{
    ScriptedPort port;
    orvo::SerialPortBase::Settings s;
    s.baudRate = 9600;
    port.setRecord(s);
    port.setSettings(s);
    EXPECT_TRUE(port.configured.empty());

    s.parity = orvo::SerialPortBase::ParityEven;
    port.setSettings(s);
    ASSERT_EQ(1u, port.configured.size());
    EXPECT_EQ(s, port.settings());

    port.setReadTimeout(s.readTimeoutConstantMs);
    EXPECT_TRUE(port.timeouts.empty());
    port.setReadTimeout(250);
    EXPECT_EQ((std::vector<unsigned>{250}), port.timeouts);
    EXPECT_EQ(250u, port.settings().readTimeoutConstantMs);

    port.open = false;
    s.baudRate = 19200;
    port.setSettings(s);
    port.setReadTimeout(300);
    EXPECT_EQ(1u, port.configured.size());
    EXPECT_EQ(1u, port.timeouts.size());
    EXPECT_EQ(19200u, port.settings().baudRate);
    EXPECT_EQ(300u, port.settings().readTimeoutConstantMs);
}

TEST(SerialPortBaseRecord, ByteTimeInWholeMilliseconds)
{
    using S = orvo::SerialPortBase;
    struct Case
    {
        const char* name;
        std::uint32_t baud;
        S::DataBits data;
        S::Parity parity;
        S::StopBits stop;
        double ms;
    };
    const Case cases[] = {
        {"8N1 at 1200", 1200, S::DataBits8, S::ParityNone, S::StopBitsOne, 8},   // 10 bits
        {"8E2 at 1200", 1200, S::DataBits8, S::ParityEven, S::StopBitsTwo, 10},  // 12 bits
        {"5N1.5 at 300", 300, S::DataBits5, S::ParityNone, S::StopBitsOneAndHalf, 26}, // 8 bits
        {"11 bits above 11000", 11001, S::DataBits8, S::ParityOdd, S::StopBitsOne, 0},
        {"rate 0", 0, S::DataBits8, S::ParityNone, S::StopBitsOne, 0},
        {"out-of-range size is 8", 1000, static_cast<S::DataBits>(9), S::ParityNone, S::StopBitsOne, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedPort port;
        S::Settings s;
        s.baudRate = c.baud;
        s.dataBits = c.data;
        s.parity = c.parity;
        s.stopBits = c.stop;
        port.setRecord(s);
        EXPECT_EQ(c.ms, port.byteTimeMs());
    }
}

} // namespace
