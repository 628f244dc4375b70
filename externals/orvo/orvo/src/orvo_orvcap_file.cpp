#include "orvo/orvo_orvcap_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "orvo/orvo_bytes.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_lzmacompressor.h"
#include "orvo/orvo_memorymappedfile.h"
#include "orvo/orvo_orvcap_span.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_tfilestream.h"

namespace orvo::orvcap {

namespace {

constexpr std::uint32_t kB = File::kBlockSize;
constexpr std::uint32_t kH = File::kHeaderSize;
constexpr std::uint32_t kWriteMode = 0xA9; // read and write, created anew, deleted on close
constexpr std::uint32_t kReadMode = 0x31;
constexpr std::uint32_t kCopyMode = 0x0C;
constexpr std::uint64_t kAutoMaximum = 0x10000000;
constexpr char kMagic[4] = {'O', 'C', 'P', '2'};
constexpr std::uint32_t kMinRecord = 24;

void writeHeader(std::uint8_t* block, std::uint32_t firstOffset, std::uint64_t firstRecord)
{
    std::memcpy(block, kMagic, 4);
    storeLE32(block + 4, firstOffset);
    storeLE64(block + 8, firstRecord);
}

// Whether bytes form one record whose fields agree with its length and trailer.
bool wellFormed(const std::uint8_t* r, std::uint32_t length)
{
    if (length < kMinRecord || length % 4 != 0 || loadLE32(r) != length || r[5] > 1)
        return false;
    const std::uint64_t payload = loadLE32(r + 16);
    const std::uint64_t expected = ((20 + payload + (r[5] ? 4 : 0) + 3) & ~std::uint64_t(3)) + 4;
    return expected == length && loadLE32(r + length - 4) == length;
}

void appendPlaceholder(std::vector<std::uint8_t>& out)
{
    std::uint8_t r[kMinRecord] = {};
    storeLE32(r, kMinRecord);
    r[4] = std::uint8_t(RecordKind::Expired);
    r[6] = std::uint8_t(kExpiredTag);
    storeLE32(r + 20, kMinRecord);
    out.insert(out.end(), r, r + kMinRecord);
}

// Written beside the target and renamed over it, so a failure never leaves half a file.
template <class Fill>
void writeReplacing(const String& path, Fill&& fill)
{
    const std::string target = ToUtf8(path);
    const std::string partial = target + ".partial";
    try {
        {
            TFileStream out(partial, kCopyMode);
            fill(out);
            out.flush();
        }
        std::filesystem::rename(partial, target);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw;
    }
}

} // namespace

File::File(const Options& options) : m_options(options)
{
    if (m_options.mode != 0 && m_options.mode != 1)
        throw Exception(translate(String("orvcap: Invalid mode")));
    open();
}

File::~File()
{
    std::lock_guard lock(m_mutex);
    reset();
}

void File::open()
{
    std::uint64_t maximum = m_options.maxSize;
    if (m_options.mode == 0) {
        if (maximum == 0) {
            DiskSpace space;
            const String folder = String(std::filesystem::path(ToUtf8(m_options.path)).parent_path().string());
            if (GetDiskSpace(folder.empty() ? String(".") : folder, space))
                maximum = std::min(space.freeBytesAvailable / 16, kAutoMaximum);
        }
        m_maxBlocks = std::uint32_t((maximum + kB - 1) / kB);
        startNew();
    } else {
        m_file = std::make_unique<MemoryMappedFile>(m_options.path, kReadMode);
        if (m_file->size() > maximum)
            maximum = m_file->size();
        m_maxBlocks = std::uint32_t((maximum + kB - 1) / kB);
        scanExisting();
    }
}

void File::startNew()
{
    m_file = std::make_unique<MemoryMappedFile>(m_options.path, kWriteMode);
    m_file->resize(kB);
    m_blocks = 1;
    m_firstRecord.assign(1, 0);
    mapBlock(m_write, 0, true);
    writeHeader(m_write.data, kH, 0);
    m_write.bounds = {kH};
    m_writePos = kH;
    m_nextRecord = 0;
    m_oldest = 0;
    m_writing = true;
}

void File::scanExisting()
{
    TFileStream& stream = m_file->stream();
    const std::uint64_t size = m_file->size();
    std::uint8_t header[kH];
    stream.seek(0, 0);
    stream.read(header, kH); // EReadError for an empty file
    if (std::memcmp(header, kMagic, 4) != 0)
        throw Exception(translate(String("orvcap: invalid block type detected")));

    m_blocks = std::uint32_t((size + kB - 1) / kB);
    m_firstRecord.assign(m_blocks, 0);
    m_firstRecord[0] = loadLE64(header + 8);
    // A block whose header was never completed (the writer stopped while starting it, or the
    // file was cut) holds no records.
    std::vector<bool> blank(m_blocks, false);
    for (std::uint32_t n = 1; n < m_blocks; ++n) {
        if (!readAt(std::uint64_t(n) * kB, header, kH) || loadLE32(header) == 0 || loadLE32(header + 4) < kH) {
            blank[n] = true;
            continue;
        }
        if (std::memcmp(header, kMagic, 4) != 0)
            throw Exception(translate(String("orvcap: invalid block type detected")));
        m_firstRecord[n] = loadLE64(header + 8);
    }

    m_oldest = 0;
    std::uint32_t previous = 0;
    for (std::uint32_t n = 1; n < m_blocks; ++n) {
        if (blank[n])
            continue;
        if (m_firstRecord[n] < m_firstRecord[previous]) {
            m_oldest = n;
            break;
        }
        previous = n;
    }
    const std::uint32_t newest = m_oldest == 0 ? m_blocks - 1 : m_oldest - 1;

    // Blank blocks take the number of the block before them in ring order, so the table stays
    // sorted from the oldest block.
    std::uint64_t running = m_firstRecord[m_oldest];
    for (std::uint32_t i = 0; i < m_blocks; ++i) {
        const std::uint32_t n = (m_oldest + i) % m_blocks;
        if (blank[n])
            m_firstRecord[n] = running;
        running = m_firstRecord[n];
    }

    mapBlock(m_write, newest, false);
    buildIndex(m_write);
    m_nextRecord = m_firstRecord[newest] + m_write.records();
    if (m_write.records() == 0) {
        // The records end in an earlier block; one that ran into this block counts only when
        // it is whole.
        for (std::uint32_t i = 1; i < m_blocks; ++i) {
            const std::uint32_t n = (newest + m_blocks - i) % m_blocks;
            Block& b = blockFor(n);
            if (b.records() > 0 || n == m_oldest) {
                const std::uint64_t whole = m_firstRecord[n] + b.records();
                m_nextRecord = blank[newest] ? whole : std::min(m_nextRecord, whole);
                break;
            }
        }
        if (blank[newest])
            m_firstRecord[newest] = m_nextRecord;
    }
    unmapBlock(m_read);
    mapBlock(m_read, m_oldest, false);
    buildIndex(m_read);
    m_writePos = std::uint64_t(newest) * kB + (m_write.bounds.empty() ? kH : std::min<std::uint64_t>(m_write.bounds.back(), kB));
    m_writing = false;
}

std::uint64_t File::fileSize() const
{
    return m_file ? m_file->size() : 0;
}

bool File::readAt(std::uint64_t offset, void* buffer, std::size_t length)
{
    if (!m_file || offset > fileSize() || length > fileSize() - offset)
        return false;
    TFileStream& stream = m_file->stream();
    if (!stream.seek(std::int64_t(offset), 0))
        return false;
    stream.read(buffer, std::uint32_t(length));
    return true;
}

std::uint32_t File::nextPhysical(std::uint32_t number) const
{
    return number + 1 < m_blocks ? number + 1 : 0;
}

void File::mapBlock(Block& slot, std::uint32_t number, bool writable)
{
    const std::uint64_t offset = std::uint64_t(number) * kB;
    const std::uint64_t size = fileSize();
    if (!m_file || offset >= size)
        throw Exception(translate(String("orvcap: memory mapping failure")));
    const std::size_t length = std::size_t(std::min<std::uint64_t>(kB, size - offset));
    if (writable && length != kB)
        throw Exception(translate(String("orvcap: memory mapping failure")));
    void* view = m_file->map(offset, length);
    if (!view)
        throw Exception(translate(String("orvcap: memory mapping failure")));
    slot.number = number;
    slot.data = static_cast<std::uint8_t*>(view);
    slot.length = length;
    slot.bounds.clear();
}

void File::unmapBlock(Block& slot)
{
    if (slot.data && m_file)
        m_file->unmap(slot.data);
    slot = Block{};
}

bool File::gatherRecord(const Block& block, std::uint64_t offset, std::uint64_t recNo, std::vector<std::uint8_t>* out)
{
    if (!block.data || offset + 4 > block.length)
        return false;
    const std::uint32_t length = loadLE32(block.data + offset);
    if (length < kMinRecord || length % 4 != 0 || length > fileSize())
        return false;
    const std::uint64_t inBlock = std::min<std::uint64_t>(length, kB - offset);
    if (offset + inBlock > block.length)
        return false; // the file ends inside the record
    if (inBlock == length) {
        if (!wellFormed(block.data + offset, length))
            return false;
        if (out)
            out->insert(out->end(), block.data + offset, block.data + offset + length);
        return true;
    }

    std::vector<std::uint8_t> record(length);
    std::memcpy(record.data(), block.data + offset, std::size_t(inBlock));
    std::uint64_t done = inBlock;
    std::uint32_t at = std::uint32_t(block.number);
    while (done < length) {
        at = nextPhysical(at);
        if (at == std::uint32_t(block.number))
            return false;
        std::uint8_t header[kH];
        if (!readAt(std::uint64_t(at) * kB, header, kH) || std::memcmp(header, kMagic, 4) != 0)
            return false;
        const std::uint64_t left = length - done;
        if (loadLE32(header + 4) != left + kH || loadLE64(header + 8) != recNo + 1)
            return false;
        const std::uint64_t n = std::min<std::uint64_t>(left, kB - kH);
        if (!readAt(std::uint64_t(at) * kB + kH, record.data() + done, std::size_t(n)))
            return false;
        done += n;
    }
    if (!wellFormed(record.data(), length))
        return false;
    if (out)
        out->insert(out->end(), record.begin(), record.end());
    return true;
}

void File::buildIndex(Block& slot)
{
    slot.bounds.clear();
    if (slot.length < kH || std::memcmp(slot.data, kMagic, 4) != 0)
        return;
    std::uint64_t offset = loadLE32(slot.data + 4);
    if (offset < kH)
        return;
    std::uint64_t recNo = m_firstRecord[std::size_t(slot.number)];
    slot.bounds.push_back(offset);
    // Records lie back to back; every start leaves room for the length word, so only a zero
    // length or a record that is not whole ends the block's records.
    while (offset < kB && offset + 4 <= slot.length) {
        const std::uint32_t length = loadLE32(slot.data + offset);
        if (length == 0 || !gatherRecord(slot, offset, recNo, nullptr))
            break;
        offset += length;
        slot.bounds.push_back(offset);
        ++recNo;
    }
}

File::Block& File::blockFor(std::uint32_t number)
{
    if (m_write.data && m_write.number == std::int64_t(number))
        return m_write;
    if (m_read.data && m_read.number == std::int64_t(number))
        return m_read;
    unmapBlock(m_read);
    mapBlock(m_read, number, false);
    buildIndex(m_read);
    return m_read;
}

void File::nextBlock()
{
    const std::uint32_t current = std::uint32_t(m_write.number);
    std::uint32_t next = current + 1;
    if (next >= m_maxBlocks)
        next = 0;
    if (m_read.number == std::int64_t(current) || m_read.number == std::int64_t(next))
        unmapBlock(m_read);
    unmapBlock(m_write);
    m_writePos = std::uint64_t(next) * kB;
    if (fileSize() <= m_writePos) {
        unmapBlock(m_read);
        m_file->resize(fileSize() + kB);
    }
    mapBlock(m_write, next, true);
    std::memset(m_write.data, 0, kB);
    writeHeader(m_write.data, kH, m_nextRecord);
    m_write.bounds = {kH};
    m_writePos += kH;
    if (next >= m_firstRecord.size())
        m_firstRecord.push_back(m_nextRecord);
    else
        m_firstRecord[next] = m_nextRecord;
    m_blocks = std::max(m_blocks, next + 1);
    m_oldest = m_blocks > next + 1 ? next + 1 : 0;
}

void File::appendRecord(const std::uint8_t* record, std::uint32_t length)
{
    if (!m_write.data)
        throw Exception(translate(String("Invalid block")));
    ++m_nextRecord;
    std::uint64_t remaining = length;
    bool first = true;
    while (remaining > 0) {
        const std::uint64_t c = m_writePos - std::uint64_t(m_write.number) * kB;
        if (first) {
            m_write.bounds.push_back(c + remaining);
            first = false;
        }
        const std::uint64_t n = std::min<std::uint64_t>(remaining, kB - c);
        std::memcpy(m_write.data + c, record, std::size_t(n));
        record += n;
        remaining -= n;
        m_writePos += n;
        if (c + n == kB) {
            nextBlock();
            storeLE32(m_write.data + 4, std::uint32_t(remaining + kH));
            m_write.bounds = {remaining + kH};
        }
    }
}

void File::append(const void* buffer, std::size_t size)
{
    std::lock_guard lock(m_mutex);
    if (!m_writing)
        throw Exception(translate(String("orvcap file not opened for writing")));
    if (m_writeFailed)
        return;
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    try {
        std::size_t at = 0;
        while (size - at >= 20) {
            const std::uint32_t length = loadLE32(p + at);
            if (length < kMinRecord || length > size - at)
                break;
            appendRecord(p + at, length);
            at += length;
        }
    } catch (...) {
        m_writeFailed = true;
    }
    ++m_changes;
}

std::uint64_t File::recordCount() const
{
    std::lock_guard lock(m_mutex);
    return m_nextRecord;
}

void File::reset()
{
    std::lock_guard lock(m_mutex);
    unmapBlock(m_read);
    unmapBlock(m_write);
    m_firstRecord.clear();
    m_blocks = 0;
    m_writePos = 0;
    m_nextRecord = 0;
    m_oldest = 0;
    m_file.reset();
    ++m_changes;
}

void File::reopen()
{
    std::lock_guard lock(m_mutex);
    reset();
    m_writeFailed = false;
    open();
}

void File::flush()
{
    std::lock_guard lock(m_mutex);
    if (!m_file)
        return;
    const std::int64_t number = m_write.number;
    const bool writable = m_writing;
    std::vector<std::uint64_t> bounds = m_write.bounds;
    unmapBlock(m_read);
    unmapBlock(m_write);
    m_file->stream().flush();
    if (number >= 0) {
        mapBlock(m_write, std::uint32_t(number), writable);
        m_write.bounds = std::move(bounds);
    }
}

void File::saveCopy(const String& path)
{
    std::lock_guard lock(m_mutex);
    flush();
    writeReplacing(path, [&](TFileStream& out) {
        std::vector<std::uint8_t> block(kB);
        const std::uint64_t size = fileSize();
        for (std::uint64_t at = 0; at < size; at += kB) {
            const std::uint32_t n = std::uint32_t(std::min<std::uint64_t>(kB, size - at));
            if (!readAt(at, block.data(), n))
                throw EReadError(translate(String("Failed to read from stream: End of stream")), streamerror::kReadFault);
            out.write(block.data(), n);
        }
    });
}

void File::saveCopyCompressed(const String& path)
{
    std::lock_guard lock(m_mutex);
    flush();
    if (!m_file)
        throw Exception(translate(String("Invalid block")));
    TFileStream& stream = m_file->stream();
    const std::uint64_t position = stream.position();
    try {
        stream.seek(0, 0);
        writeReplacing(path, [&](TFileStream& out) { LzmaCompressor(3).compress(stream, out); });
    } catch (...) {
        stream.seek(std::int64_t(position), 0);
        throw;
    }
    stream.seek(std::int64_t(position), 0);
}

std::uint32_t File::changeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_changes;
}

bool File::writeFailed() const
{
    std::lock_guard lock(m_mutex);
    return m_writeFailed;
}

std::uint32_t File::blockCount() const
{
    std::lock_guard lock(m_mutex);
    return m_blocks;
}

std::uint32_t File::ringBlocks() const
{
    std::lock_guard lock(m_mutex);
    return m_maxBlocks;
}

std::uint32_t File::oldestBlock() const
{
    std::lock_guard lock(m_mutex);
    return m_oldest;
}

void File::fillSpan(Span& span, std::uint64_t first, std::uint64_t end)
{
    if (m_nextRecord < first)
        throw InternalException(String("Span::setEnd: Invalid value for end"));
    end = std::min(end, m_nextRecord);
    span.m_buffer.clear();
    span.m_end = std::max(first, end);
    for (std::uint64_t r = first; r < end; ++r) {
        // The last block, in ring order from the oldest, whose first record is not after r.
        const auto ringBlock = [&](std::uint32_t i) { return (m_oldest + i) % m_blocks; };
        std::uint32_t lo = 0;
        std::uint32_t hi = m_blocks;
        while (lo < hi) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            if (m_firstRecord[ringBlock(mid)] <= r)
                lo = mid + 1;
            else
                hi = mid;
        }
        bool copied = false;
        for (std::uint32_t i = lo; i > 0 && !copied;) {
            --i;
            const std::uint32_t n = ringBlock(i);
            Block& b = blockFor(n);
            const std::uint64_t k = r - m_firstRecord[n];
            if (k < b.records()) {
                copied = gatherRecord(b, b.bounds[std::size_t(k)], r, &span.m_buffer);
                break;
            }
            // A block that no record starts in shares its number with the next one.
            if (i == 0 || m_firstRecord[ringBlock(i - 1)] != m_firstRecord[n])
                break;
        }
        if (!copied)
            appendPlaceholder(span.m_buffer);
    }
}

} // namespace orvo::orvcap
