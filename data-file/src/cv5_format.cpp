// The file image: header, preorder item records, checksums and text conversions (see FORMAT.md).

#include "cv5_internal.h"

#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

static_assert(std::endian::native == std::endian::little, "the image is written in host byte order");

namespace {

constexpr char kSignature[16] = {'C', 'O', 'R', 'V', 'A', 'N', 'E', ' ', 'v', '1', '.', '0', '\r', '\n', '\x1a', '\0'};
constexpr std::uint16_t kMajor = 1;
constexpr std::uint16_t kMinor = 0;
constexpr std::size_t kMinItem = 2 + 1 + 4 + 4;
constexpr std::size_t kMinValue = 2 + 1 + 8;
constexpr std::size_t kMinGroup = 2 + 4;
constexpr std::uint8_t kItemHasReference = 1;
constexpr std::uint64_t kNoTarget = UINT64_MAX;

using CrcTable = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcTable makeCrcTable()
{
    CrcTable table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[0][i] = c;
    }
    for (std::uint32_t i = 0; i < 256; ++i)
        for (std::size_t t = 1; t < 8; ++t)
            table[t][i] = (table[t - 1][i] >> 8) ^ table[0][table[t - 1][i] & 0xFF];
    return table;
}

constexpr CrcTable kCrc = makeCrcTable();

template <typename T>
void put(std::uint8_t*& out, T value)
{
    std::memcpy(out, &value, sizeof value);
    out += sizeof value;
}

// Stages small fields and hands big values straight through, keeping the checksum as it goes.
class BodyWriter
{
public:
    BodyWriter(cv5::ImageSink* sink, cv5::BodyInfo& info) : sink_(sink), info_(info)
    {
        if (sink_)
            buffer_.resize(kBuffer);
    }

    template <typename T>
    bool field(T value)
    {
        info_.length += sizeof value;
        if (!sink_)
            return true;
        if (used_ + sizeof value > buffer_.size() && !flush())
            return false;
        std::memcpy(buffer_.data() + used_, &value, sizeof value);
        used_ += sizeof value;
        return true;
    }

    bool bytes(const std::uint8_t* data, std::size_t size)
    {
        info_.length += size;
        if (!sink_ || size == 0)
            return true;
        if (size <= buffer_.size() - used_) {
            std::memcpy(buffer_.data() + used_, data, size);
            used_ += size;
            return true;
        }
        if (!flush())
            return false;
        if (size < buffer_.size() / 2) {
            std::memcpy(buffer_.data(), data, size);
            used_ = size;
            return true;
        }
        info_.crc = cv5::crc32(info_.crc, data, size);
        return sink_->write(data, size);
    }

    bool flush()
    {
        if (!sink_ || used_ == 0)
            return true;
        info_.crc = cv5::crc32(info_.crc, buffer_.data(), used_);
        bool ok = sink_->write(buffer_.data(), used_);
        used_ = 0;
        return ok;
    }

private:
    static constexpr std::size_t kBuffer = 1 << 20;
    cv5::ImageSink* sink_;
    cv5::BodyInfo& info_;
    std::vector<std::uint8_t> buffer_;
    std::size_t used_ = 0;
};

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

bool writeItem(BodyWriter& out, const CV5_Item& item,
               const std::unordered_map<const CV5_Item*, std::uint64_t>& targets)
{
    bool hasReference = item.refTarget || item.refKeyVid;
    if (!out.field(item.tid) || !out.field<std::uint8_t>(hasReference ? kItemHasReference : 0))
        return false;
    if (hasReference) {
        auto it = item.refTarget ? targets.find(item.refTarget) : targets.end();
        if (!out.field<std::uint64_t>(it == targets.end() ? kNoTarget : it->second) || !out.field(item.refKeyVid))
            return false;
    }
    if (!out.field(static_cast<std::uint32_t>(item.values.size())))
        return false;
    for (const auto& [vid, value] : item.values) {
        if (!out.field(vid) || !out.field(static_cast<std::uint8_t>(value->kind)) ||
            !out.field(static_cast<std::uint64_t>(value->bytes.size())) ||
            !out.bytes(value->bytes.data(), value->bytes.size()))
            return false;
    }
    return out.field(liveGroupCount(item));
}

// Pulls the body from its source through a buffer, keeping the checksum of what it pulled; big
// values are read straight into their own storage.
class Reader
{
public:
    Reader(cv5::ByteSource& source, std::uint64_t length)
        : source_(source), left_(length),
          capacity_(static_cast<std::size_t>(std::min<std::uint64_t>(length, kBuffer))),
          buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(capacity_))
    {
    }

    template <typename T>
    bool get(T& value)
    {
        if (!ensure(sizeof value))
            return false;
        std::memcpy(&value, buffer_.get() + pos_, sizeof value);
        pos_ += sizeof value;
        left_ -= sizeof value;
        return true;
    }

    bool read(std::uint8_t* destination, std::size_t size)
    {
        if (size > left_)
            return false;
        std::size_t buffered = std::min(size, end_ - pos_);
        std::memcpy(destination, buffer_.get() + pos_, buffered);
        pos_ += buffered;
        left_ -= buffered;
        destination += buffered;
        size -= buffered;
        if (size == 0)
            return true;
        if (size < capacity_ / 2) {
            if (!ensure(size))
                return false;
            std::memcpy(destination, buffer_.get() + pos_, size);
            pos_ += size;
            left_ -= size;
            return true;
        }
        if (!source_.read(destination, size))
            return failed_ = true, false;
        crc_ = cv5::crc32(crc_, destination, size);
        left_ -= size;
        return true;
    }

    std::uint64_t left() const { return left_; }
    bool sourceFailed() const { return failed_; }
    std::uint32_t crc() const { return crc_; }

private:
    static constexpr std::size_t kBuffer = 64 * 1024;

    bool ensure(std::size_t size)
    {
        std::size_t have = end_ - pos_;
        if (have >= size)
            return true;
        if (left_ < size)
            return false;
        std::memmove(buffer_.get(), buffer_.get() + pos_, have);
        pos_ = 0;
        end_ = have;
        auto more = static_cast<std::size_t>(std::min<std::uint64_t>(capacity_ - have, left_ - have));
        if (!source_.read(buffer_.get() + end_, more))
            return failed_ = true, false;
        crc_ = cv5::crc32(crc_, buffer_.get() + end_, more);
        end_ += more;
        return true;
    }

    cv5::ByteSource& source_;
    std::uint64_t left_;
    std::size_t capacity_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::uint32_t crc_ = 0;
    bool failed_ = false;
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

struct PendingReference
{
    CV5_Item* item;
    std::uint64_t target;
};

// Reads one item record (without its children) into `item`; answers the number of child groups.
bool readItem(Reader& in, CV5_Item& item, std::uint32_t& groups, std::vector<PendingReference>& references,
              ParseError& error)
{
    std::uint16_t tid = 0;
    std::uint8_t flags = 0;
    if (!in.get(tid) || !in.get(flags))
        return error = corrupt("an item record is cut short"), false;
    if (tid != item.tid && item.parent)
        return error = corrupt("an item's type does not match its group"), false;
    item.tid = tid;
    if (flags & ~kItemHasReference)
        return error = corrupt("unknown item flags"), false;
    if (flags & kItemHasReference) {
        std::uint64_t target = 0;
        if (!in.get(target) || !in.get(item.refKeyVid))
            return error = corrupt("a reference record is cut short"), false;
        if (target != kNoTarget)
            references.push_back({&item, target});
    }
    std::uint32_t valueCount = 0;
    if (!in.get(valueCount) || valueCount > in.left() / kMinValue)
        return error = corrupt("an item's value count exceeds the file"), false;
    item.values.reserve(valueCount);
    std::int32_t previous = -1;
    for (std::uint32_t i = 0; i < valueCount; ++i) {
        std::uint16_t vid = 0;
        std::uint8_t kind = 0;
        std::uint64_t length = 0;
        if (!in.get(vid) || !in.get(kind) || !in.get(length))
            return error = corrupt("a value record is cut short"), false;
        if (static_cast<std::int32_t>(vid) <= previous)
            return error = corrupt("value ids out of order"), false;
        previous = vid;
        if (kind > static_cast<std::uint8_t>(ValueKind::Utf8))
            return error = corrupt("unknown value kind " + std::to_string(kind)), false;
        if (length > in.left())
            return error = corrupt("a value's length exceeds the file"), false;
        auto valueKind = static_cast<ValueKind>(kind);
        CV5_Value* value = item.session->newValue(vid);
        value->kind = valueKind;
        std::uint8_t* bytes = value->bytes.allocateForOverwrite(static_cast<std::size_t>(length));
        item.values.appendLast(vid, value);
        if (!in.read(bytes, static_cast<std::size_t>(length)))
            return error = corrupt("a value is cut short"), false;
        if (valueKind == ValueKind::Utf16 &&
            (length < 2 || length % 2 || bytes[length - 1] != 0 || bytes[length - 2] != 0))
            return error = corrupt("a UTF-16 text is not terminated"), false;
        if (valueKind == ValueKind::Utf8 && (length < 1 || bytes[length - 1] != 0))
            return error = corrupt("a UTF-8 text is not terminated"), false;
    }
    if (!in.get(groups) || groups > in.left() / kMinGroup)
        return error = corrupt("an item's group count exceeds the file"), false;
    return true;
}

bool parseBody(Reader& in, std::uint64_t itemCount, CV5_Session& session, ParseError& error)
{
    struct Frame
    {
        CV5_Item* item;
        std::uint32_t groupsLeft;
        CV5_Group* group;
        std::uint32_t childrenLeft;
    };
    std::vector<PendingReference> references;
    std::vector<Frame> stack;
    std::vector<CV5_Item*> preorder{session.root};
    std::uint32_t groups = 0;
    if (!readItem(in, *session.root, groups, references, error))
        return false;
    stack.push_back({session.root, groups, nullptr, 0});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.childrenLeft > 0) {
            --frame.childrenLeft;
            if (stack.size() >= cv5::kMaxDepth)
                return error = corrupt("items nested too deeply"), false;
            CV5_Item* child = session.newItem(frame.item, frame.group->tid);
            frame.group->items.push_back(child);
            preorder.push_back(child);
            if (!readItem(in, *child, groups, references, error))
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
    for (const auto& reference : references) {
        if (reference.target >= preorder.size())
            return error = corrupt("a reference points past the last item"), false;
        reference.item->refTarget = preorder[static_cast<std::size_t>(reference.target)];
    }
    return true;
}

} // namespace

namespace cv5 {

std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    crc = ~crc;
    while (size >= 8) {
        std::uint32_t lo = 0;
        std::uint32_t hi = 0;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
        lo ^= crc;
        crc = kCrc[7][lo & 0xFF] ^ kCrc[6][(lo >> 8) & 0xFF] ^ kCrc[5][(lo >> 16) & 0xFF] ^ kCrc[4][lo >> 24] ^
              kCrc[3][hi & 0xFF] ^ kCrc[2][(hi >> 8) & 0xFF] ^ kCrc[1][(hi >> 16) & 0xFF] ^ kCrc[0][hi >> 24];
        p += 8;
        size -= 8;
    }
    while (size--)
        crc = kCrc[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

bool writeBody(const CV5_Session& session, ImageSink* sink, BodyInfo& info)
{
    info = BodyInfo{};
    auto targets = numberTargets(session);
    BodyWriter out(sink, info);
    struct Frame
    {
        const CV5_Item* item;
        std::size_t group;
        std::size_t child;
    };
    std::vector<Frame> stack;
    if (!writeItem(out, *session.root, targets))
        return false;
    info.itemCount = 1;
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
        if (frame.child == 0 &&
            (!out.field(group.tid) || !out.field(static_cast<std::uint32_t>(group.items.size()))))
            return false;
        const CV5_Item* child = group.items[frame.child++];
        if (!writeItem(out, *child, targets))
            return false;
        ++info.itemCount;
        stack.push_back({child, 0, 0});
    }
    return out.flush();
}

void makeHeader(std::uint16_t fileType, const BodyInfo& info, std::uint8_t (&header)[kHeaderSize])
{
    std::uint8_t* out = header;
    std::memcpy(out, kSignature, sizeof kSignature);
    out += sizeof kSignature;
    put(out, kMajor);
    put(out, kMinor);
    put(out, fileType);
    put<std::uint16_t>(out, 0);
    put(out, info.length);
    put(out, info.itemCount);
    put(out, info.crc);
    put(out, crc32(0, header, static_cast<std::size_t>(out - header)));
}

bool readImage(ByteSource& source, std::uint64_t size, CV5_Session& into, std::int32_t& code, std::string& error)
{
    auto refuse = [&](std::int32_t c, std::string text) {
        code = c;
        error = std::move(text);
        return false;
    };
    std::uint8_t head[kHeaderSize];
    auto headSize = static_cast<std::size_t>(std::min<std::uint64_t>(size, kHeaderSize));
    if (!source.read(head, headSize))
        return refuse(CV5_E_IO, source.failure());
    if (headSize < 9 || std::memcmp(head, kSignature, 9) != 0)
        return refuse(CV5_E_FORMAT, "Not a data file: it does not begin with \"CORVANE v\"");
    if (headSize < kHeaderSize)
        return refuse(CV5_E_FORMAT, "The data file is truncated: its header is " + std::to_string(size) +
                                        " of " + std::to_string(kHeaderSize) + " bytes");
    std::uint16_t major = 0, minor = 0, fileType = 0, flags = 0;
    std::uint64_t length = 0, itemCount = 0;
    std::uint32_t bodyCrc = 0, headerCrc = 0;
    const std::uint8_t* at = head + sizeof kSignature;
    for (auto [field, width] : {std::pair<void*, std::size_t>{&major, 2}, {&minor, 2}, {&fileType, 2}, {&flags, 2},
                                {&length, 8}, {&itemCount, 8}, {&bodyCrc, 4}, {&headerCrc, 4}}) {
        std::memcpy(field, at, width);
        at += width;
    }
    if (crc32(0, head, kHeaderSize - 4) != headerCrc)
        return refuse(CV5_E_FORMAT, "The data file is corrupted: header checksum mismatch");
    if (major != kMajor)
        return refuse(CV5_E_VERSION, "Data file format version " + std::to_string(major) + "." +
                                         std::to_string(minor) + " is not supported");
    if (flags != 0)
        return refuse(CV5_E_FORMAT, "The data file is corrupted: unknown header flags");
    std::uint64_t body = size - kHeaderSize;
    if (length > body)
        return refuse(CV5_E_FORMAT, "The data file is truncated: " + std::to_string(length - body) + " of " +
                                        std::to_string(size + (length - body)) + " bytes are missing");
    if (length < body)
        return refuse(CV5_E_FORMAT, "The data file is corrupted: " + std::to_string(body - length) +
                                        " bytes follow its end");
    if (itemCount == 0 || itemCount > body / kMinItem)
        return refuse(CV5_E_FORMAT, "The data file is corrupted: bad item count");
    into.fileType = fileType;
    ParseError parseError{};
    try {
        // The checksum is known once the whole body has passed; the parser bounds every count and
        // length by the bytes left, so a damaged body is refused either way.
        Reader in(source, body);
        bool parsed = parseBody(in, itemCount, into, parseError);
        if (in.sourceFailed())
            return refuse(CV5_E_IO, source.failure());
        if (!parsed)
            return refuse(parseError.code, parseError.text);
        if (in.crc() != bodyCrc)
            return refuse(CV5_E_FORMAT, "The data file is corrupted: checksum mismatch");
    } catch (const std::bad_alloc&) {
        return refuse(CV5_E_TOO_LARGE, "Not enough memory to read the data file");
    }
    return true;
}

std::u16string utf8ToUtf16(const char* text, std::size_t size)
{
    std::u16string out;
    out.reserve(size);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + size;
    while (p < end) {
        std::uint32_t c = *p++;
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            out.push_back(u'\uFFFD');
            continue;
        }
        if (extra > 0)
            c &= 0x3F >> extra;
        bool bad = end - p < extra;
        for (int i = 0; !bad && i < extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                bad = true;
            else
                c = (c << 6) | (p[i] & 0x3F);
        }
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (bad || c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(u'\uFFFD');
            continue;
        }
        p += extra;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string utf16ToUtf8(const char16_t* text, std::size_t count)
{
    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace cv5
