#pragma once
// Downloaded internal logs built byte by byte for the tests: the framed and linear kinds with
// their headers, the log-and-setup kind with its setup area and error-corrected pages, and a
// delegate that records what a processor tells it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "orvo/orvo_eccpagereader.h"
#include "orvocom/orvocom_eculogfile.h"
#include "orvocom/orvocom_processlogthread.h"

namespace orvocom::test {

using LogBytes = std::vector<std::uint8_t>;

inline void put16be(LogBytes& b, std::uint16_t v)
{
    b.push_back(std::uint8_t(v >> 8));
    b.push_back(std::uint8_t(v));
}
inline void put16le(LogBytes& b, std::uint16_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
inline void put32le(LogBytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}
inline void put64le(LogBytes& b, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}
inline void putText(LogBytes& b, const std::string& text)
{
    b.insert(b.end(), text.begin(), text.end());
}

/// Communication codes of one byte (code = address) and of two bytes at an address.
inline std::uint16_t byteCode(std::uint16_t address)
{
    return std::uint16_t(address & 0x1FFF);
}
inline std::uint16_t wordCode(std::uint16_t address)
{
    return std::uint16_t(0x2000 | (address & 0x1FFF));
}

struct LogDescriptor
{
    std::uint16_t code;
    std::uint8_t multiplier = 1;
    std::uint8_t byte2 = 0;
};

/// Header of kinds 1 to 6 padded with zeros up to the data start (256 for kinds 1 to 3).
inline LogBytes framedLogHeader(std::uint32_t kind, const std::vector<LogDescriptor>& channels, std::uint16_t tick,
                                std::uint16_t dataStart = 256)
{
    LogBytes b;
    putText(b, EcuLogFile::headerText(kind));
    b.push_back(std::uint8_t(channels.size()));
    put16le(b, tick);
    if (kind >= 4)
        put16le(b, dataStart);
    for (const LogDescriptor& d : channels) {
        put16be(b, d.code);
        b.push_back(d.byte2);
        b.push_back(d.multiplier);
    }
    if (b.size() < dataStart)
        b.resize(dataStart, 0);
    return b;
}

/// Header of kind 7 padded with zeros up to the data start.
inline LogBytes linearLogHeader(const std::vector<std::uint16_t>& codes, std::uint16_t periodMs,
                                std::uint16_t dataStart = 256)
{
    LogBytes b;
    putText(b, EcuLogFile::headerText(7));
    put16be(b, std::uint16_t(codes.size()));
    put16be(b, periodMs);
    put16be(b, dataStart);
    put16be(b, 0xAAAA);
    put16be(b, 0x5555);
    for (std::uint16_t c : codes)
        put16be(b, c);
    if (b.size() < dataStart)
        b.resize(dataStart, 0);
    return b;
}

/// A log-and-setup file: one setup area, then the log in pages of `pageData` bytes, each
/// followed by its check bytes when `pageCheck` is not 0.
struct SetupLog
{
    std::uint16_t pageData = 256;
    std::uint16_t pageCheck = 0;
    std::uint16_t periodWord = 250;
    std::uint8_t multiplier = 4;
    std::vector<std::uint16_t> fast;
    std::vector<std::uint16_t> slow;
    std::vector<LogBytes> blocks;
    std::string setupText = "ZQ80 SETUP 00v01";

    using Beacon = std::array<std::uint8_t, 12>;

    /// One block: id, beacons, the end marker (or none), then sample words up to the end.
    /// Sample word k of the block is `first + k` (big-endian).
    LogBytes block(std::uint16_t id, const std::vector<Beacon>& beacons, std::int32_t marker = 0xFFFF,
                   std::uint16_t first = 0) const
    {
        LogBytes b;
        put16le(b, id);
        for (const Beacon& e : beacons)
            b.insert(b.end(), e.begin(), e.end());
        if (marker >= 0)
            put16be(b, std::uint16_t(marker));
        for (std::uint16_t k = first; b.size() + 2 <= pageData; ++k)
            put16be(b, k);
        b.resize(pageData, 0);
        return b;
    }

    static Beacon beacon(std::uint8_t kind, std::uint32_t timeMs)
    {
        Beacon e{kind, 24, 3, 7, 12, 30, 45, 50, 0, 0, 0, 0};
        for (int i = 0; i < 4; ++i)
            e[std::size_t(8 + i)] = std::uint8_t(timeMs >> (8 * i));
        return e;
    }

    /// Microseconds.
    std::uint64_t fastPeriod() const { return std::uint64_t(multiplier) * periodWord; }
    std::uint64_t slowPeriod() const { return 16 * fastPeriod(); }

    LogBytes setupArea() const
    {
        LogBytes s;
        putText(s, setupText.substr(0, 16));
        s.resize(16, ' ');
        put16be(s, pageData);
        put16be(s, pageCheck);
        put16be(s, periodWord);
        s.push_back(multiplier);
        s.push_back(std::uint8_t(fast.size()));
        s.push_back(std::uint8_t(slow.size()));
        for (std::uint16_t c : fast)
            put16be(s, c);
        for (std::uint16_t c : slow)
            put16be(s, c);
        return s;
    }

    LogBytes file() const
    {
        LogBytes b;
        putText(b, EcuLogFile::headerText(8));
        const std::uint64_t setupOffset = b.size() + 8 + 4 + 8;
        const LogBytes setup = setupArea();
        std::uint64_t logOffset = setupOffset + setup.size();
        logOffset = (logOffset + 255) / 256 * 256;
        put64le(b, setupOffset);
        put32le(b, 1);
        put64le(b, logOffset);
        b.insert(b.end(), setup.begin(), setup.end());
        b.resize(logOffset, 0);
        for (const LogBytes& block : blocks) {
            b.insert(b.end(), block.begin(), block.end());
            if (pageCheck != 0) {
                LogBytes check(pageCheck, 0xFF);
                for (std::size_t c = 0; c < block.size() / 256; ++c)
                    orvo::EccCalculate256(block.data() + 256 * c, check.data() + 3 * c);
                b.insert(b.end(), check.begin(), check.end());
            }
        }
        // The opener refuses files of 256 bytes or fewer.
        if (b.size() <= 256)
            b.resize(257, 0);
        return b;
    }
};

/// Records messages and progress; answers "running" until `stopAfter` checks have been made.
class RecordingLogDelegate : public IProcessLogDelegate
{
public:
    bool isRunning() override { return stopAfter < 0 || checks++ < stopAfter; }
    void onMessage(const orvo::String& text) override { messages.push_back(orvo::ToUtf8(text)); }
    void onProgress(double fraction) override { progress.push_back(fraction); }

    bool said(const std::string& text) const
    {
        for (const std::string& m : messages)
            if (m == text)
                return true;
        return false;
    }

    std::vector<std::string> messages;
    std::vector<double> progress;
    long long stopAfter = -1;
    long long checks = 0;
};

} // namespace orvocom::test
