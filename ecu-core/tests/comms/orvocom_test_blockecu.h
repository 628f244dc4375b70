#pragma once
// Test fixture: the ECU's side of the numbered-block protocol, plugged into a NativeEcu. It
// serves the calibration read and write (types 5 and 6) over its calibration spans, a firmware
// upload (type 7) into an image and code or log downloads from an image, with 8-bit block sums.
// Faults are injected per block: a request swallowed, a block sent with a bad sum, or the ECU
// falling silent for good at a block. Downloads are also served in windows of blocks sent back
// to back. A begin restarts whatever transfer was prepared or under
// way, as the firmware does when the program asks again because an answer came too late.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "orvocom_test_nativeecu.h"

namespace orvocom::test {

class BlockEcu
{
public:
    enum class Fault
    {
        None,
        Swallow, ///< the request for this block is lost on the way
        Corrupt, ///< the block travels with a bad sum (download) or arrives damaged (upload)
        Damaged, ///< every send of this block travels with a bad sum (stays)
        Die,     ///< the ECU falls silent from this block on
    };
    struct Span
    {
        std::uint32_t address;
        std::uint32_t length;
    };

    explicit BlockEcu(NativeEcu& ecu) : m_ecu(ecu)
    {
        ecu.setFrameHook([this](const Bytes& in, std::size_t at, Bytes& out, std::array<std::uint8_t, 8192>& memory) {
            return serve(in, at, out, memory);
        });
    }
    ~BlockEcu() { m_ecu.setFrameHook({}); }

    // Set up before the transfer starts.
    std::vector<Span> calSpans;
    std::uint32_t blockSize = 256;
    std::uint32_t firmwareBlockSize = 64;
    std::vector<std::uint8_t> downloadImage; ///< what types 8 to 10 send
    /// The begin of the next transfer is answered this late (once); 0: at once.
    std::atomic<int> lateBeginMs{0};
    /// Every begin goes unanswered.
    std::atomic<bool> ignoreBegin{false};
    /// Faults by block number; each fires once (Die stays).
    void fault(int block, Fault f)
    {
        std::lock_guard lock(m_lock);
        m_faults[block].push_back(f);
    }

    /// The ECU restarts after falling silent: no transfer under way, faults forgotten.
    void revive()
    {
        std::lock_guard lock(m_lock);
        m_mode = Mode::Idle;
        m_faults.clear();
    }
    std::vector<std::uint8_t> firmware()
    {
        std::lock_guard lock(m_lock);
        return m_firmware;
    }
    int blocksServed()
    {
        std::lock_guard lock(m_lock);
        return m_served;
    }
    bool ended()
    {
        std::lock_guard lock(m_lock);
        return m_ended;
    }
    /// Bytes that reached the ECU after it fell silent.
    std::size_t deadBytes()
    {
        std::lock_guard lock(m_lock);
        return m_deadBytes;
    }
    int uploadedBlocks()
    {
        std::lock_guard lock(m_lock);
        return m_uploaded;
    }
    int begins()
    {
        std::lock_guard lock(m_lock);
        return m_begins;
    }
    /// How often the block was sent, resends included.
    int sendsOf(int block)
    {
        std::lock_guard lock(m_lock);
        auto it = m_sends.find(block);
        return it == m_sends.end() ? 0 : it->second;
    }
    /// The counts of the windows asked for (a windowed receive asks for blocks in windows).
    std::vector<std::uint32_t> windows()
    {
        std::lock_guard lock(m_lock);
        return m_windows;
    }

private:
    enum class Mode
    {
        Idle,
        Download,
        UploadPrepare,
        UploadBlocks,
        Dead,
    };

    Fault takeFault(int block)
    {
        auto it = m_faults.find(block);
        if (it == m_faults.end() || it->second.empty())
            return Fault::None;
        const Fault f = it->second.front();
        if (f != Fault::Die && f != Fault::Damaged)
            it->second.erase(it->second.begin());
        return f;
    }

    static std::uint8_t sum(const std::uint8_t* b, std::size_t n)
    {
        std::uint8_t s = 0;
        for (std::size_t i = 0; i < n; ++i)
            s = std::uint8_t(s + b[i]);
        return s;
    }

    std::vector<std::uint8_t> calImage(const std::array<std::uint8_t, 8192>& memory) const
    {
        std::vector<std::uint8_t> image;
        for (const Span& s : calSpans)
            for (std::uint32_t i = 0; i < s.length; ++i)
                image.push_back(memory[(s.address + i) & 0x1FFF]);
        return image;
    }

    void sendBlock(int block, Bytes& out, bool corrupt)
    {
        Bytes b(m_size, 0);
        const std::size_t from = std::size_t(block) * m_size;
        for (std::size_t i = 0; i < m_size && from + i < m_source.size(); ++i)
            b[i] = m_source[from + i];
        const std::uint8_t s = sum(b.data(), b.size());
        out.insert(out.end(), b.begin(), b.end());
        out.push_back(corrupt ? std::uint8_t(s ^ 0x5A) : s);
        ++m_served;
        ++m_sends[block];
    }

    void storeUpload(const std::uint8_t* data, std::array<std::uint8_t, 8192>& memory)
    {
        const std::size_t from = std::size_t(m_uploaded) * m_size;
        if (m_type == 7)
        {
            m_firmware.resize(from + m_size);
            std::copy(data, data + m_size, m_firmware.begin() + std::ptrdiff_t(from));
            return;
        }
        std::size_t offset = 0;
        for (const Span& s : calSpans)
        {
            for (std::uint32_t i = 0; i < s.length; ++i, ++offset)
                if (offset >= from && offset < from + m_size)
                    memory[(s.address + i) & 0x1FFF] = data[offset - from];
        }
    }

    std::size_t begin(const Bytes& in, std::size_t at, Bytes& out, std::array<std::uint8_t, 8192>& memory)
    {
        const std::uint8_t b0 = in[at];
        const bool upload = b0 == 0x5C || b0 == 0x58;
        if (upload && in.size() - at < 4)
            return 0;
        ++m_begins;
        if (ignoreBegin.load())
        {
            m_mode = Mode::Idle;
            return upload ? 4 : 1;
        }
        if (const int late = lateBeginMs.exchange(0); late > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(late));
        if (upload)
        {
            m_type = b0 == 0x58 ? 7 : 6;
            m_size = m_type == 7 ? firmwareBlockSize : blockSize;
            m_count = int((std::uint32_t(in[at + 1]) << 16) | (std::uint32_t(in[at + 2]) << 8) | in[at + 3]);
            m_uploaded = 0;
            m_firmware.clear();
            m_mode = Mode::UploadPrepare;
            out.insert(out.end(), in.begin() + std::ptrdiff_t(at), in.begin() + std::ptrdiff_t(at + 4));
            return 4;
        }
        m_type = b0 == 0x4C ? 5 : b0 == 0x48 ? 8 : b0 == 0x4E ? 9 : 10;
        m_size = m_type == 9 || m_type == 10 ? 64 : blockSize;
        m_source = m_type == 5 ? calImage(memory) : downloadImage;
        m_count = int((m_source.size() + m_size - 1) / m_size);
        m_next = 0;
        m_last = -1;
        m_mode = m_count > 0 ? Mode::Download : Mode::Idle;
        out.insert(out.end(), {std::uint8_t(m_count >> 24), std::uint8_t(m_count >> 16), std::uint8_t(m_count >> 8),
                               std::uint8_t(m_count)});
        return 1;
    }

    std::size_t serve(const Bytes& in, std::size_t at, Bytes& out, std::array<std::uint8_t, 8192>& memory)
    {
        std::lock_guard lock(m_lock);
        const std::uint8_t b0 = in[at];
        if (m_mode == Mode::Dead)
        {
            m_deadBytes += in.size() - at;
            return in.size() - at;
        }
        if (m_mode == Mode::UploadBlocks)
        {
            const std::size_t frame = m_size + 1;
            if (in.size() - at < frame)
                return 0;
            const Fault f = takeFault(m_uploaded);
            if (f == Fault::Die)
            {
                m_mode = Mode::Dead;
                return frame;
            }
            if (f == Fault::Swallow)
                return frame;
            const std::uint8_t* data = in.data() + at;
            const bool good = f != Fault::Corrupt && f != Fault::Damaged && sum(data, m_size) == data[m_size];
            if (!good)
            {
                out.push_back('f');
                return frame;
            }
            storeUpload(data, memory);
            ++m_uploaded;
            const bool last = m_uploaded >= m_count;
            out.push_back(last ? 'Z' : 'G');
            if (last)
            {
                m_mode = Mode::Idle;
                m_ended = true;
            }
            return frame;
        }
        if (b0 & 0x80)
            return NativeEcu::kNotMine;
        switch (b0)
        {
        case 0x4C:
        case 0x48:
        case 0x4E:
        case 0x4A:
        case 0x5C:
            // Idle, prepared or in the middle of a download: a begin starts afresh.
            return begin(in, at, out, memory);
        case 0x58:
            if (m_mode == Mode::Idle)
                return begin(in, at, out, memory);
            m_mode = Mode::Idle;
            m_ended = true;
            out.push_back(0x58);
            return 1;
        case 0x47:
            if (m_mode == Mode::UploadPrepare)
            {
                m_mode = Mode::UploadBlocks;
                out.push_back(0x47);
                return 1;
            }
            if (m_mode == Mode::Download && m_next < m_count)
            {
                const Fault f = takeFault(m_next);
                if (f == Fault::Die)
                {
                    m_mode = Mode::Dead;
                    return 1;
                }
                if (f == Fault::Swallow)
                    return 1;
                m_last = m_next++;
                sendBlock(m_last, out, f == Fault::Corrupt || f == Fault::Damaged);
                return 1;
            }
            break;
        case 0x66:
            if (m_mode == Mode::Download && m_last >= 0)
            {
                const Fault f = takeFault(m_last);
                sendBlock(m_last, out, f == Fault::Corrupt || f == Fault::Damaged);
                return 1;
            }
            break;
        case 0x53:
            // A window: the count of blocks to send back to back, big-endian.
            if (in.size() - at < 5)
                return 0;
            if (m_mode == Mode::Download)
            {
                const std::uint32_t n = (std::uint32_t(in[at + 1]) << 24) | (std::uint32_t(in[at + 2]) << 16) |
                                        (std::uint32_t(in[at + 3]) << 8) | in[at + 4];
                m_windows.push_back(n);
                for (std::uint32_t i = 0; i < n && m_next < m_count; ++i)
                {
                    const Fault f = takeFault(m_next);
                    m_last = m_next++;
                    sendBlock(m_last, out, f == Fault::Corrupt || f == Fault::Damaged);
                }
            }
            return 5;
        case 0x5A:
            m_mode = Mode::Idle;
            m_ended = true;
            out.push_back(0x5A);
            return 1;
        case 0x59:
            out.push_back(0x59);
            return 1;
        default: break;
        }
        out.insert(out.end(), {0xFF, 0xFF, 0xFF, 0xFF});
        return 1;
    }

    NativeEcu& m_ecu;
    std::mutex m_lock;
    std::map<int, std::vector<Fault>> m_faults;
    Mode m_mode = Mode::Idle;
    int m_type = 0;
    std::uint32_t m_size = 256;
    int m_count = 0;
    int m_next = 0;
    int m_last = -1;
    int m_served = 0;
    std::size_t m_deadBytes = 0;
    int m_begins = 0;
    std::map<int, int> m_sends;
    std::vector<std::uint32_t> m_windows;
    int m_uploaded = 0;
    bool m_ended = false;
    std::vector<std::uint8_t> m_source;
    std::vector<std::uint8_t> m_firmware;
};

} // namespace orvocom::test
