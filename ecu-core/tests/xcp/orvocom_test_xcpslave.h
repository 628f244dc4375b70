#pragma once
// An XCP slave for the tests, written from the standard's command set, with the faults the engine
// must survive; and three loopback servers that carry it over TCP, UDP and CAN-over-UDP.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "orvo/orvo_canportudp.h"

namespace orvocom::test {

using Bytes = std::vector<std::uint8_t>;

class XcpSlave
{
public:
    static constexpr std::uint32_t kBase = 0x10000;
    static constexpr std::uint8_t kResourceCalPag = 0x01;
    static constexpr std::uint8_t kResourcePgm = 0x10;
    static constexpr std::uint32_t kFlashBase = 0x80000;

    struct Sector
    {
        std::uint32_t address, size;
        std::uint8_t clearSequence, programSequence, method;
    };
    using RawAnswers = std::vector<std::pair<std::uint32_t, Bytes>>;

    XcpSlave() : memory(0x4000, 0), flash(0x800, 0x00)
    {
        for (std::size_t i = 0; i < memory.size(); ++i)
            memory[i] = std::uint8_t(i * 7 + 3);
        ids[1] = "engine.a2l";
        ids[5] = "EPK_2026_01";
    }

    // --- configuration (set before traffic) ---
    std::uint8_t maxCto = 8;
    std::uint16_t maxDto = 8;
    /// bit 0 Motorola, bits 1-2 AG, bit 6 slave block mode, bit 7 optional.
    std::uint8_t commModeBasic = 0;
    std::uint8_t maxBs = 0, minSt = 0, queueSize = 0;
    std::map<int, std::string> ids;
    bool getIdUnknown = false;
    std::uint8_t locked = 0;
    Bytes seed{0x11, 0x22, 0x33, 0x44};
    std::vector<std::uint8_t> memory;
    // PGM: flash bytes can be programmed only once cleared (0xFF).
    std::vector<std::uint8_t> flash;
    std::vector<Sector> sectors{{kFlashBase, 0x400, 1, 3, 0}, {kFlashBase + 0x400, 0x400, 2, 4, 0}};
    bool pgmInfoUnknown = false;
    std::uint8_t pgmProperties = 0x01;
    /// bit 0 master block mode; 0 for MAX_CTO_PGM means MAX_CTO.
    std::uint8_t commModePgm = 0, maxCtoPgm = 0, maxBsPgm = 0, minStPgm = 0, queueSizePgm = 0;
    bool resetSilently = false;
    /// Frames on identifiers other than the XCP ones (CAN over UDP only), answered by the test.
    std::function<RawAnswers(std::uint32_t id, const Bytes& data)> raw;

    // --- faults: counts of answers to replace, by command code ---
    std::map<std::uint8_t, int> busy;     // ERR_CMD_BUSY
    std::map<std::uint8_t, int> drop;     // no answer at all
    std::map<std::uint8_t, int> sequence; // ERR_SEQUENCE, from the given call on
    std::map<std::uint8_t, int> sequenceSkip;
    std::map<std::uint8_t, int> cut; // TCP: the connection closes instead of an answer
    std::atomic<bool> silent{false};

    // --- what happened ---
    std::vector<Bytes> received() const
    {
        std::lock_guard lock(m_mutex);
        return m_log;
    }
    std::size_t count(std::uint8_t code) const
    {
        std::lock_guard lock(m_mutex);
        std::size_t n = 0;
        for (const Bytes& b : m_log)
            n += !b.empty() && b[0] == code;
        return n;
    }
    Bytes read(std::uint32_t address, std::size_t n) const
    {
        std::lock_guard lock(m_mutex);
        return Bytes(memory.begin() + (address - kBase), memory.begin() + (address - kBase) + n);
    }
    Bytes readFlash(std::uint32_t address, std::size_t n) const
    {
        std::lock_guard lock(m_mutex);
        return Bytes(flash.begin() + (address - kFlashBase), flash.begin() + (address - kFlashBase) + n);
    }
    bool programming() const
    {
        std::lock_guard lock(m_mutex);
        return m_pgm;
    }
    RawAnswers handleRaw(std::uint32_t id, const std::uint8_t* c, std::size_t n)
    {
        std::lock_guard lock(m_mutex);
        m_raw.emplace_back(id, Bytes(c, c + n));
        return raw ? raw(id, Bytes(c, c + n)) : RawAnswers{};
    }
    std::vector<std::pair<std::uint32_t, Bytes>> rawReceived() const
    {
        std::lock_guard lock(m_mutex);
        return m_raw;
    }
    bool takeCut()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_cut, false);
    }
    void clearLog()
    {
        std::lock_guard lock(m_mutex);
        m_log.clear();
    }

    /// The answers to one command (several in slave block mode; none for a dropped one).
    std::vector<Bytes> handle(const std::uint8_t* c, std::size_t n)
    {
        std::lock_guard lock(m_mutex);
        m_log.emplace_back(c, c + n);
        if (n == 0 || silent)
            return {};
        const std::uint8_t code = c[0];
        if (take(drop, code))
            return {};
        if (take(cut, code))
        {
            m_cut = true;
            return {};
        }
        if (take(busy, code))
            return {error(0x10)};
        if (auto it = sequenceSkip.find(code); it != sequenceSkip.end() && it->second > 0)
            --it->second;
        else if (take(sequence, code))
            return {error(0x29)};
        return answer(c, n);
    }

private:
    static bool take(std::map<std::uint8_t, int>& m, std::uint8_t code)
    {
        auto it = m.find(code);
        if (it == m.end() || it->second <= 0)
            return false;
        --it->second;
        return true;
    }
    static Bytes error(std::uint8_t e) { return {0xFE, e}; }
    bool big() const { return (commModeBasic & 1) != 0; }
    unsigned ag() const { return 1u << ((commModeBasic >> 1) & 3); }
    std::uint32_t dword(const std::uint8_t* p) const
    {
        return big() ? std::uint32_t(p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3])
                     : std::uint32_t(p[3] << 24 | p[2] << 16 | p[1] << 8 | p[0]);
    }
    void putWord(Bytes& b, std::uint16_t v) const
    {
        b.push_back(std::uint8_t(big() ? v >> 8 : v));
        b.push_back(std::uint8_t(big() ? v : v >> 8));
    }
    void putDword(Bytes& b, std::uint32_t v) const
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(std::uint8_t(v >> (8 * (big() ? 3 - i : i))));
    }
    bool inMemory(std::uint32_t a, std::size_t n) const
    {
        return a >= kBase && a - kBase + n <= memory.size();
    }
    Bytes key() const
    {
        Bytes k(seed.rbegin(), seed.rend());
        for (auto& b : k)
            b ^= 0x5A;
        return k;
    }

    std::vector<Bytes> upload(std::size_t bytes)
    {
        Bytes data;
        if (m_idMta)
        {
            for (std::size_t i = 0; i < bytes; ++i)
                data.push_back(m_mta + i < m_idText.size() ? std::uint8_t(m_idText[m_mta + i]) : 0);
        }
        else
        {
            if (!inMemory(m_mta, bytes))
                return {error(0x22)};
            data.assign(memory.begin() + (m_mta - kBase), memory.begin() + (m_mta - kBase) + bytes);
        }
        m_mta += std::uint32_t(bytes);
        std::vector<Bytes> out;
        const std::size_t per = maxCto - ag();
        for (std::size_t at = 0; at < data.size() || out.empty(); at += per)
        {
            Bytes r{0xFF};
            r.resize(ag(), 0);
            const std::size_t k = std::min(per, data.size() - at);
            r.insert(r.end(), data.begin() + at, data.begin() + at + k);
            out.push_back(r);
            if (at + k >= data.size())
                break;
        }
        return out;
    }

    std::uint8_t pgmCto() const { return maxCtoPgm ? maxCtoPgm : maxCto; }
    bool inFlash(std::uint32_t a, std::size_t n) const
    {
        return a >= kFlashBase && a - kFlashBase + n <= flash.size();
    }
    /// 0, or the error: outside the flash, or onto bytes not cleared.
    std::uint8_t programBytes(const std::uint8_t* data, std::size_t n)
    {
        if (!inFlash(m_mta, n))
            return 0x22;
        for (std::size_t i = 0; i < n; ++i)
            if (flash[m_mta - kFlashBase + i] != 0xFF)
                return 0x24;
        std::memcpy(flash.data() + (m_mta - kFlashBase), data, n);
        m_mta += std::uint32_t(n);
        return 0;
    }

    std::vector<Bytes> answer(const std::uint8_t* c, std::size_t n)
    {
        auto need = [&](std::size_t k) { return n >= k; };
        switch (c[0])
        {
        case 0xFF: // CONNECT
        {
            m_connected = true;
            Bytes r{0xFF, std::uint8_t(0x1D), commModeBasic, maxCto};
            putWord(r, maxDto);
            r.push_back(1);
            r.push_back(1);
            return {r};
        }
        case 0xFE: // DISCONNECT
            m_connected = false;
            return {{0xFF}};
        case 0xFD: // GET_STATUS
        {
            Bytes r{0xFF, m_sessionStatus, locked, 0};
            putWord(r, m_configId);
            if (m_storePolls > 0 && --m_storePolls == 0)
                m_sessionStatus &= 0xFE;
            return {r};
        }
        case 0xFC: // SYNCH
            return {error(0x00)};
        case 0xFB: // GET_COMM_MODE_INFO
            return {{0xFF, 0, 0x01, 0, maxBs, minSt, queueSize, 0x10}};
        case 0xFA: // GET_ID
        {
            if (!need(2))
                return {error(0x21)};
            if (getIdUnknown)
                return {error(0x20)};
            auto it = ids.find(c[1]);
            m_idText = it == ids.end() ? std::string() : it->second;
            m_idMta = true;
            m_mta = 0;
            Bytes r{0xFF, 0, 0, 0};
            putDword(r, std::uint32_t(m_idText.size()));
            return {r};
        }
        case 0xF9: // SET_REQUEST
            if (need(2) && (c[1] & 0x01))
            {
                m_sessionStatus |= 0x01;
                m_storePolls = 2;
            }
            return {{0xFF}};
        case 0xF8: // GET_SEED
        {
            if (!need(3))
                return {error(0x21)};
            if (!(locked & c[2]))
                return {{0xFF, 0}};
            if (c[1] == 0)
                m_seedSent = 0;
            const std::size_t remaining = seed.size() - m_seedSent;
            const std::size_t part = std::min<std::size_t>(remaining, maxCto - 2);
            Bytes r{0xFF, std::uint8_t(remaining)};
            r.insert(r.end(), seed.begin() + m_seedSent, seed.begin() + m_seedSent + part);
            m_seedSent += part;
            m_keyResource = c[2];
            m_key.clear();
            return {r};
        }
        case 0xF7: // UNLOCK
        {
            if (!need(2))
                return {error(0x21)};
            const std::size_t part = std::min<std::size_t>(c[1], n - 2);
            m_key.insert(m_key.end(), c + 2, c + 2 + part);
            if (c[1] > part)
                return {{0xFF, locked}};
            if (m_key != key())
            {
                m_connected = false;
                return {error(0x25)};
            }
            locked &= std::uint8_t(~m_keyResource);
            return {{0xFF, locked}};
        }
        case 0xF6: // SET_MTA
            if (!need(8))
                return {error(0x21)};
            m_idMta = false;
            m_mta = dword(c + 4);
            return {{0xFF}};
        case 0xF5: // UPLOAD
            if (!need(2))
                return {error(0x21)};
            if (!(commModeBasic & 0x40) && c[1] * ag() > maxCto - ag())
                return {error(0x22)};
            return upload(c[1] * ag());
        case 0xF4: // SHORT_UPLOAD
            if (!need(8))
                return {error(0x21)};
            m_idMta = false;
            m_mta = dword(c + 4);
            return upload(c[1] * ag());
        case 0xF3: // BUILD_CHECKSUM, ADD_11
        {
            if (!need(8) || !inMemory(m_mta, dword(c + 4)))
                return {error(0x22)};
            std::uint8_t sum = 0;
            for (std::uint32_t i = 0; i < dword(c + 4); ++i)
                sum = std::uint8_t(sum + memory[m_mta - kBase + i]);
            m_mta += dword(c + 4);
            Bytes r{0xFF, 0x01, 0, 0};
            putDword(r, sum);
            return {r};
        }
        case 0xF0: // DOWNLOAD
        case 0xEF: // DOWNLOAD_NEXT
        {
            if (!need(2))
                return {error(0x21)};
            if (locked & kResourceCalPag)
                return {error(0x25)};
            const std::size_t at = ag() == 4 ? 4 : 2;
            const std::size_t bytes = c[1] * ag();
            if (n < at + bytes || !inMemory(m_mta, bytes))
                return {error(0x22)};
            std::memcpy(memory.data() + (m_mta - kBase), c + at, bytes);
            m_mta += std::uint32_t(bytes);
            return {{0xFF}};
        }
        case 0xED: // SHORT_DOWNLOAD
        {
            if (!need(8))
                return {error(0x21)};
            if (locked & kResourceCalPag)
                return {error(0x25)};
            const std::uint32_t a = dword(c + 4);
            const std::size_t bytes = c[1] * ag();
            if (n < 8 + bytes || !inMemory(a, bytes))
                return {error(0x22)};
            std::memcpy(memory.data() + (a - kBase), c + 8, bytes);
            m_mta = a + std::uint32_t(bytes);
            return {{0xFF}};
        }
        case 0xD2: // PROGRAM_START
            if (locked & kResourcePgm)
                return {error(0x25)};
            m_pgm = true;
            m_blockRemaining = 0;
            return {{0xFF, 0, commModePgm, pgmCto(), maxBsPgm, minStPgm, queueSizePgm}};
        case 0xD1: // PROGRAM_CLEAR
        {
            if (!need(8))
                return {error(0x21)};
            if (!m_pgm)
                return {error(0x29)};
            const std::uint32_t size = dword(c + 4);
            if (c[1] == 1)
            {
                std::fill(flash.begin(), flash.end(), 0xFF);
                return {{0xFF}};
            }
            if (!inFlash(m_mta, size))
                return {error(0x22)};
            std::fill_n(flash.begin() + (m_mta - kFlashBase), size, 0xFF);
            return {{0xFF}};
        }
        case 0xD0: // PROGRAM
        case 0xCA: // PROGRAM_NEXT
        {
            if (!need(2))
                return {error(0x21)};
            if (!m_pgm)
                return {error(0x29)};
            const std::size_t at = ag() == 4 ? 4 : 2;
            const std::size_t total = c[1] * ag();
            if (c[0] == 0xCA && (m_blockRemaining == 0 || total != m_blockRemaining))
                return {{0xFE, 0x29, std::uint8_t(m_blockRemaining / ag())}};
            if (c[0] == 0xD0 && total == 0)
                return {{0xFF}};
            const std::size_t here = std::min<std::size_t>(total, pgmCto() - at);
            const bool block = (commModePgm & 0x01) != 0;
            if (total > here && !block)
                return {error(0x22)};
            if (n < at + here)
                return {error(0x21)};
            if (const std::uint8_t e = programBytes(c + at, here))
            {
                m_blockRemaining = 0;
                return {error(e)};
            }
            m_blockRemaining = total - here;
            if (m_blockRemaining > 0)
                return {};
            return {{0xFF}};
        }
        case 0xC9: // PROGRAM_MAX
        {
            if (!m_pgm)
                return {error(0x29)};
            const std::size_t here = pgmCto() - ag();
            if (n < ag() + here)
                return {error(0x21)};
            if (const std::uint8_t e = programBytes(c + ag(), here))
                return {error(e)};
            return {{0xFF}};
        }
        case 0xCF: // PROGRAM_RESET
            m_pgm = false;
            m_connected = false;
            if (resetSilently)
                return {};
            return {{0xFF}};
        case 0xCE: // GET_PGM_PROCESSOR_INFO
            if (pgmInfoUnknown)
                return {error(0x20)};
            return {{0xFF, pgmProperties, std::uint8_t(sectors.size())}};
        case 0xCD: // GET_SECTOR_INFO
        {
            if (!need(3))
                return {error(0x21)};
            if (c[2] >= sectors.size() || c[1] > 1)
                return {error(0x22)};
            const Sector& sector = sectors[c[2]];
            Bytes r{0xFF, sector.clearSequence, sector.programSequence, sector.method};
            putDword(r, c[1] == 0 ? sector.address : sector.size);
            return {r};
        }
        case 0xCC: // PROGRAM_PREPARE
            if (!need(4))
                return {error(0x21)};
            return {{0xFF}};
        case 0xCB: // PROGRAM_FORMAT
            if (!need(5))
                return {error(0x21)};
            if (!m_pgm)
                return {error(0x29)};
            return {{0xFF}};
        case 0xC8: // PROGRAM_VERIFY
            if (!need(8))
                return {error(0x21)};
            if (!m_pgm)
                return {error(0x29)};
            return {{0xFF}};
        default:
            return {error(0x20)};
        }
    }

    mutable std::mutex m_mutex;
    std::vector<Bytes> m_log;
    bool m_connected = false;
    std::uint32_t m_mta = 0;
    bool m_idMta = false;
    std::string m_idText;
    std::uint8_t m_sessionStatus = 0;
    std::uint16_t m_configId = 0x1234;
    int m_storePolls = 0;
    bool m_pgm = false;
    bool m_cut = false;
    std::size_t m_blockRemaining = 0;
    std::vector<std::pair<std::uint32_t, Bytes>> m_raw;
    std::size_t m_seedSent = 0;
    std::uint8_t m_keyResource = 0;
    Bytes m_key;
};

/// Runs one loopback server thread until destroyed; every wait is bounded.
class XcpSlaveServer
{
public:
    enum class Kind
    {
        Tcp,
        Udp,
        CanUdp,
    };

    XcpSlaveServer(XcpSlave& slave, Kind kind) : m_slave(slave), m_kind(kind)
    {
        m_fd = ::socket(AF_INET, kind == Kind::Tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        socklen_t len = sizeof sa;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &len);
        m_port = ntohs(sa.sin_port);
        if (kind == Kind::Tcp)
            ::listen(m_fd, 4);
        m_thread = std::thread([this] { run(); });
    }
    ~XcpSlaveServer()
    {
        m_stop = true;
        m_thread.join();
        closeClient();
        ::close(m_fd);
    }
    std::uint16_t port() const { return m_port; }
    /// TCP: closes the connection of the moment, as a dropped link would.
    void dropConnection() { m_dropRequested = true; }

    static constexpr std::uint32_t kHostId = 0x200;
    static constexpr std::uint32_t kClientId = 0x300;

private:
    void closeClient()
    {
        if (m_client >= 0)
            ::close(m_client);
        m_client = -1;
        m_stream.clear();
    }

    void run()
    {
        std::uint8_t buffer[2048];
        while (!m_stop)
        {
            if (m_dropRequested.exchange(false))
                closeClient();
            pollfd p[2] = {{m_fd, POLLIN, 0}, {m_client, POLLIN, 0}};
            const int count = m_client >= 0 ? 2 : 1;
            if (::poll(p, nfds_t(count), 20) <= 0)
                continue;
            if (m_kind == Kind::Tcp)
            {
                if (p[0].revents & POLLIN)
                {
                    closeClient();
                    m_client = ::accept(m_fd, nullptr, nullptr);
                }
                if (count == 2 && (p[1].revents & (POLLIN | POLLHUP)))
                {
                    const ssize_t n = ::recv(m_client, buffer, sizeof buffer, 0);
                    if (n <= 0)
                    {
                        closeClient();
                        continue;
                    }
                    m_stream.insert(m_stream.end(), buffer, buffer + n);
                    while (m_stream.size() >= 4)
                    {
                        const std::size_t len = m_stream[0] | m_stream[1] << 8;
                        if (m_stream.size() < 4 + len)
                            break;
                        const Bytes packet(m_stream.begin() + 4, m_stream.begin() + 4 + long(len));
                        m_stream.erase(m_stream.begin(), m_stream.begin() + 4 + long(len));
                        for (const Bytes& r : m_slave.handle(packet.data(), packet.size()))
                        {
                            const Bytes frame = ethernetFrame(r);
                            ::send(m_client, frame.data(), frame.size(), MSG_NOSIGNAL);
                        }
                        if (m_slave.takeCut())
                        {
                            closeClient();
                            break;
                        }
                    }
                }
                continue;
            }
            sockaddr_in from{};
            socklen_t fromLen = sizeof from;
            const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (n <= 0)
                continue;
            if (m_kind == Kind::Udp)
            {
                if (n < 4)
                    continue;
                const std::size_t len = buffer[0] | buffer[1] << 8;
                if (std::size_t(n) < 4 + len)
                    continue;
                for (const Bytes& r : m_slave.handle(buffer + 4, len))
                {
                    const Bytes frame = ethernetFrame(r);
                    ::sendto(m_fd, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLen);
                }
                continue;
            }
            std::deque<orvo::CanFrame> frames;
            orvo::parseCanUdpDatagram(buffer, std::size_t(n), frames);
            for (const orvo::CanFrame& f : frames)
            {
                if (f.id != kHostId)
                {
                    const std::uint32_t id = f.id | ((f.type & orvo::CanMsgExtended) ? 0x20000000u : 0);
                    for (const auto& [answerId, bytes] : m_slave.handleRaw(id, f.data, f.length))
                    {
                        orvo::CanFrame out;
                        out.id = answerId & 0x1FFFFFFFu;
                        if (answerId & 0x20000000u)
                            out.type = orvo::CanMsgExtended;
                        out.length = std::uint8_t(bytes.size());
                        std::memcpy(out.data, bytes.data(), bytes.size());
                        const Bytes d = orvo::buildCanUdpDatagram(out);
                        ::sendto(m_fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLen);
                    }
                    continue;
                }
                for (const Bytes& r : m_slave.handle(f.data, f.length))
                {
                    // An answer on another identifier first: the engine must not take it.
                    orvo::CanFrame noise;
                    noise.id = 0x301;
                    noise.length = 2;
                    noise.data[0] = 0xFF;
                    const Bytes other = orvo::buildCanUdpDatagram(noise);
                    ::sendto(m_fd, other.data(), other.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLen);
                    orvo::CanFrame out;
                    out.id = kClientId;
                    out.length = std::uint8_t(r.size());
                    std::memcpy(out.data, r.data(), r.size());
                    const Bytes d = orvo::buildCanUdpDatagram(out);
                    ::sendto(m_fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLen);
                }
            }
        }
    }

    Bytes ethernetFrame(const Bytes& packet)
    {
        Bytes f{std::uint8_t(packet.size()), std::uint8_t(packet.size() >> 8), std::uint8_t(m_counter),
                std::uint8_t(m_counter >> 8)};
        ++m_counter;
        f.insert(f.end(), packet.begin(), packet.end());
        return f;
    }

    XcpSlave& m_slave;
    Kind m_kind;
    int m_fd = -1;
    int m_client = -1;
    std::uint16_t m_port = 0;
    Bytes m_stream;
    std::uint16_t m_counter = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_dropRequested{false};
    std::thread m_thread;
};

} // namespace orvocom::test
