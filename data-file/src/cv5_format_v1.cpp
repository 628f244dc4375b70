// Reading images of the first format (major version 1): one preorder body with the value bytes
// inline and one checksum over all of it, so the whole body is read and checked at open. Files are
// no longer written in it.

#include "cv5_internal.h"

#include <cstring>
#include <new>

namespace {

constexpr std::uint16_t kV1Major = 1;
constexpr std::size_t kV1MinItem = 2 + 1 + 4 + 4;
constexpr std::size_t kMinValue = 2 + 1 + 8;
constexpr std::size_t kV1MinGroup = 2 + 4;
constexpr std::uint8_t kV1ItemHasReference = 1;
constexpr std::uint64_t kV1NoTarget = UINT64_MAX;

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

struct V1ParseError
{
    std::int32_t code;
    std::string text;
};

V1ParseError v1Corrupt(const std::string& what)
{
    return {CV5_E_FORMAT, "The data file is corrupted: " + what};
}

struct V1PendingReference
{
    CV5_Item* item;
    std::uint64_t target;
};

// Reads one item record (without its children) into `item`; answers the number of child groups.
bool readItem(Reader& in, CV5_Item& item, std::uint32_t& groups, std::vector<V1PendingReference>& references,
              V1ParseError& error)
{
    std::uint16_t tid = 0;
    std::uint8_t flags = 0;
    if (!in.get(tid) || !in.get(flags))
        return error = v1Corrupt("an item record is cut short"), false;
    if (tid != item.tid && item.parent)
        return error = v1Corrupt("an item's type does not match its group"), false;
    item.tid = tid;
    if (flags & ~kV1ItemHasReference)
        return error = v1Corrupt("unknown item flags"), false;
    if (flags & kV1ItemHasReference) {
        std::uint64_t target = 0;
        if (!in.get(target) || !in.get(item.refKeyVid))
            return error = v1Corrupt("a reference record is cut short"), false;
        if (target != kV1NoTarget)
            references.push_back({&item, target});
    }
    std::uint32_t valueCount = 0;
    if (!in.get(valueCount) || valueCount > in.left() / kMinValue)
        return error = v1Corrupt("an item's value count exceeds the file"), false;
    item.values.reserve(valueCount);
    std::int32_t previous = -1;
    for (std::uint32_t i = 0; i < valueCount; ++i) {
        std::uint16_t vid = 0;
        std::uint8_t kind = 0;
        std::uint64_t length = 0;
        if (!in.get(vid) || !in.get(kind) || !in.get(length))
            return error = v1Corrupt("a value record is cut short"), false;
        if (static_cast<std::int32_t>(vid) <= previous)
            return error = v1Corrupt("value ids out of order"), false;
        previous = vid;
        if (kind > static_cast<std::uint8_t>(ValueKind::Utf8))
            return error = v1Corrupt("unknown value kind " + std::to_string(kind)), false;
        if (length > in.left())
            return error = v1Corrupt("a value's length exceeds the file"), false;
        auto valueKind = static_cast<ValueKind>(kind);
        CV5_Value* value = item.session->newValue(vid, &item);
        value->kind = valueKind;
        std::uint8_t* bytes = value->bytes.allocateForOverwrite(static_cast<std::size_t>(length));
        item.values.appendLast(vid, value);
        if (!in.read(bytes, static_cast<std::size_t>(length)))
            return error = v1Corrupt("a value is cut short"), false;
        if (valueKind == ValueKind::Utf16 &&
            (length < 2 || length % 2 || bytes[length - 1] != 0 || bytes[length - 2] != 0))
            return error = v1Corrupt("a UTF-16 text is not terminated"), false;
        if (valueKind == ValueKind::Utf8 && (length < 1 || bytes[length - 1] != 0))
            return error = v1Corrupt("a UTF-8 text is not terminated"), false;
    }
    if (!in.get(groups) || groups > in.left() / kV1MinGroup)
        return error = v1Corrupt("an item's group count exceeds the file"), false;
    return true;
}

bool parseBody(Reader& in, std::uint64_t itemCount, CV5_Session& session, V1ParseError& error)
{
    struct Frame
    {
        CV5_Item* item;
        std::uint32_t groupsLeft;
        CV5_Group* group;
        std::uint32_t childrenLeft;
    };
    std::vector<V1PendingReference> references;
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
                return error = v1Corrupt("items nested too deeply"), false;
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
                return error = v1Corrupt("a group record is cut short"), false;
            if (count == 0 || count > in.left() / kV1MinItem)
                return error = v1Corrupt("a group's item count exceeds the file"), false;
            if (frame.item->findGroup(tid))
                return error = v1Corrupt("a group appears twice in one item"), false;
            frame.group = &frame.item->group(tid);
            frame.group->items.reserve(count);
            frame.childrenLeft = count;
            continue;
        }
        stack.pop_back();
    }
    if (in.left() != 0)
        return error = v1Corrupt("data after the last item"), false;
    if (preorder.size() != itemCount)
        return error = v1Corrupt("the item count does not match the header"), false;
    for (const auto& reference : references) {
        if (reference.target >= preorder.size())
            return error = v1Corrupt("a reference points past the last item"), false;
        reference.item->refTarget = preorder[static_cast<std::size_t>(reference.target)];
    }
    return true;
}

} // namespace

namespace cv5 {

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
    Header header;
    if (!parseHeader(head, headSize, size, header, code, error))
        return false;
    if (header.major != kV1Major)
        return refuse(CV5_E_VERSION, "Data file format version " + std::to_string(header.major) + "." +
                                         std::to_string(header.minor) + " is not supported");
    std::uint64_t body = size - kHeaderSize;
    std::uint64_t itemCount = header.itemCount;
    std::uint32_t bodyCrc = header.bodyCrc;
    std::uint16_t fileType = header.fileType;
    if (itemCount == 0 || itemCount > body / kV1MinItem)
        return refuse(CV5_E_FORMAT, "The data file is corrupted: bad item count");
    into.fileType = fileType;
    V1ParseError parseError{};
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

} // namespace cv5
