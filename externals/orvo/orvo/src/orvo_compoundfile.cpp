#include "orvo/orvo_compoundfile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <system_error>

#include "orvo/orvo_bytes.h"
#include "orvo/orvo_compoundfileexception.h"
#include "orvo/platform/file.h"
#include "orvo/platform/winerror.h"

namespace orvo {

const char CompoundFile::kMagic[26] = "ORVO COMPOUND FILE v01.00";

namespace {

// The system error of a damaged structure (bad link, size or entry).
constexpr std::uint32_t kInvalidData = platform::ERROR_INVALID_DATA;
constexpr std::uint64_t kMaxFileOffset = std::uint64_t(std::numeric_limits<std::int64_t>::max());
constexpr std::size_t kZeroChunk = 64 * 1024;

// Lengths are stored three times so that a torn rewrite still leaves a majority.
std::uint64_t majority(const std::uint8_t* p)
{
    const std::uint64_t a = loadLE64(p), b = loadLE64(p + 8), c = loadLE64(p + 16);
    return a == b || a == c ? a : b;
}

void putTriple(std::uint8_t* p, std::uint64_t length)
{
    storeLE64(p, length);
    storeLE64(p + 8, length);
    storeLE64(p + 16, length);
}

// A link must lead past the whole block it leaves: blocks are only ever appended, so anything
// else is a damaged file (and would let a walk loop).
bool linkLeadsOn(std::uint64_t block, std::uint64_t link, std::uint32_t blockSize)
{
    return link > block && link - block >= blockSize && link <= kMaxFileOffset - blockSize;
}

} // namespace

// ---------------------------------------------------------------------------------------------

CompoundStreamWriter::CompoundStreamWriter(CompoundFile& file, std::uint32_t blockSize,
                                           std::uint64_t triplePosition, std::size_t entryIndex)
    : m_file(&file), m_blockSize(blockSize), m_payload(blockSize - 8), m_triplePosition(triplePosition),
      m_entryIndex(entryIndex)
{
    if (entryIndex == kDirectory) {
        // The directory's block 0 exists (zero-filled) from creation on.
        m_hasBlock = true;
        m_physical = 8;
        m_nextLinkKnown = true;
    }
}

void CompoundStreamWriter::advance(std::uint64_t count)
{
    m_physical += count;
    m_logical += count;
    if (m_logical > m_length)
        m_length = m_logical;
}

bool CompoundStreamWriter::readLink()
{
    if (!m_nextLinkKnown) {
        if (!m_file->readUInt64At(m_current, m_nextLink))
            return false;
        m_nextLinkKnown = true;
    }
    return true;
}

bool CompoundStreamWriter::appendBlock()
{
    std::uint64_t offset = 0;
    if (!m_file->fileSize(offset))
        return false;
    if (offset > kMaxFileOffset - m_blockSize)
        return m_file->fail(CompoundFile::WriteFailed, platform::kErrorDiskFull);
    if (!m_file->writeZeros(offset, m_blockSize))
        return false;
    if (!m_hasBlock) {
        CompoundStreamWriter* dir = m_file->m_directory.get();
        std::uint8_t bytes[8];
        storeLE64(bytes, offset);
        if (!dir || !dir->seek(m_triplePosition - 8))
            return m_file->fail(CompoundFile::SeekFailed, kInvalidData);
        if (!dir->write(bytes, sizeof bytes))
            return false;
        if (m_entryIndex < m_file->m_entries.size())
            m_file->m_entries[m_entryIndex].firstBlock = offset;
        m_first = offset;
        m_hasBlock = true;
        m_currentIndex = 0;
    } else {
        if (!m_file->writeUInt64At(m_current, offset))
            return false;
        ++m_currentIndex;
    }
    m_current = offset;
    m_physical = offset + 8;
    m_nextLink = 0;
    m_nextLinkKnown = true;
    return true;
}

bool CompoundStreamWriter::nextBlock()
{
    if (!m_hasBlock)
        return appendBlock();
    if (!readLink())
        return false;
    if (m_nextLink == 0)
        return appendBlock();
    if (!linkLeadsOn(m_current, m_nextLink, m_blockSize))
        return m_file->fail(CompoundFile::ReadFailed, kInvalidData);
    m_current = m_nextLink;
    ++m_currentIndex;
    m_physical = m_current + 8;
    m_nextLinkKnown = false;
    return true;
}

bool CompoundStreamWriter::write(const void* buffer, std::size_t count)
{
    if (count == 0)
        return true;
    if ((!m_hasBlock || m_physical == m_current + m_blockSize) && !nextBlock())
        return false;
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    std::size_t rest = count;
    const std::uint64_t left = m_current + m_blockSize - m_physical;
    if (left <= rest) {
        if (!m_file->writeAt(m_physical, p, std::size_t(left)))
            return false;
        advance(left);
        p += left;
        rest -= std::size_t(left);
        if (!nextBlock())
            return false;
        while (rest >= m_payload) {
            if (!m_file->writeAt(m_physical, p, m_payload))
                return false;
            advance(m_payload);
            p += m_payload;
            rest -= m_payload;
            if (!nextBlock())
                return false;
        }
    }
    if (rest > 0) {
        if (!m_file->writeAt(m_physical, p, rest))
            return false;
        advance(rest);
    }
    return true;
}

bool CompoundStreamWriter::seek(std::uint64_t position)
{
    if (!m_hasBlock)
        return position == 0;
    const std::uint64_t target = position / m_payload;
    std::uint64_t block = m_current;
    std::uint64_t index = m_currentIndex;
    std::uint64_t link = m_nextLink;
    bool linkKnown = m_nextLinkKnown;
    if (target < index) {
        // Links only lead forwards, so going back means walking again from the start.
        block = m_first;
        index = 0;
        linkKnown = false;
    }
    while (index < target) {
        if (!linkKnown && !m_file->readUInt64At(block, link))
            return false;
        if (link == 0)
            return false;
        if (!linkLeadsOn(block, link, m_blockSize))
            return m_file->fail(CompoundFile::ReadFailed, kInvalidData);
        block = link;
        ++index;
        linkKnown = false;
    }
    m_current = block;
    m_currentIndex = index;
    m_nextLink = link;
    m_nextLinkKnown = linkKnown;
    m_physical = block + 8 + position % m_payload;
    m_logical = position;
    return true;
}

bool CompoundStreamWriter::flush()
{
    if (m_length == m_recordedLength)
        return true;
    CompoundStreamWriter* dir = m_file->m_directory.get();
    if (!dir)
        return false;
    const std::uint64_t length = m_length;
    std::uint8_t bytes[24];
    putTriple(bytes, length);
    if (!dir->seek(m_triplePosition))
        return m_file->fail(CompoundFile::SeekFailed, kInvalidData);
    if (!dir->write(bytes, sizeof bytes))
        return false;
    m_recordedLength = length;
    if (m_entryIndex < m_file->m_entries.size())
        m_file->m_entries[m_entryIndex].length = length;
    return true;
}

// ---------------------------------------------------------------------------------------------

CompoundStreamReader::CompoundStreamReader(CompoundFile& file, std::uint32_t blockSize, std::uint64_t length,
                                           std::uint64_t first)
    : m_file(&file), m_blockSize(blockSize), m_payload(blockSize > 8 ? blockSize - 8 : 1), m_length(length),
      m_first(blockSize > 8 ? first : CompoundFileEntry::kNoBlock)
{
}

CompoundStreamReader::Cursor CompoundStreamReader::cursor() const
{
    return Cursor{m_entered, m_current, m_currentIndex, m_nextLink, m_physical};
}

void CompoundStreamReader::take(const Cursor& c)
{
    m_entered = c.entered;
    m_current = c.current;
    m_currentIndex = c.index;
    m_nextLink = c.nextLink;
    m_physical = c.physical;
}

bool CompoundStreamReader::enter(Cursor& c, std::uint64_t block, std::uint64_t index) const
{
    if (block > kMaxFileOffset - m_blockSize)
        return m_file->fail(CompoundFile::ReadFailed, kInvalidData);
    std::uint64_t link = 0;
    if (!m_file->readUInt64At(block, link))
        return false;
    if (link != 0 && !linkLeadsOn(block, link, m_blockSize))
        return m_file->fail(CompoundFile::ReadFailed, kInvalidData);
    c.entered = true;
    c.current = block;
    c.index = index;
    c.nextLink = link;
    c.physical = block + 8;
    return true;
}

bool CompoundStreamReader::step(Cursor& c) const
{
    // The length promises more data than the chain holds.
    if (c.nextLink == 0)
        return m_file->fail(CompoundFile::ReadFailed, kInvalidData);
    return enter(c, c.nextLink, c.index + 1);
}

std::uint64_t CompoundStreamReader::position() const
{
    if (!m_entered)
        return 0;
    return m_currentIndex * m_payload + (m_physical - m_current - 8);
}

bool CompoundStreamReader::atEnd() const
{
    return m_first == CompoundFileEntry::kNoBlock || position() >= m_length;
}

bool CompoundStreamReader::read(void* buffer, std::size_t count)
{
    if (count == 0)
        return true;
    if (m_first == CompoundFileEntry::kNoBlock)
        return false;
    const std::uint64_t position = this->position();
    if (position > m_length || count > m_length - position)
        return false;
    // Work on a copy so that a failure leaves the reader where it was.
    Cursor c = cursor();
    if (!c.entered && !enter(c, m_first, 0))
        return false;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t rest = count;
    while (rest > 0) {
        if (c.physical == c.current + m_blockSize && !step(c))
            return false;
        const std::size_t n = std::size_t(std::min<std::uint64_t>(rest, c.current + m_blockSize - c.physical));
        if (!m_file->readAt(c.physical, out, n))
            return false;
        c.physical += n;
        out += n;
        rest -= n;
    }
    take(c);
    return true;
}

bool CompoundStreamReader::seek(std::uint64_t position)
{
    if (position >= m_length || m_first == CompoundFileEntry::kNoBlock)
        return false;
    const std::uint64_t target = position / m_payload;
    Cursor c = cursor();
    if ((!c.entered || target < c.index) && !enter(c, m_first, 0))
        return false;
    while (c.index < target)
        if (!step(c))
            return false;
    c.physical = c.current + 8 + position % m_payload;
    take(c);
    return true;
}

// ---------------------------------------------------------------------------------------------

CompoundFile::CompoundFile() = default;

CompoundFile::~CompoundFile()
{
    ++m_holdThrow;
    try {
        close();
    } catch (...) {
        // Nothing may leave a destructor; the failure is recorded in lastError().
    }
}

bool CompoundFile::fail(std::uint32_t code, std::uint32_t systemError)
{
    m_lastError = code;
    m_lastSystemError = systemError;
    if (m_throwOnError && m_holdThrow == 0)
        throw CompoundFileException(code, std::error_code(int(systemError), CompoundFileException::systemCategory()));
    return false;
}

bool CompoundFile::readAt(std::uint64_t offset, void* buffer, std::size_t count)
{
    if (m_fd < 0)
        return fail(ReadFailed, platform::kErrorInvalidHandle);
    if (offset > kMaxFileOffset || platform::seekFile(m_fd, std::int64_t(offset), 0) < 0)
        return fail(SeekFailed, offset > kMaxFileOffset ? platform::kErrorInvalidParameter : platform::lastError());
    const std::int64_t n = platform::readFile(m_fd, buffer, count);
    if (n < 0)
        return fail(ReadFailed, platform::lastError());
    // A short read is the end of a truncated file: never hand out bytes that are not there.
    if (std::uint64_t(n) != count)
        return fail(ReadFailed, platform::kErrorHandleEof);
    return true;
}

bool CompoundFile::writeAt(std::uint64_t offset, const void* buffer, std::size_t count)
{
    if (m_fd < 0)
        return fail(WriteFailed, platform::kErrorInvalidHandle);
    if (offset > kMaxFileOffset || platform::seekFile(m_fd, std::int64_t(offset), 0) < 0)
        return fail(SeekFailed, offset > kMaxFileOffset ? platform::kErrorInvalidParameter : platform::lastError());
    const std::int64_t n = platform::writeFile(m_fd, buffer, count);
    if (n < 0 || std::uint64_t(n) != count)
        return fail(WriteFailed, n < 0 ? platform::lastError() : platform::kErrorDiskFull);
    return true;
}

bool CompoundFile::readUInt64At(std::uint64_t offset, std::uint64_t& value)
{
    std::uint8_t bytes[8];
    if (!readAt(offset, bytes, sizeof bytes))
        return false;
    value = loadLE64(bytes);
    return true;
}

bool CompoundFile::writeUInt64At(std::uint64_t offset, std::uint64_t value)
{
    std::uint8_t bytes[8];
    storeLE64(bytes, value);
    return writeAt(offset, bytes, sizeof bytes);
}

bool CompoundFile::writeZeros(std::uint64_t offset, std::uint64_t count)
{
    const std::size_t chunk = std::size_t(std::min<std::uint64_t>(count, kZeroChunk));
    if (m_zeros.size() < chunk)
        m_zeros.resize(chunk);
    while (count > 0) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(count, m_zeros.size()));
        if (!writeAt(offset, m_zeros.data(), n))
            return false;
        offset += n;
        count -= n;
    }
    return true;
}

bool CompoundFile::fileSize(std::uint64_t& size)
{
    const std::int64_t s = platform::fileSize(m_fd);
    if (s < 0)
        return fail(PositionFailed, platform::lastError());
    size = std::uint64_t(s);
    return true;
}

bool CompoundFile::create(const String& path)
{
    close();
    m_readOnly = false;
    platform::FileOpenRequest request;
    request.readAccess = true;
    request.writeAccess = true;
    request.disposition = platform::FileDisposition::CreateAlways;
    const int fd = platform::openFile(ToUtf8(path), request);
    if (fd < 0) {
        m_lastError = OpenFailed;
        m_lastSystemError = platform::lastError();
        return false;
    }
    m_fd = fd;
    m_path = path;

    bool ok = false;
    try {
        if (writeZeros(0, kDirectoryBlockSize)) {
            m_directory.reset(new CompoundStreamWriter(*this, kDirectoryBlockSize, 0, CompoundStreamWriter::kDirectory));
            std::uint8_t header[kHeaderLength] = {};
            storeLE32(header + 24, kDirectoryBlockSize);
            std::memcpy(header + 28, kMagic, sizeof kMagic);
            ok = m_directory->write(header, sizeof header) && m_directory->flush();
        }
    } catch (...) {
        closeFile();
        throw;
    }
    if (!ok)
        closeFile();
    return ok;
}

bool CompoundFile::open(const String& path)
{
    close();
    m_readOnly = true;
    platform::FileOpenRequest request;
    request.readAccess = true;
    request.share = platform::kShareRead | platform::kShareWrite | platform::kShareDelete;
    request.disposition = platform::FileDisposition::OpenExisting;
    const int fd = platform::openFile(ToUtf8(path), request);
    if (fd < 0) {
        m_lastError = OpenFailed;
        m_lastSystemError = platform::lastError();
        return false;
    }
    m_fd = fd;
    m_path = path;
    // A damaged directory is an answer of open(), never an exception.
    ++m_holdThrow;
    bool ok = false;
    try {
        ok = loadDirectory();
    } catch (...) {
        --m_holdThrow;
        throw;
    }
    --m_holdThrow;
    return ok;
}

bool CompoundFile::loadDirectory()
{
    std::uint8_t header[kHeaderLength];
    if (!readAt(8, header, sizeof header))
        return false;
    const std::uint64_t length = majority(header);
    const std::uint32_t blockSize = loadLE32(header + 24);
    const char* magic = reinterpret_cast<const char*>(header + 28);
    if (!std::memchr(magic, 0, sizeof kMagic) || std::strcmp(magic, kMagic) != 0)
        return fail(ReadFailed, kInvalidData);
    // The header must lie in block 0, where it was read from.
    if (blockSize < 8 + kHeaderLength || length < kHeaderLength)
        return fail(ReadFailed, kInvalidData);
    if (length == kHeaderLength)
        return true;

    CompoundStreamReader dir(*this, blockSize, length, 0);
    if (!dir.seek(kHeaderLength))
        return false;
    while (!dir.atEnd()) {
        std::uint8_t fixed[44];
        if (dir.length() - dir.position() < sizeof fixed)
            return fail(ReadFailed, kInvalidData);
        if (!dir.read(fixed, sizeof fixed))
            return false;
        CompoundFileEntry entry;
        entry.firstBlock = loadLE64(fixed);
        entry.length = majority(fixed + 8);
        entry.blockSize = loadLE32(fixed + 32);
        const std::uint32_t restSize = loadLE32(fixed + 36);
        const std::uint32_t nameLength = loadLE32(fixed + 40);
        if (restSize > kMaxRestSize || std::uint64_t(restSize) < std::uint64_t(nameLength) + 4 || entry.blockSize <= 8)
            return fail(ReadFailed, kInvalidData);
        const std::uint64_t rest = restSize - 4;
        if (rest > dir.length() - dir.position())
            return fail(ReadFailed, kInvalidData);
        // Bytes the file does not hold cannot be read: check before allocating for them.
        std::uint64_t fileBytes = 0;
        if (!fileSize(fileBytes))
            return false;
        if (rest > fileBytes)
            return fail(ReadFailed, platform::kErrorHandleEof);
        std::string bytes(std::size_t(rest), '\0');
        if (!dir.read(bytes.data(), bytes.size()))
            return false;
        bytes.resize(nameLength);
        entry.name = std::move(bytes);
        m_entries.push_back(std::move(entry));
    }
    return true;
}

CompoundStreamWriter* CompoundFile::createStream(const std::string& name, std::uint32_t blockSize)
{
    if (m_fd < 0 || m_readOnly || !m_directory || blockSize <= 8 || name.size() > kMaxRestSize - 36)
        return nullptr;
    CompoundStreamWriter& dir = *m_directory;
    const std::uint64_t start = dir.length();
    if (!dir.seek(start)) {
        fail(SeekFailed, kInvalidData);
        return nullptr;
    }
    // Pad to the block's end when little would be left, so the next entry's first-block field
    // never straddles two blocks.
    const std::uint64_t payload = dir.payloadSize();
    const std::uint64_t nameEnd = start + 44 + name.size();
    const std::uint64_t left = (payload - nameEnd % payload) % payload;
    const std::size_t padding = left < 32 ? std::size_t(left) : 0;

    std::vector<std::uint8_t> bytes(44 + name.size() + padding, 0);
    storeLE64(bytes.data(), CompoundFileEntry::kNoBlock);
    storeLE32(bytes.data() + 32, blockSize);
    storeLE32(bytes.data() + 36, std::uint32_t(4 + name.size() + padding));
    storeLE32(bytes.data() + 40, std::uint32_t(name.size()));
    std::memcpy(bytes.data() + 44, name.data(), name.size());
    if (!dir.write(bytes.data(), bytes.size()) || !dir.flush())
        return nullptr;

    CompoundFileEntry entry;
    entry.blockSize = blockSize;
    entry.name = name;
    m_entries.push_back(std::move(entry));
    m_writers.emplace_back(new CompoundStreamWriter(*this, blockSize, start + 8, m_entries.size() - 1));
    return m_writers.back().get();
}

CompoundStreamReader* CompoundFile::openStream(const std::string& name)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const CompoundFileEntry& e) { return e.name == name; });
    if (m_fd < 0 || it == m_entries.end()) {
        m_lastError = StreamNotFound;
        m_lastSystemError = 0;
        return nullptr;
    }
    m_readers.emplace_back(new CompoundStreamReader(*this, it->blockSize, it->length, it->firstBlock));
    return m_readers.back().get();
}

bool CompoundFile::closeStream(CompoundStreamWriter* writer)
{
    const auto it = std::find_if(m_writers.begin(), m_writers.end(), [&](const auto& w) { return w.get() == writer; });
    if (it == m_writers.end())
        return false;
    std::unique_ptr<CompoundStreamWriter> owned = std::move(*it);
    m_writers.erase(it);
    return owned->flush();
}

bool CompoundFile::closeStream(CompoundStreamReader* reader)
{
    const auto it = std::find_if(m_readers.begin(), m_readers.end(), [&](const auto& r) { return r.get() == reader; });
    if (it == m_readers.end())
        return false;
    m_readers.erase(it);
    return true;
}

bool CompoundFile::flush()
{
    if (m_fd < 0)
        return false;
    if (m_readOnly)
        return true;
    if (!platform::flushFile(m_fd))
        return fail(FlushFailed, platform::lastError());
    return true;
}

void CompoundFile::close()
{
    if (m_fd < 0) {
        m_writers.clear();
        m_readers.clear();
        m_directory.reset();
        m_entries.clear();
        m_path.clear();
        return;
    }
    // Every length gets its chance to be recorded even when an earlier step fails.
    ++m_holdThrow;
    bool ok = true;
    try {
        ok = flush();
        for (auto& writer : m_writers)
            ok = writer->flush() && ok;
        if (m_directory)
            ok = m_directory->flush() && ok;
    } catch (...) {
        ok = false;
    }
    --m_holdThrow;
    closeFile();
    if (!ok && m_throwOnError && m_holdThrow == 0)
        throw CompoundFileException(m_lastError,
                                    std::error_code(int(m_lastSystemError), CompoundFileException::systemCategory()));
}

void CompoundFile::closeFile()
{
    m_writers.clear();
    m_readers.clear();
    m_directory.reset();
    m_entries.clear();
    m_path.clear();
    if (m_fd >= 0) {
        platform::closeFile(m_fd);
        m_fd = -1;
    }
}

} // namespace orvo
