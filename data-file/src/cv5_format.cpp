// The file image of the current format (see FORMAT.md): a data region of large values checked
// chunk by chunk when read, and a structure of preorder item records checked whole at open.

#include "cv5_image.h"
#include "cv5_internal.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

static_assert(std::endian::native == std::endian::little, "the image is written in host byte order");

namespace {

constexpr char kSignature[16] = {'C', 'O', 'R', 'V', 'A', 'N', 'E', ' ', 'v', '2', '.', '0', '\r', '\n', '\x1a', '\0'};
constexpr std::uint16_t kMajor = 2;
constexpr std::uint16_t kMinor = 0;
constexpr std::size_t kLayoutSize = 32;
constexpr std::uint64_t kDataOffset = cv5::kHeaderSize + kLayoutSize;
constexpr std::uint32_t kChunkShift = 18;
constexpr std::uint32_t kMinChunkShift = 12;
constexpr std::uint32_t kMaxChunkShift = 24;
constexpr std::size_t kInlineLimit = 64;
constexpr std::uint64_t kDataAlign = 16;
constexpr std::uint64_t kInlineAlign = 8;
constexpr std::size_t kMinItem = 2 + 1 + 1 + 4 + 4;
constexpr std::size_t kMinGroup = 2 + 4;
constexpr std::uint8_t kItemHasReference = 1;
constexpr std::uint64_t kNoTarget = UINT64_MAX;

std::uint64_t alignUp(std::uint64_t value, std::uint64_t align)
{
    return (value + align - 1) / align * align;
}

std::uint64_t chunkCount(std::uint64_t dataLength, std::uint32_t shift)
{
    if (dataLength == 0)
        return 0;
    return ((kDataOffset + dataLength - 1) >> shift) - (kDataOffset >> shift) + 1;
}

template <typename T>
void append(std::vector<std::uint8_t>& out, T value)
{
    std::size_t at = out.size();
    out.resize(at + sizeof value);
    std::memcpy(out.data() + at, &value, sizeof value);
}

template <typename T>
void put(std::uint8_t*& out, T value)
{
    std::memcpy(out, &value, sizeof value);
    out += sizeof value;
}

std::uint32_t liveGroupCount(const CV5_Item& item)
{
    std::uint32_t count = 0;
    for (const auto& group : item.groups)
        count += group->items.empty() ? 0 : 1;
    return count;
}

// Preorder numbers of the items that references point at; the writer emits items in this order.
std::unordered_map<const CV5_Item*, std::uint64_t> numberTargets(const CV5_Session& session)
{
    std::unordered_set<const CV5_Item*> targets;
    session.items.forEach([&](const CV5_Item& item) {
        if (!item.detached && item.refTarget && !item.refTarget->detached)
            targets.insert(item.refTarget);
    });
    std::unordered_map<const CV5_Item*, std::uint64_t> numbers;
    if (targets.empty())
        return numbers;
    std::uint64_t next = 0;
    std::vector<const CV5_Item*> pending{session.root};
    while (!pending.empty()) {
        const CV5_Item* item = pending.back();
        pending.pop_back();
        if (targets.count(item))
            numbers.emplace(item, next);
        ++next;
        for (auto g = item->groups.rbegin(); g != item->groups.rend(); ++g)
            for (auto c = (*g)->items.rbegin(); c != (*g)->items.rend(); ++c)
                pending.push_back(*c);
    }
    return numbers;
}

enum class WriteResult
{
    Ok,
    SinkFailed,
    Refused, // the session's error says why
};

struct Extent
{
    std::uint64_t dataLength = 0;
    std::uint64_t structureLength = 0;
};

// Walks the tree once to measure (no sink) and once to write: large values stream into the data
// region and the structure streams to its own place after it, each through a small staging buffer,
// so that nothing of the image is held whole. The chunk checksums and the index checksum are
// computed on the way; the header goes in last.
class ImageWriter
{
public:
    ImageWriter(CV5_Session& session, cv5::ImageSink* sink, const Extent& extent)
        : session_(session), sink_(sink), structureBase_(kDataOffset + extent.dataLength)
    {
    }

    WriteResult item(const CV5_Item& item, const std::unordered_map<const CV5_Item*, std::uint64_t>& targets)
    {
        bool hasReference = item.refTarget || item.refKeyVid;
        field(item.tid);
        field<std::uint8_t>(hasReference ? kItemHasReference : 0);
        field<std::uint8_t>(0);
        if (hasReference) {
            auto it = item.refTarget ? targets.find(item.refTarget) : targets.end();
            field<std::uint64_t>(it == targets.end() ? kNoTarget : it->second);
            field(item.refKeyVid);
        }
        auto count = static_cast<std::uint32_t>(cv5::viewCount(item));
        field(count);
        // The records first, with the places their bytes will take, then the inline bytes and the data.
        WriteResult result = WriteResult::Ok;
        std::uint64_t inlineCursor = structureLength_ + std::uint64_t{count} * cv5::kValueRecordSize;
        std::uint64_t dataCursor = dataCursor_;
        cv5::forEachView(item, [&](const cv5::ValueView& view) {
            if (view.size > UINT32_MAX) {
                session_.fail(CV5_E_TOO_LARGE, "Value " + std::to_string(view.vid) + " of " + cv5::describeItem(item) +
                                                   " holds " + std::to_string(view.size) +
                                                   " bytes, more than a data file stores in one value");
                result = WriteResult::Refused;
                return false;
            }
            std::uint64_t location = 0;
            if (inlined(view)) {
                location = alignUp(inlineCursor, kInlineAlign);
                inlineCursor = location + view.size;
            } else {
                location = alignUp(dataCursor, kDataAlign);
                dataCursor = location + view.size;
            }
            field(view.vid);
            field(static_cast<std::uint8_t>(view.kind));
            field(inlined(view) ? cv5::kPlaceInline : cv5::kPlaceData);
            field(static_cast<std::uint32_t>(view.size));
            field(location);
            return true;
        });
        if (result != WriteResult::Ok)
            return result;
        cv5::forEachView(item, [&](const cv5::ValueView& view) {
            if (inlined(view)) {
                padStructure();
                result = inlineBytes(item, view);
            } else if ((result = padData()) == WriteResult::Ok) {
                result = copyData(item, view);
            }
            return result == WriteResult::Ok;
        });
        if (result != WriteResult::Ok)
            return result;
        field(liveGroupCount(item));
        return sinkFailed_ ? WriteResult::SinkFailed : WriteResult::Ok;
    }

    void group(std::uint16_t tid, std::uint32_t count)
    {
        field(tid);
        field(count);
    }

    /// Ends the data region and writes the chunk table and the header. Answers the extent measured.
    WriteResult finish(std::uint16_t fileType, std::uint64_t itemCount, Extent& extent, std::uint64_t& size)
    {
        if (WriteResult result = padData(); result != WriteResult::Ok)
            return result;
        extent.dataLength = dataCursor_ - kDataOffset;
        extent.structureLength = structureLength_;
        std::uint64_t chunks = chunkCount(extent.dataLength, kChunkShift);
        size = kDataOffset + extent.dataLength + structureLength_ + 4 * chunks;
        if (!sink_)
            return WriteResult::Ok;
        if (chunkUsed_)
            chunkCrcs_.push_back(chunkCrc_);
        if (!flushData() || !flushStructure() || chunkCrcs_.size() != chunks)
            return WriteResult::SinkFailed;
        std::uint64_t tableAt = structureBase_ + structureLength_;
        if (chunks && !sink_->writeAt(tableAt, chunkCrcs_.data(), chunkCrcs_.size() * 4))
            return WriteResult::SinkFailed;

        std::uint8_t layout[kLayoutSize] = {};
        std::uint8_t* out = layout;
        put(out, extent.dataLength);
        put(out, structureLength_);
        put(out, kChunkShift);
        // The index checksum runs over the layout, the structure and the chunk table, in file order.
        std::uint32_t indexCrc = cv5::crc32c(0, layout, sizeof layout);
        indexCrc = combineAfter(indexCrc, structureCrc_, structureLength_);
        indexCrc = cv5::crc32c(indexCrc, chunkCrcs_.data(), chunkCrcs_.size() * 4);

        std::uint8_t head[kDataOffset];
        out = head;
        std::memcpy(out, kSignature, sizeof kSignature);
        out += sizeof kSignature;
        put(out, kMajor);
        put(out, kMinor);
        put(out, fileType);
        put<std::uint16_t>(out, 0);
        put(out, size - cv5::kHeaderSize);
        put(out, itemCount);
        put(out, indexCrc);
        put(out, cv5::crc32(0, head, static_cast<std::size_t>(out - head)));
        std::memcpy(out, layout, sizeof layout);
        return sink_->writeAt(0, head, sizeof head) ? WriteResult::Ok : WriteResult::SinkFailed;
    }

private:
    static constexpr std::size_t kStaging = 1 << 20;

    static bool inlined(const cv5::ValueView& view)
    {
        return view.kind != ValueKind::Bytes || view.size <= kInlineLimit;
    }

    // The checksum of `first` followed by the `length` bytes whose checksum alone is `second`.
    static std::uint32_t combineAfter(std::uint32_t first, std::uint32_t second, std::uint64_t length)
    {
        return cv5::crc32cCombine(first, second, length);
    }

    template <typename T>
    void field(T value)
    {
        structureBytes(&value, sizeof value);
    }

    // Fields are a few bytes each, so they are staged by hand and checksummed a buffer at a time.
    void structureBytes(const void* bytes, std::size_t size)
    {
        structureLength_ += size;
        if (!sink_)
            return;
        if (!structureStaging_)
            structureStaging_ = std::make_unique_for_overwrite<std::uint8_t[]>(kStaging);
        const auto* p = static_cast<const std::uint8_t*>(bytes);
        while (size > 0) {
            if (structureUsed_ == kStaging && !flushStructure())
                return;
            std::size_t take = std::min(size, kStaging - structureUsed_);
            std::memcpy(structureStaging_.get() + structureUsed_, p, take);
            structureUsed_ += take;
            p += take;
            size -= take;
        }
    }

    void padStructure()
    {
        static constexpr std::uint8_t kZero[kInlineAlign] = {};
        structureBytes(kZero, static_cast<std::size_t>(alignUp(structureLength_, kInlineAlign) - structureLength_));
    }

    WriteResult inlineBytes(const CV5_Item& item, const cv5::ValueView& view)
    {
        if (!sink_ || view.bytes) {
            structureBytes(view.bytes, static_cast<std::size_t>(view.size));
            return WriteResult::Ok;
        }
        std::uint8_t small[kInlineLimit];
        if (!cv5::readView(item, view, 0, small, view.size))
            return WriteResult::Refused;
        structureBytes(small, static_cast<std::size_t>(view.size));
        return WriteResult::Ok;
    }

    WriteResult padData()
    {
        static constexpr std::uint8_t kZero[kDataAlign] = {};
        std::uint64_t pad = alignUp(dataCursor_, kDataAlign) - dataCursor_;
        return pad ? data(kZero, static_cast<std::size_t>(pad)) : WriteResult::Ok;
    }

    WriteResult copyData(const CV5_Item& item, const cv5::ValueView& view)
    {
        if (!sink_ || view.bytes)
            return data(view.bytes, static_cast<std::size_t>(view.size));
        // Stored in an image: through a bounce buffer, so no value is ever held whole.
        if (bounce_.empty())
            bounce_.resize(kStaging);
        for (std::uint64_t done = 0; done < view.size;) {
            auto part = static_cast<std::size_t>(std::min<std::uint64_t>(bounce_.size(), view.size - done));
            if (!cv5::readView(item, view, done, bounce_.data(), part))
                return WriteResult::Refused;
            if (WriteResult result = data(bounce_.data(), part); result != WriteResult::Ok)
                return result;
            done += part;
        }
        return WriteResult::Ok;
    }

    WriteResult data(const std::uint8_t* bytes, std::size_t size)
    {
        if (!sink_) {
            dataCursor_ += size;
            return WriteResult::Ok;
        }
        hash(bytes, size);
        if (size <= kStaging - dataStaging_.size()) {
            dataStaging_.insert(dataStaging_.end(), bytes, bytes + size);
            dataCursor_ += size;
            return WriteResult::Ok;
        }
        if (!flushData())
            return WriteResult::SinkFailed;
        if (size < kStaging / 2) {
            dataStaging_.assign(bytes, bytes + size);
        } else if (!sink_->writeAt(dataCursor_, bytes, size)) {
            return WriteResult::SinkFailed;
        } else {
            dataFlushed_ = dataCursor_ + size;
        }
        dataCursor_ += size;
        return WriteResult::Ok;
    }

    // Chunks are aligned to file offsets; the first one starts with the data region.
    void hash(const std::uint8_t* bytes, std::size_t size)
    {
        std::uint64_t at = dataCursor_;
        while (size > 0) {
            std::uint64_t chunkEnd = ((at >> kChunkShift) + 1) << kChunkShift;
            auto take = static_cast<std::size_t>(std::min<std::uint64_t>(size, chunkEnd - at));
            chunkCrc_ = cv5::crc32c(chunkCrc_, bytes, take);
            chunkUsed_ = true;
            bytes += take;
            size -= take;
            at += take;
            if (at == chunkEnd) {
                chunkCrcs_.push_back(chunkCrc_);
                chunkCrc_ = 0;
                chunkUsed_ = false;
            }
        }
    }

    bool flushData()
    {
        if (dataStaging_.empty())
            return true;
        bool ok = sink_->writeAt(dataFlushed_, dataStaging_.data(), dataStaging_.size());
        dataFlushed_ += dataStaging_.size();
        dataStaging_.clear();
        return ok;
    }

    bool flushStructure()
    {
        if (structureUsed_ == 0)
            return !sinkFailed_;
        structureCrc_ = cv5::crc32c(structureCrc_, structureStaging_.get(), structureUsed_);
        if (!sink_->writeAt(structureBase_ + structureFlushed_, structureStaging_.get(), structureUsed_))
            sinkFailed_ = true;
        structureFlushed_ += structureUsed_;
        structureUsed_ = 0;
        return !sinkFailed_;
    }

    CV5_Session& session_;
    cv5::ImageSink* sink_;
    std::uint64_t structureBase_;
    std::uint64_t structureLength_ = 0;
    std::uint64_t structureFlushed_ = 0;
    std::uint32_t structureCrc_ = 0;
    std::unique_ptr<std::uint8_t[]> structureStaging_;
    std::size_t structureUsed_ = 0;
    std::uint64_t dataCursor_ = kDataOffset;
    std::uint64_t dataFlushed_ = kDataOffset;
    std::vector<std::uint8_t> dataStaging_;
    std::vector<std::uint8_t> bounce_;
    std::vector<std::uint32_t> chunkCrcs_;
    std::uint32_t chunkCrc_ = 0;
    bool chunkUsed_ = false;
    bool sinkFailed_ = false;
};

struct ParseError
{
    std::int32_t code;
    std::string text;
};

ParseError corrupt(const std::string& what)
{
    return {CV5_E_FORMAT, "The data file is corrupted: " + what};
}

// Bounds-checked reads of the structure.
class StructureReader
{
public:
    StructureReader(const std::uint8_t* data, std::uint64_t size) : data_(data), size_(size) {}

    template <typename T>
    bool get(T& value)
    {
        if (size_ - pos_ < sizeof value)
            return false;
        std::memcpy(&value, data_ + pos_, sizeof value);
        pos_ += sizeof value;
        return true;
    }
    std::uint64_t position() const { return pos_; }
    std::uint64_t left() const { return size_ - pos_; }
    const std::uint8_t* at(std::uint64_t position) const { return data_ + position; }
    bool skipTo(std::uint64_t position)
    {
        if (position < pos_ || position > size_)
            return false;
        pos_ = position;
        return true;
    }

private:
    const std::uint8_t* data_;
    std::uint64_t size_;
    std::uint64_t pos_ = 0;
};

struct PendingReference
{
    CV5_Item* item;
    std::uint64_t target;
};

struct ParseState
{
    const cv5::Image* image;
    std::uint64_t dataCursor; // file offset where the next data value must start (before alignment)
    std::uint64_t dataEnd;
    std::vector<PendingReference> references;
};

bool allZero(const std::uint8_t* p, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        if (p[i])
            return false;
    return true;
}

// Reads and checks one item record (without its children); answers the number of child groups.
bool readItem(StructureReader& in, CV5_Item& item, std::uint32_t& groups, ParseState& state, ParseError& error)
{
    std::uint16_t tid = 0;
    std::uint8_t flags = 0;
    std::uint8_t reserved = 0;
    if (!in.get(tid) || !in.get(flags) || !in.get(reserved))
        return error = corrupt("an item record is cut short"), false;
    if (tid != item.tid && item.parent)
        return error = corrupt("an item's type does not match its group"), false;
    item.tid = tid;
    if ((flags & ~kItemHasReference) || reserved)
        return error = corrupt("unknown item flags"), false;
    if (flags & kItemHasReference) {
        std::uint64_t target = 0;
        if (!in.get(target) || !in.get(item.refKeyVid))
            return error = corrupt("a reference record is cut short"), false;
        if (target != kNoTarget)
            state.references.push_back({&item, target});
    }
    std::uint32_t valueCount = 0;
    if (!in.get(valueCount) || valueCount > in.left() / cv5::kValueRecordSize)
        return error = corrupt("an item's value count exceeds the file"), false;
    std::uint64_t records = in.position();
    std::uint64_t inlineCursor = records + std::uint64_t{valueCount} * cv5::kValueRecordSize;
    std::int32_t previous = -1;
    for (std::uint32_t i = 0; i < valueCount; ++i) {
        cv5::StoredRecord r = cv5::decodeRecord(in.at(records + std::uint64_t{i} * cv5::kValueRecordSize));
        if (static_cast<std::int32_t>(r.vid) <= previous)
            return error = corrupt("value ids out of order"), false;
        previous = r.vid;
        if (r.kind > static_cast<std::uint8_t>(ValueKind::Utf8))
            return error = corrupt("unknown value kind " + std::to_string(r.kind)), false;
        if (r.place == cv5::kPlaceInline) {
            std::uint64_t expected = alignUp(inlineCursor, kInlineAlign);
            if (r.location != expected || expected > in.position() + in.left() ||
                r.length > in.position() + in.left() - expected)
                return error = corrupt("a value's length exceeds the file"), false;
            if (!allZero(in.at(inlineCursor), static_cast<std::size_t>(expected - inlineCursor)))
                return error = corrupt("padding between values is not zero"), false;
            const std::uint8_t* bytes = in.at(expected);
            if (r.kind == static_cast<std::uint8_t>(ValueKind::Utf16) &&
                (r.length < 2 || r.length % 2 || bytes[r.length - 1] != 0 || bytes[r.length - 2] != 0))
                return error = corrupt("a UTF-16 text is not terminated"), false;
            if (r.kind == static_cast<std::uint8_t>(ValueKind::Utf8) && (r.length < 1 || bytes[r.length - 1] != 0))
                return error = corrupt("a UTF-8 text is not terminated"), false;
            inlineCursor = expected + r.length;
        } else if (r.place == cv5::kPlaceData) {
            if (r.kind != static_cast<std::uint8_t>(ValueKind::Bytes))
                return error = corrupt("a text is stored outside the structure"), false;
            std::uint64_t expected = alignUp(state.dataCursor, kDataAlign);
            if (r.location != expected || expected > state.dataEnd || r.length > state.dataEnd - expected)
                return error = corrupt("a value lies outside the data region"), false;
            state.dataCursor = expected + r.length;
        } else {
            return error = corrupt("unknown value place " + std::to_string(r.place)), false;
        }
    }
    if (!in.skipTo(inlineCursor))
        return error = corrupt("a value's length exceeds the file"), false;
    if (valueCount) {
        item.storedImage = state.image;
        item.storedRecords = in.at(records);
        item.storedCount = valueCount;
    }
    if (!in.get(groups) || groups > in.left() / kMinGroup)
        return error = corrupt("an item's group count exceeds the file"), false;
    return true;
}

bool parseStructure(StructureReader& in, std::uint64_t itemCount, CV5_Session& session, ParseState& state,
                    ParseError& error)
{
    struct Frame
    {
        CV5_Item* item;
        std::uint32_t groupsLeft;
        CV5_Group* group;
        std::uint32_t childrenLeft;
    };
    std::vector<Frame> stack;
    std::vector<CV5_Item*> preorder{session.root};
    std::uint32_t groups = 0;
    if (!readItem(in, *session.root, groups, state, error))
        return false;
    stack.push_back({session.root, groups, nullptr, 0});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.childrenLeft > 0) {
            --frame.childrenLeft;
            if (stack.size() >= cv5::kMaxDepth)
                return error = corrupt("items nested too deeply"), false;
            if (preorder.size() >= itemCount)
                return error = corrupt("the item count does not match the header"), false;
            CV5_Item* child = session.newItem(frame.item, frame.group->tid);
            frame.group->items.push_back(child);
            preorder.push_back(child);
            if (!readItem(in, *child, groups, state, error))
                return false;
            stack.push_back({child, groups, nullptr, 0});
            continue;
        }
        if (frame.groupsLeft > 0) {
            --frame.groupsLeft;
            std::uint16_t tid = 0;
            std::uint32_t count = 0;
            if (!in.get(tid) || !in.get(count))
                return error = corrupt("a group record is cut short"), false;
            if (count == 0 || count > in.left() / kMinItem)
                return error = corrupt("a group's item count exceeds the file"), false;
            if (frame.item->findGroup(tid))
                return error = corrupt("a group appears twice in one item"), false;
            frame.group = &frame.item->group(tid);
            frame.group->items.reserve(count);
            frame.childrenLeft = count;
            continue;
        }
        stack.pop_back();
    }
    if (in.left() != 0)
        return error = corrupt("data after the last item"), false;
    if (preorder.size() != itemCount)
        return error = corrupt("the item count does not match the header"), false;
    if (alignUp(state.dataCursor, kDataAlign) != state.dataEnd)
        return error = corrupt("the data region holds bytes of no value"), false;
    for (const auto& reference : state.references) {
        if (reference.target >= preorder.size())
            return error = corrupt("a reference points past the last item"), false;
        reference.item->refTarget = preorder[static_cast<std::size_t>(reference.target)];
    }
    return true;
}

bool preadAll(int fd, std::uint8_t* destination, std::size_t size, std::uint64_t offset)
{
    while (size > 0) {
        ssize_t got = ::pread(fd, destination, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = 0; // the file is shorter than its header says
            return false;
        }
        destination += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

} // namespace

namespace cv5 {

bool parseHeader(const std::uint8_t* head, std::size_t headSize, std::uint64_t size, Header& header,
                 std::int32_t& code, std::string& error)
{
    auto refuse = [&](std::int32_t c, std::string text) {
        code = c;
        error = std::move(text);
        return false;
    };
    if (headSize < 9 || std::memcmp(head, kSignature, 9) != 0)
        return refuse(CV5_E_FORMAT, "Not a data file: it does not begin with \"CORVANE v\"");
    if (headSize < kHeaderSize)
        return refuse(CV5_E_FORMAT, "The data file is truncated: its header is " + std::to_string(size) + " of " +
                                        std::to_string(kHeaderSize) + " bytes");
    std::uint16_t flags = 0;
    std::uint64_t length = 0;
    std::uint32_t headerCrc = 0;
    const std::uint8_t* at = head + 16;
    for (auto [field, width] : {std::pair<void*, std::size_t>{&header.major, 2}, {&header.minor, 2},
                                {&header.fileType, 2}, {&flags, 2}, {&length, 8}, {&header.itemCount, 8},
                                {&header.bodyCrc, 4}, {&headerCrc, 4}}) {
        std::memcpy(field, at, width);
        at += width;
    }
    if (crc32(0, head, kHeaderSize - 4) != headerCrc)
        return refuse(CV5_E_FORMAT, "The data file is corrupted: header checksum mismatch");
    if (header.major != 1 && header.major != kMajor)
        return refuse(CV5_E_VERSION, "Data file format version " + std::to_string(header.major) + "." +
                                         std::to_string(header.minor) + " is not supported");
    if (flags != 0)
        return refuse(CV5_E_FORMAT, "The data file is corrupted: unknown header flags");
    std::uint64_t body = size - kHeaderSize;
    if (length > body)
        return refuse(CV5_E_FORMAT, "The data file is truncated: " + std::to_string(length - body) + " of " +
                                        std::to_string(size + (length - body)) + " bytes are missing");
    if (length < body)
        return refuse(CV5_E_FORMAT, "The data file is corrupted: " + std::to_string(body - length) +
                                        " bytes follow its end");
    return true;
}

namespace {

// One walk of the tree through the writer; false with the result set on failure.
WriteResult walk(CV5_Session& session, cv5::ImageSink* sink, Extent& extent, std::uint64_t& size)
{
    auto targets = numberTargets(session);
    ImageWriter out(session, sink, extent);
    struct Frame
    {
        const CV5_Item* item;
        std::size_t group;
        std::size_t child;
    };
    std::vector<Frame> stack;
    if (WriteResult result = out.item(*session.root, targets); result != WriteResult::Ok)
        return result;
    std::uint64_t itemCount = 1;
    stack.push_back({session.root, 0, 0});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.group >= frame.item->groups.size()) {
            stack.pop_back();
            continue;
        }
        const CV5_Group& group = *frame.item->groups[frame.group];
        if (frame.child >= group.items.size()) {
            ++frame.group;
            frame.child = 0;
            continue;
        }
        if (frame.child == 0)
            out.group(group.tid, static_cast<std::uint32_t>(group.items.size()));
        const CV5_Item* child = group.items[frame.child++];
        if (WriteResult result = out.item(*child, targets); result != WriteResult::Ok)
            return result;
        ++itemCount;
        stack.push_back({child, 0, 0});
    }
    Extent measured;
    if (WriteResult result = out.finish(session.fileType, itemCount, measured, size); result != WriteResult::Ok)
        return result;
    if (sink && measured.dataLength != extent.dataLength)
        return WriteResult::SinkFailed; // cannot happen: both walks see the same values
    extent = measured;
    return WriteResult::Ok;
}

} // namespace

std::uint64_t writeImage(CV5_Session& session, ImageSink* sink)
{
    Extent extent;
    std::uint64_t size = 0;
    if (!sink)
        return walk(session, nullptr, extent, size) == WriteResult::Ok ? size : 0;
    // The structure follows the data region, so its length is found first by a walk over the values.
    std::uint64_t cursor = kDataOffset;
    std::vector<const CV5_Item*> pending{session.root};
    while (!pending.empty()) {
        const CV5_Item* item = pending.back();
        pending.pop_back();
        cv5::forEachView(*item, [&](const cv5::ValueView& view) {
            if (view.kind == ValueKind::Bytes && view.size > kInlineLimit)
                cursor = alignUp(cursor, kDataAlign) + view.size;
            return true;
        });
        for (auto g = item->groups.rbegin(); g != item->groups.rend(); ++g)
            for (auto c = (*g)->items.rbegin(); c != (*g)->items.rend(); ++c)
                pending.push_back(*c);
    }
    extent.dataLength = alignUp(cursor, kDataAlign) - kDataOffset;
    if (walk(session, sink, extent, size) != WriteResult::Ok)
        return 0;
    return size;
}

bool openImage(int fd, const std::string& path, const std::uint8_t* memory, std::uint64_t size, CV5_Session& into,
               std::int32_t& code, std::string& error)
{
    auto refuse = [&](std::int32_t c, std::string text) {
        if (fd >= 0)
            ::close(fd);
        code = c;
        error = std::move(text);
        return false;
    };
    std::uint8_t head[kDataOffset] = {};
    auto headSize = static_cast<std::size_t>(std::min<std::uint64_t>(size, kDataOffset));
    if (fd >= 0 ? !preadAll(fd, head, headSize, 0) : (std::memcpy(head, memory, headSize), false))
        return refuse(CV5_E_IO, "Cannot read \"" + path + "\": " + std::strerror(errno ? errno : EIO));
    Header header;
    if (!parseHeader(head, std::min(headSize, kHeaderSize), size, header, code, error))
        return refuse(code, error);
    if (size < kDataOffset)
        return refuse(CV5_E_FORMAT, "The data file is truncated: its header is " + std::to_string(size) + " of " +
                                        std::to_string(kDataOffset) + " bytes");
    std::uint64_t dataLength = 0;
    std::uint64_t structureLength = 0;
    std::uint32_t chunkShift = 0;
    std::uint32_t reserved = 0;
    std::uint64_t reserved2 = 0;
    const std::uint8_t* at = head + kHeaderSize;
    std::memcpy(&dataLength, at, 8);
    std::memcpy(&structureLength, at + 8, 8);
    std::memcpy(&chunkShift, at + 16, 4);
    std::memcpy(&reserved, at + 20, 4);
    std::memcpy(&reserved2, at + 24, 8);
    std::uint64_t room = size - kDataOffset;
    if (chunkShift < kMinChunkShift || chunkShift > kMaxChunkShift || reserved || reserved2 ||
        dataLength % kDataAlign || dataLength > room || structureLength > room - dataLength ||
        (room - dataLength - structureLength) != 4 * chunkCount(dataLength, chunkShift))
        return refuse(CV5_E_FORMAT, "The data file is corrupted: its layout does not match its length");
    if (header.itemCount == 0 || header.itemCount > structureLength / kMinItem)
        return refuse(CV5_E_FORMAT, "The data file is corrupted: bad item count");

    std::uint64_t chunks = chunkCount(dataLength, chunkShift);
    std::uint64_t indexLength = structureLength + 4 * chunks;
    ImageLayout layout{size, kDataOffset, dataLength, chunkShift};
    try {
        std::shared_ptr<Image> image;
        const std::uint8_t* index = nullptr;
        std::unique_ptr<std::uint8_t[]> owned;
        if (fd >= 0) {
            owned = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(indexLength));
            if (!preadAll(fd, owned.get(), static_cast<std::size_t>(indexLength), kDataOffset + dataLength))
                return refuse(CV5_E_IO, errno ? "Cannot read \"" + path + "\": " + std::strerror(errno)
                                              : "The data file \"" + path + "\" became shorter while it was read");
            index = owned.get();
        } else {
            owned = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(size));
            std::memcpy(owned.get(), memory, static_cast<std::size_t>(size));
            index = owned.get() + kDataOffset + dataLength;
        }
        std::uint32_t crc = crc32c(0, head + kHeaderSize, kLayoutSize);
        if (crc32c(crc, index, static_cast<std::size_t>(indexLength)) != header.bodyCrc)
            return refuse(CV5_E_FORMAT, "The data file is corrupted: checksum mismatch");
        std::vector<std::uint32_t> chunkCrcs(static_cast<std::size_t>(chunks));
        if (chunks)
            std::memcpy(chunkCrcs.data(), index + structureLength, static_cast<std::size_t>(chunks) * 4);
        if (fd >= 0) {
            image = Image::overFile(fd, path, layout, std::move(owned), std::move(chunkCrcs));
            fd = -1; // the image has it now
        } else {
            image = Image::overMemory(std::move(owned), layout, index, std::move(chunkCrcs));
        }
        into.fileType = header.fileType;
        into.images.push_back(image);
        StructureReader in(image->structure(), structureLength);
        ParseState state{image.get(), kDataOffset, kDataOffset + dataLength, {}};
        ParseError parseError{};
        if (!parseStructure(in, header.itemCount, into, state, parseError))
            return refuse(parseError.code, parseError.text);
    } catch (const std::bad_alloc&) {
        return refuse(CV5_E_TOO_LARGE, "Not enough memory to read the data file");
    }
    return true;
}

} // namespace cv5
