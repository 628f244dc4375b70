// Values: fixed-width numbers, texts and data blocks. Values of an opened file are read where the
// file holds them until they change; streams read ranges of them, on several threads at once.

#include "cv5_internal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

struct CV5_Stream
{
    CV5_Session* session = nullptr;
};

namespace {

using cv5::beginItem;
using cv5::isLive;
using cv5::ValueView;

std::mutex gDefinedSizesMutex;
std::map<std::uint16_t, std::uint32_t>& definedSizes()
{
    static std::map<std::uint16_t, std::uint32_t> sizes{
        {CV5_VID_VERSION, 5},
        {CV5_VID_DATA_LENGTH, 4},
        {CV5_VID_REFERENCE_NUMBER, 2},
    };
    return sizes;
}

std::uint32_t definedSize(std::uint16_t vid)
{
    std::lock_guard lock(gDefinedSizesMutex);
    auto it = definedSizes().find(vid);
    return it == definedSizes().end() ? 0 : it->second;
}

std::int32_t failed(CV5_Item* item)
{
    return item ? item->session->lastError.load() : CV5_E_ARGUMENT;
}

std::int32_t store(CV5_Item* item, std::uint16_t vid, ValueKind kind, const void* data, std::size_t size)
{
    try {
        cv5::storeBytes(item, vid, kind, data, size);
        return CV5_OK;
    } catch (const std::bad_alloc&) {
        return item->session->fail(CV5_E_TOO_LARGE, "Not enough memory for the value");
    }
}

// The bytes of a view in memory: its own, or read into `scratch`; null with the error set on failure.
const std::uint8_t* bytesOf(const CV5_Item& item, const ValueView& view, std::vector<std::uint8_t>& scratch)
{
    if (view.bytes)
        return view.bytes;
    scratch.resize(static_cast<std::size_t>(view.size));
    return cv5::readView(item, view, 0, scratch.data(), view.size) ? scratch.data() : nullptr;
}

bool textAsUtf16(const CV5_Item& item, const ValueView& view, std::u16string& text)
{
    std::vector<std::uint8_t> scratch;
    const std::uint8_t* bytes = bytesOf(item, view, scratch);
    if (!bytes)
        return false;
    auto size = static_cast<std::size_t>(view.size);
    if (view.kind == ValueKind::Utf8) {
        const char* narrow = reinterpret_cast<const char*>(bytes);
        text = cv5::utf8ToUtf16(narrow, strnlen(narrow, size));
        return true;
    }
    text.assign(size / 2, u'\0');
    if (!text.empty())
        std::memcpy(text.data(), bytes, text.size() * 2);
    text.resize(std::min(text.find(u'\0'), text.size()));
    return true;
}

bool textAsUtf8(const CV5_Item& item, const ValueView& view, std::string& text)
{
    if (view.kind == ValueKind::Utf8) {
        std::vector<std::uint8_t> scratch;
        const std::uint8_t* bytes = bytesOf(item, view, scratch);
        if (!bytes)
            return false;
        const char* narrow = reinterpret_cast<const char*>(bytes);
        text.assign(narrow, strnlen(narrow, static_cast<std::size_t>(view.size)));
        return true;
    }
    std::u16string wide;
    if (!textAsUtf16(item, view, wide))
        return false;
    text = cv5::utf16ToUtf8(wide.data(), wide.size());
    return true;
}

// Compares `size` bytes of a view with other bytes, reading stored ones piece by piece.
template <class Compare>
bool compareInPieces(const CV5_Item& item, const ValueView& view, std::uint64_t size, Compare&& compare)
{
    if (view.bytes)
        return compare(view.bytes, 0, size);
    constexpr std::size_t kPiece = 64 * 1024;
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min<std::uint64_t>(size, kPiece)));
    for (std::uint64_t done = 0; done < size;) {
        auto part = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), size - done));
        if (!cv5::readView(item, view, done, piece.data(), part) || !compare(piece.data(), done, part))
            return false;
        done += part;
    }
    return true;
}

bool equalsMemory(const CV5_Item& item, const ValueView& view, const void* bytes)
{
    const auto* wanted = static_cast<const std::uint8_t*>(bytes);
    return compareInPieces(item, view, view.size, [&](const std::uint8_t* p, std::uint64_t at, std::uint64_t n) {
        return std::memcmp(p, wanted + at, static_cast<std::size_t>(n)) == 0;
    });
}

bool sameValue(const CV5_Item& itemA, const ValueView& a, const CV5_Item& itemB, const ValueView& b)
{
    if (a.kind != b.kind || a.size != b.size)
        return false;
    if (a.bytes && b.bytes)
        return std::memcmp(a.bytes, b.bytes, static_cast<std::size_t>(a.size)) == 0;
    if (!a.bytes && !b.bytes && a.image == b.image && a.offset == b.offset)
        return true; // the same stored bytes
    if (a.bytes)
        return equalsMemory(itemB, b, a.bytes);
    if (b.bytes)
        return equalsMemory(itemA, a, b.bytes);
    constexpr std::size_t kPiece = 64 * 1024;
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min<std::uint64_t>(a.size, kPiece)));
    return compareInPieces(itemA, a, a.size, [&](const std::uint8_t* p, std::uint64_t at, std::uint64_t n) {
        return cv5::readView(itemB, b, at, piece.data(), n) &&
               std::memcmp(p, piece.data(), static_cast<std::size_t>(n)) == 0;
    });
}

bool belongsTo(const CV5_Item* item, const CV5_Value* value)
{
    if (!value || item->storedImage)
        return false;
    auto it = item->values.find(value->vid);
    return it != item->values.end() && it->second == value;
}

// Gives a stored value bytes of its own, so that it can be changed in place.
bool makeOwned(CV5_Item* item, CV5_Value* value)
{
    if (!value->isStored())
        return true;
    cv5::Bytes owned;
    std::uint8_t* bytes = owned.allocateForOverwrite(static_cast<std::size_t>(value->size()));
    if (!cv5::readView(*item, cv5::viewOfValue(*value), 0, bytes, value->size()))
        return false;
    value->bytes = std::move(owned);
    value->unstore();
    return true;
}

} // namespace

namespace cv5 {

void eraseValue(CV5_Item* item, std::uint16_t vid)
{
    item->loadValues();
    auto it = item->values.find(vid);
    if (it == item->values.end())
        return;
    it->second->deleted = true;
    it->second->bytes.clear();
    it->second->unstore();
    item->values.erase(it);
}

CV5_Value* valueSlot(CV5_Item* item, std::uint16_t vid)
{
    item->loadValues();
    auto it = item->values.find(vid);
    if (it != item->values.end())
        return it->second;
    CV5_Value* value = item->session->newValue(vid, item);
    item->values[vid] = value;
    return value;
}

void storeBytes(CV5_Item* item, std::uint16_t vid, ValueKind kind, const void* data, std::size_t size)
{
    CV5_Value* value = valueSlot(item, vid);
    value->bytes.assign(static_cast<const std::uint8_t*>(data), size); // before unstore: `data` may be ours
    value->unstore();
    value->kind = kind;
}

void storeView(CV5_Item* to, std::uint16_t vid, const ValueView& from)
{
    CV5_Value* value = valueSlot(to, vid);
    if (from.value == value)
        return;
    if (from.image) {
        to->session->keep(*from.image);
        Stored stored = from.value ? from.value->stored : Stored{from.image, from.bytes, from.offset, from.size};
        value->bytes.clear();
        value->unstore();
        value->stored = stored;
    } else {
        value->bytes.assign(from.bytes, static_cast<std::size_t>(from.size));
        value->unstore();
    }
    value->kind = from.kind;
}

} // namespace cv5

bool CV5_isStreamed(CV5_Session* session)
{
    if (!session)
        return false;
    for (const auto& image : session->images)
        if (image->fileBacked())
            return true;
    return false;
}

void CV5_moveToRam(CV5_Session* session)
{
    if (!session)
        return;
    session->succeed();
    try {
        session->items.forEach([](CV5_Item& item) { item.loadValues(); });
        bool moved = true;
        session->values.forEach([&](CV5_Value& value) {
            if (!value.isStored() || !moved)
                return;
            if (value.deleted) {
                value.unstore();
                return;
            }
            moved = makeOwned(value.owner, &value);
        });
        if (moved)
            session->images.clear();
    } catch (const std::bad_alloc&) {
        session->fail(CV5_E_TOO_LARGE, "Not enough memory to bring the data file into memory");
    }
}

CV5_Stream* CV5_createStream(CV5_Session* session)
{
    if (!session)
        return nullptr;
    auto* stream = new (std::nothrow) CV5_Stream;
    if (stream)
        stream->session = session;
    return stream;
}

void CV5_destroyStream(CV5_Stream* stream)
{
    delete stream;
}

std::uint64_t CV5_readStream(CV5_Stream* stream, CV5_Value* value, std::uint64_t offset, void* destination,
                             std::uint64_t length)
{
    if (!stream || !value || value->deleted || !value->owner || (!destination && length))
        return 0;
    ValueView view = cv5::viewOfValue(*value);
    if (offset >= view.size)
        return 0;
    std::uint64_t count = std::min<std::uint64_t>(length, view.size - offset);
    return cv5::readView(*value->owner, view, offset, destination, count) ? count : 0;
}

const char* CV5_lastErrorString(CV5_Session* session)
{
    if (!session)
        return "No session";
    std::lock_guard lock(session->errorMutex);
    session->reportedError = session->lastErrorText;
    return session->reportedError.c_str();
}

void CV5_defineValueSize(std::uint16_t vid, std::uint32_t size)
{
    std::lock_guard lock(gDefinedSizesMutex);
    if (size)
        definedSizes()[vid] = size;
    else
        definedSizes().erase(vid);
}

CV5_Item* CV5_findShallow(CV5_Item* item, std::uint16_t tid, std::uint16_t vid, const void* value)
{
    if (!beginItem(item))
        return nullptr;
    CV5_Group* group = item->findGroup(tid);
    if (!group || group->items.empty())
        return nullptr;
    if (vid == 0 || !value)
        return group->items.front();
    // The key has the width declared for its value id: that is all the caller's buffer is known to hold.
    std::uint32_t width = definedSize(vid);
    if (width == 0) {
        item->session->fail(CV5_E_ARGUMENT, "No size is defined for value id " + std::to_string(vid) +
                                                ", so the key to search for has no known width");
        return nullptr;
    }
    for (CV5_Item* child : group->items) {
        ValueView view;
        if (cv5::findView(*child, vid, view) && view.size == width && equalsMemory(*child, view, value))
            return child;
    }
    return nullptr;
}

namespace {
// The first child of the group whose text value `vid` equals `wanted`.
template <class Text>
CV5_Item* findShallowText(CV5_Item* item, std::uint16_t tid, std::uint16_t vid, const Text& wanted)
{
    CV5_Group* group = item->findGroup(tid);
    if (!group)
        return nullptr;
    for (CV5_Item* child : group->items) {
        ValueView view;
        Text text;
        if (!cv5::findView(*child, vid, view))
            continue;
        bool read = false;
        if constexpr (std::is_same_v<Text, std::u16string>)
            read = textAsUtf16(*child, view, text);
        else
            read = textAsUtf8(*child, view, text);
        if (read && text == wanted)
            return child;
    }
    return nullptr;
}
} // namespace

CV5_Item* CV5_findShallowUtf16(CV5_Item* item, std::uint16_t tid, std::uint16_t vid, const char16_t* text)
{
    if (!beginItem(item) || !text)
        return nullptr;
    return findShallowText(item, tid, vid, std::u16string(text));
}

CV5_Item* CV5_findShallowUtf8(CV5_Item* item, std::uint16_t tid, std::uint16_t vid, const char* text)
{
    if (!beginItem(item) || !text)
        return nullptr;
    return findShallowText(item, tid, vid, std::string(text));
}

std::uint32_t CV5_getValueList(CV5_Item* item, std::uint16_t* buffer, std::uint32_t capacity)
{
    if (!beginItem(item))
        return 0;
    std::uint32_t count = 0;
    cv5::forEachView(*item, [&](const ValueView& view) {
        if (buffer && count < capacity)
            buffer[count] = view.vid;
        ++count;
        return true;
    });
    return count;
}

std::int32_t CV5_setValue(CV5_Item* item, std::uint16_t vid, const void* data, std::uint32_t size)
{
    if (!beginItem(item))
        return failed(item);
    if (size == 0) {
        size = definedSize(vid);
        ValueView existing;
        if (size == 0 && cv5::findView(*item, vid, existing))
            size = static_cast<std::uint32_t>(std::min<std::uint64_t>(existing.size, UINT32_MAX));
        if (size == 0)
            return item->session->fail(CV5_E_ARGUMENT, "No size is defined for value id " + std::to_string(vid));
    }
    if (!data)
        return item->session->fail(CV5_E_ARGUMENT, "No data for the value");
    return store(item, vid, ValueKind::Bytes, data, size);
}

std::uint64_t CV5_getValueSize(CV5_Item* item, std::uint16_t vid)
{
    if (!beginItem(item))
        return 0;
    ValueView view;
    return cv5::findView(*item, vid, view) ? view.size : 0;
}

std::uint64_t CV5_getValue(CV5_Item* item, std::uint16_t vid, void* buffer, std::uint64_t capacity)
{
    if (!beginItem(item))
        return 0;
    ValueView view;
    if (!cv5::findView(*item, vid, view)) {
        item->session->fail(CV5_E_NOT_FOUND, "No value with id " + std::to_string(vid));
        return 0;
    }
    if (view.size > capacity || !buffer) {
        item->session->fail(CV5_E_BUFFER,
                            "The value of id " + std::to_string(vid) + " has " + std::to_string(view.size) + " bytes");
        return 0;
    }
    return cv5::readView(*item, view, 0, buffer, view.size) ? view.size : 0;
}

const void* CV5_getValuePtr(CV5_Item* item, std::uint16_t vid)
{
    if (!beginItem(item))
        return nullptr;
    ValueView view;
    if (!cv5::findView(*item, vid, view))
        return nullptr;
    if (view.bytes)
        return view.bytes;
    // In the data region: the value is decoded and its bytes pinned in place while it lasts.
    try {
        CV5_Value* value = item->findValue(vid);
        if (!value->pin) {
            cv5::ReadFailure failure = cv5::ReadFailure::None;
            auto pin = value->stored.image->pin(value->stored.offset, static_cast<std::size_t>(value->stored.size),
                                                failure);
            if (!pin) {
                cv5::failRead(*item->session, *item, vid, *value->stored.image, failure);
                return nullptr;
            }
            value->pin = std::move(pin);
        }
        return value->pin->data();
    } catch (const std::bad_alloc&) {
        item->session->fail(CV5_E_TOO_LARGE, "Not enough memory for the value");
        return nullptr;
    }
}

CV5_Value* CV5_valueHandle(CV5_Item* item, std::uint16_t vid)
{
    if (!beginItem(item))
        return nullptr;
    try {
        return item->findValue(vid);
    } catch (const std::bad_alloc&) {
        item->session->fail(CV5_E_TOO_LARGE, "Not enough memory for the value");
        return nullptr;
    }
}

std::int32_t CV5_deleteValue(CV5_Item* item, std::uint16_t vid)
{
    if (!beginItem(item))
        return failed(item);
    try {
        cv5::eraseValue(item, vid);
        return CV5_OK;
    } catch (const std::bad_alloc&) {
        return item->session->fail(CV5_E_TOO_LARGE, "Not enough memory");
    }
}

std::uint64_t CV5_readValue(CV5_Item* item, CV5_Value* value, std::uint64_t offset, void* destination,
                            std::uint64_t length)
{
    if (!beginItem(item))
        return 0;
    if (!belongsTo(item, value)) {
        item->session->fail(CV5_E_ARGUMENT, "The value handle does not belong to the item");
        return 0;
    }
    if (!destination && length) {
        item->session->fail(CV5_E_ARGUMENT, "No destination");
        return 0;
    }
    ValueView view = cv5::viewOfValue(*value);
    if (offset >= view.size)
        return 0;
    std::uint64_t count = std::min<std::uint64_t>(length, view.size - offset);
    return cv5::readView(*item, view, offset, destination, count) ? count : 0;
}

std::int32_t CV5_writeValue(CV5_Item* item, CV5_Value* value, std::uint64_t offset, const void* source,
                            std::uint64_t length)
{
    if (!beginItem(item))
        return failed(item);
    if (!belongsTo(item, value))
        return item->session->fail(CV5_E_ARGUMENT, "The value handle does not belong to the item");
    if (!source && length)
        return item->session->fail(CV5_E_ARGUMENT, "No source");
    if (offset > value->size() || length > value->size() - offset)
        return item->session->fail(CV5_E_RANGE, "The write goes past the end of the value");
    try {
        if (!makeOwned(item, value))
            return item->session->lastError;
    } catch (const std::bad_alloc&) {
        return item->session->fail(CV5_E_TOO_LARGE, "Not enough memory for the value");
    }
    if (length)
        std::memcpy(value->bytes.data() + offset, source, static_cast<std::size_t>(length));
    return CV5_OK;
}

std::int32_t CV5_allocData(CV5_Item* item, std::uint64_t length, std::uint32_t)
{
    if (!beginItem(item))
        return failed(item);
    if (length > UINT32_MAX)
        return item->session->fail(CV5_E_TOO_LARGE, "A data block holds at most 4 GiB");
    try {
        CV5_Value* value = cv5::valueSlot(item, CV5_VID_DATA);
        value->kind = ValueKind::Bytes;
        value->bytes.assignZero(static_cast<std::size_t>(length));
        value->unstore();
    } catch (const std::bad_alloc&) {
        try {
            cv5::eraseValue(item, CV5_VID_DATA);
        } catch (const std::bad_alloc&) {
        }
        return item->session->fail(CV5_E_TOO_LARGE, "Not enough memory for the data block");
    }
    auto count = static_cast<std::uint32_t>(length);
    return store(item, CV5_VID_DATA_LENGTH, ValueKind::Bytes, &count, 4);
}

std::int32_t CV5_insertData(CV5_Item* item, const CV5_InsertSource* source, std::uint32_t, std::uint32_t)
{
    if (!beginItem(item))
        return failed(item);
    if (!source || !source->data)
        return item->session->fail(CV5_E_ARGUMENT, "No data to insert");
    if (source->kind == CV5_INSERT_MEMORY) {
        if (source->length > UINT32_MAX)
            return item->session->fail(CV5_E_TOO_LARGE, "A data block holds at most 4 GiB");
        if (std::int32_t status = store(item, CV5_VID_DATA, ValueKind::Bytes, source->data,
                                        static_cast<std::size_t>(source->length)))
            return status;
        auto count = static_cast<std::uint32_t>(source->length);
        return store(item, CV5_VID_DATA_LENGTH, ValueKind::Bytes, &count, 4);
    }
    if (source->kind != CV5_INSERT_FILE)
        return item->session->fail(CV5_E_UNSUPPORTED, "Unknown insert source kind " + std::to_string(source->kind));
    // The file stays where it is: the session keeps it open and reads it when a value is wanted
    // or the session is saved, so a large block costs no memory. Its chunks are checksummed now,
    // so a file changed afterwards fails the read instead of giving other bytes.
    std::u16string path(static_cast<const char16_t*>(source->data));
    std::string name = cv5::utf16ToUtf8(path.data(), path.size());
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return item->session->fail(CV5_E_IO, "Cannot open \"" + name + "\": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return item->session->fail(CV5_E_IO, "Cannot read \"" + name + "\": not a file");
    }
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t length = source->length ? source->length : fileSize;
    if (length > fileSize) {
        ::close(fd);
        return item->session->fail(CV5_E_IO, "\"" + name + "\" holds fewer bytes than the block to insert");
    }
    if (length > UINT32_MAX) {
        ::close(fd);
        return item->session->fail(CV5_E_TOO_LARGE, "A data block holds at most 4 GiB");
    }
    constexpr std::uint32_t kShift = 18;
    std::shared_ptr<cv5::Image> image;
    try {
        std::vector<std::uint32_t> crcs;
        std::vector<std::uint8_t> chunk(std::size_t{1} << kShift);
        for (std::uint64_t at = 0; at < length;) {
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), length - at));
            std::size_t got = 0;
            while (got < want) {
                const ssize_t n = ::pread(fd, chunk.data() + got, want - got, static_cast<off_t>(at + got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    const int error = n < 0 ? errno : EIO;
                    ::close(fd);
                    return item->session->fail(CV5_E_IO, "Cannot read \"" + name + "\": " + std::strerror(error));
                }
                got += static_cast<std::size_t>(n);
            }
            crcs.push_back(cv5::crc32c(0, chunk.data(), want));
            at += want;
        }
        image = cv5::Image::overFile(fd, name, cv5::ImageLayout{fileSize, 0, length, kShift}, nullptr, std::move(crcs));
        fd = -1;
        CV5_Value* value = cv5::valueSlot(item, CV5_VID_DATA);
        item->session->keep(*image);
        value->bytes.clear();
        value->unstore();
        value->kind = ValueKind::Bytes;
        if (length != 0)
            value->stored = cv5::Stored{image.get(), nullptr, 0, length};
    } catch (const std::bad_alloc&) {
        if (fd >= 0)
            ::close(fd);
        return item->session->fail(CV5_E_TOO_LARGE, "Not enough memory for the data block");
    }
    auto count = static_cast<std::uint32_t>(length);
    return store(item, CV5_VID_DATA_LENGTH, ValueKind::Bytes, &count, 4);
}

std::int32_t CV5_setUtf16(CV5_Item* item, std::uint16_t vid, const char16_t* text)
{
    if (!beginItem(item))
        return failed(item);
    if (!text)
        return item->session->fail(CV5_E_ARGUMENT, "No text");
    std::size_t count = std::char_traits<char16_t>::length(text) + 1;
    return store(item, vid, ValueKind::Utf16, text, count * sizeof(char16_t));
}

std::uint32_t CV5_getUtf16(CV5_Item* item, std::uint16_t vid, char16_t* buffer, std::uint32_t capacity)
{
    if (!beginItem(item))
        return 0;
    ValueView view;
    std::u16string text;
    if (!cv5::findView(*item, vid, view) || !textAsUtf16(*item, view, text))
        return 0;
    if (text.empty()) {
        if (buffer && capacity)
            buffer[0] = u'\0';
        return 0;
    }
    auto needed = static_cast<std::uint32_t>(std::min<std::size_t>(text.size() + 1, UINT32_MAX));
    if (buffer && capacity) {
        std::size_t copied = std::min<std::size_t>(text.size(), capacity - 1);
        std::memcpy(buffer, text.data(), copied * sizeof(char16_t));
        buffer[copied] = u'\0';
    }
    return needed;
}

std::int32_t CV5_setUtf8(CV5_Item* item, std::uint16_t vid, const char* text)
{
    if (!beginItem(item))
        return failed(item);
    if (!text)
        return item->session->fail(CV5_E_ARGUMENT, "No text");
    return store(item, vid, ValueKind::Utf8, text, std::strlen(text) + 1);
}

std::uint32_t CV5_getUtf8(CV5_Item* item, std::uint16_t vid, char* buffer, std::uint32_t capacity)
{
    if (!beginItem(item))
        return 0;
    ValueView view;
    std::string text;
    if (!cv5::findView(*item, vid, view) || !textAsUtf8(*item, view, text))
        return 0;
    if (text.empty()) {
        if (buffer && capacity)
            buffer[0] = '\0';
        return 0;
    }
    auto needed = static_cast<std::uint32_t>(std::min<std::size_t>(text.size() + 1, UINT32_MAX));
    if (buffer && capacity) {
        std::size_t copied = std::min<std::size_t>(text.size(), capacity - 1);
        std::memcpy(buffer, text.data(), copied);
        buffer[copied] = '\0';
    }
    return needed;
}

std::int32_t CV5_copyValue(CV5_Item* destination, CV5_Item* source, std::uint16_t vid)
{
    if (!beginItem(destination))
        return failed(destination);
    if (!isLive(source))
        return destination->session->fail(CV5_E_ARGUMENT, "The source item is not part of a data file");
    ValueView view;
    if (!cv5::findView(*source, vid, view))
        return destination->session->fail(CV5_E_NOT_FOUND, "No value with id " + std::to_string(vid));
    if (source == destination)
        return CV5_OK;
    try {
        cv5::storeView(destination, vid, view);
        return CV5_OK;
    } catch (const std::bad_alloc&) {
        return destination->session->fail(CV5_E_TOO_LARGE, "Not enough memory for the value");
    }
}

std::int32_t CV5_copyValues(CV5_Item* destination, CV5_Item* source)
{
    if (!beginItem(destination))
        return failed(destination);
    if (!isLive(source))
        return destination->session->fail(CV5_E_ARGUMENT, "The source item is not part of a data file");
    if (source == destination)
        return CV5_OK;
    try {
        cv5::forEachView(*source, [&](const ValueView& view) {
            cv5::storeView(destination, view.vid, view);
            return true;
        });
        return CV5_OK;
    } catch (const std::bad_alloc&) {
        return destination->session->fail(CV5_E_TOO_LARGE, "Not enough memory for the value");
    }
}

bool CV5_areValuesEqual(CV5_Item* a, CV5_Item* b)
{
    if (!a || !b || cv5::viewCount(*a) != cv5::viewCount(*b))
        return false;
    std::vector<ValueView> left;
    std::vector<ValueView> right;
    try {
        left.reserve(cv5::viewCount(*a));
        right.reserve(cv5::viewCount(*b));
    } catch (const std::bad_alloc&) {
        return false;
    }
    cv5::forEachView(*a, [&](const ValueView& view) { return left.push_back(view), true; });
    cv5::forEachView(*b, [&](const ValueView& view) { return right.push_back(view), true; });
    for (std::size_t i = 0; i < left.size(); ++i)
        if (left[i].vid != right[i].vid || !sameValue(*a, left[i], *b, right[i]))
            return false;
    return true;
}
