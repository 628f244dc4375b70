#pragma once

// The in-memory model behind the CV5_ handles. Every item and value of a session stays allocated
// until the session dies, so handles a caller still holds after a delete read as detached or absent
// instead of dangling. Values of an opened file stay where the file holds them until they change:
// an item keeps its stored value records undecoded until a value of it is changed or handed out.

#include "corvane5/cv5.h"

#include "cv5_image.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum class ValueKind : std::uint8_t
{
    Bytes = 0,
    Utf16 = 1,
    Utf8 = 2,
};

namespace cv5 {

/// Value bytes; short values live inline so that a million small values cost no million allocations.
class Bytes
{
public:
    Bytes() = default;
    Bytes(const Bytes& other) { assign(other.data(), other.size()); }
    Bytes(Bytes&& other) noexcept { *this = std::move(other); }
    ~Bytes() { release(); }
    Bytes& operator=(const Bytes& other)
    {
        if (this != &other)
            assign(other.data(), other.size());
        return *this;
    }
    Bytes& operator=(Bytes&& other) noexcept;

    const std::uint8_t* data() const { return size_ > kInline ? heap_ : inline_; }
    std::uint8_t* data() { return size_ > kInline ? heap_ : inline_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    /// Replaces the contents; on bad_alloc the old contents stay.
    void assign(const std::uint8_t* bytes, std::size_t count);
    void assignZero(std::size_t count);
    /// Replaces the contents with `count` unset bytes to be filled through the pointer.
    std::uint8_t* allocateForOverwrite(std::size_t count);
    void clear() { release(); }
    bool operator==(const Bytes& other) const;

private:
    static constexpr std::size_t kInline = 16;
    void release();
    std::uint8_t* allocate(std::size_t count);

    std::size_t size_ = 0;
    union
    {
        std::uint8_t inline_[kInline] = {};
        std::uint8_t* heap_;
    };
};

/// Objects with stable addresses that live as long as their arena, allocated in growing chunks.
template <class T>
class Arena
{
public:
    T* make()
    {
        if (chunks_.empty() || chunks_.back().used == chunks_.back().capacity) {
            std::size_t capacity = chunks_.empty() ? 8 : std::min<std::size_t>(chunks_.back().capacity * 2, 4096);
            chunks_.push_back({std::make_unique<T[]>(capacity), capacity, 0});
        }
        ++size_;
        return &chunks_.back().objects[chunks_.back().used++];
    }
    std::size_t size() const { return size_; }
    template <class F>
    void forEach(F&& f)
    {
        for (auto& chunk : chunks_)
            for (std::size_t i = 0; i < chunk.used; ++i)
                f(chunk.objects[i]);
    }
    template <class F>
    void forEach(F&& f) const
    {
        for (const auto& chunk : chunks_)
            for (std::size_t i = 0; i < chunk.used; ++i)
                f(chunk.objects[i]);
    }
    /// Takes over the other arena's objects.
    void absorb(Arena& other)
    {
        for (auto& chunk : other.chunks_)
            chunks_.push_back(std::move(chunk));
        size_ += other.size_;
        other.chunks_.clear();
        other.size_ = 0;
    }

private:
    struct Chunk
    {
        std::unique_ptr<T[]> objects;
        std::size_t capacity;
        std::size_t used;
    };
    std::vector<Chunk> chunks_;
    std::size_t size_ = 0;
};

/// The values of one item, sorted by value id.
class ValueMap
{
public:
    using Entry = std::pair<std::uint16_t, CV5_Value*>;
    using iterator = std::vector<Entry>::iterator;
    using const_iterator = std::vector<Entry>::const_iterator;

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }
    void reserve(std::size_t count) { entries_.reserve(count); }
    iterator find(std::uint16_t vid);
    const_iterator find(std::uint16_t vid) const;
    CV5_Value*& operator[](std::uint16_t vid);
    void erase(iterator at) { entries_.erase(at); }
    /// Appends a value known to sort after every present one.
    void appendLast(std::uint16_t vid, CV5_Value* value) { entries_.emplace_back(vid, value); }

private:
    std::vector<Entry> entries_;
};

/// Bytes held by an opened image: in its structure (`bytes` set, checked when it was opened) or in
/// its data region at file offset `offset` (checked when read).
struct Stored
{
    const Image* image = nullptr;
    const std::uint8_t* bytes = nullptr;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

} // namespace cv5

struct CV5_Value
{
    std::uint16_t vid = 0;
    ValueKind kind = ValueKind::Bytes;
    bool deleted = false;
    CV5_Item* owner = nullptr;
    cv5::Bytes bytes;   // the value's own bytes, unless `stored` names an image
    cv5::Stored stored;
    std::shared_ptr<const cv5::Pin> pin; // a data-region value handed out by address

    bool isStored() const { return stored.image != nullptr; }
    std::uint64_t size() const { return isStored() ? stored.size : bytes.size(); }
    /// Drops the stored form and any pin; the bytes are the caller's to set.
    void unstore()
    {
        stored = {};
        pin.reset();
    }
};

struct CV5_Group
{
    CV5_Item* owner = nullptr;
    std::uint16_t tid = 0;
    std::vector<CV5_Item*> items;
};

struct CV5_Item
{
    CV5_Session* session = nullptr;
    CV5_Item* parent = nullptr;
    std::uint16_t tid = 0;
    bool detached = false;
    std::vector<std::unique_ptr<CV5_Group>> groups; // in order of first use
    cv5::ValueMap values;
    // A reference item points at its target; the key value id goes with it.
    CV5_Item* refTarget = nullptr;
    std::uint16_t refKeyVid = 0;

    // Values not decoded yet: `storedCount` value records of an opened image's structure.
    const cv5::Image* storedImage = nullptr;
    const std::uint8_t* storedRecords = nullptr;
    std::uint32_t storedCount = 0;

    CV5_Group* findGroup(std::uint16_t id) const;
    CV5_Group& group(std::uint16_t id);
    /// Decodes the stored value records into `values` without reading any value's bytes; throws bad_alloc.
    void loadValues();
    /// A decoded value (decoding the item's values first); throws bad_alloc.
    CV5_Value* findValue(std::uint16_t vid);
};

struct CV5_Stream;

struct CV5_Session
{
    std::int32_t refCount = 0;
    std::uint16_t fileType = 0;
    // Streams of one session read on several threads at once, so the last error is guarded.
    std::atomic<std::int32_t> lastError{0};
    std::mutex errorMutex;
    std::string lastErrorText;
    std::string reportedError; // the copy CV5_lastErrorString hands out
    CV5_Item* root = nullptr;
    cv5::Arena<CV5_Item> items;
    cv5::Arena<CV5_Value> values;
    std::map<CV5_Bookmark, CV5_Item*> bookmarks;
    CV5_Bookmark nextBookmark = 0;
    /// The images that stored values of this session live in.
    std::vector<std::shared_ptr<const cv5::Image>> images;

    CV5_Session();
    CV5_Item* newItem(CV5_Item* parent, std::uint16_t tid);
    CV5_Value* newValue(std::uint16_t vid, CV5_Item* owner);
    /// Sets the last error and answers its code, for `return s->fail(...)`.
    std::int32_t fail(std::int32_t code, std::string text);
    void succeed()
    {
        if (lastError.load(std::memory_order_relaxed) == 0)
            return;
        std::lock_guard lock(errorMutex);
        lastError = 0;
        lastErrorText.clear();
    }
    /// Keeps the image alive as long as the session, for values copied out of it; throws bad_alloc.
    void keep(const cv5::Image& image);
};

namespace cv5 {

/// File image limits that protect readers from absurd inputs.
inline constexpr std::uint32_t kMaxDepth = 1u << 20;

inline constexpr std::size_t kHeaderSize = 48;

/// A value as a reader sees it, decoded or not: bytes in memory, or bytes still in an image's data region.
struct ValueView
{
    std::uint16_t vid = 0;
    ValueKind kind = ValueKind::Bytes;
    std::uint64_t size = 0;
    const std::uint8_t* bytes = nullptr; ///< null while the bytes are only in `image`'s data region
    const Image* image = nullptr;        ///< the image holding the bytes, if any
    std::uint64_t offset = 0;            ///< file offset of the bytes in the data region
    CV5_Value* value = nullptr;          ///< the decoded value, once the item's values are decoded
};

bool findView(const CV5_Item& item, std::uint16_t vid, ValueView& view);
/// Every value of the item in value id order; `f` answers false to stop.
template <class F>
void forEachView(const CV5_Item& item, F&& f);
std::size_t viewCount(const CV5_Item& item);

inline bool isLive(const CV5_Item* item)
{
    return item && !item->detached;
}

/// Item operations need a live item; a null or detached one is refused with the session's error set.
inline bool beginItem(CV5_Item* item)
{
    if (!item)
        return false;
    item->session->succeed();
    if (item->detached) {
        item->session->fail(CV5_E_NOT_FOUND, "The item is no longer part of the data file");
        return false;
    }
    return true;
}

// Value changes; each may throw bad_alloc.
void eraseValue(CV5_Item* item, std::uint16_t vid);
/// The decoded value for vid, created when absent; the caller sets its bytes.
CV5_Value* valueSlot(CV5_Item* item, std::uint16_t vid);
void storeBytes(CV5_Item* item, std::uint16_t vid, ValueKind kind, const void* data, std::size_t size);
/// Sets `vid` of `to` to the value `from` shows; stored bytes are shared with their image, not copied.
void storeView(CV5_Item* to, std::uint16_t vid, const ValueView& from);

/// Copies `length` bytes of the value from `offset`; a data-region read checks its chunks first.
/// Sets the session's error and answers false when the stored bytes cannot be read.
bool readView(const CV5_Item& item, const ValueView& view, std::uint64_t offset, void* destination,
              std::uint64_t length);
/// Sets the session error for a failed read of a stored value of `item` and answers its code.
std::int32_t failRead(CV5_Session& session, const CV5_Item& item, std::uint16_t vid, const Image& image,
                      ReadFailure failure);
/// How an error names an item: its path of type[index] steps from the root, and its name if it has one.
std::string describeItem(const CV5_Item& item);

/// Receives a file image in pieces at their offsets; false stops the writer.
class ImageSink
{
public:
    virtual ~ImageSink() = default;
    virtual bool writeAt(std::uint64_t offset, const void* data, std::size_t size) = 0;
};

/// Writes the whole image of the session to `sink` (null: only measure) and answers its size, or 0
/// with the session's error set. Stored values are copied from their images, checked as they go.
std::uint64_t writeImage(CV5_Session& session, ImageSink* sink);

/// Where an older image is read from: exact reads, false on failure.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual bool read(std::uint8_t* destination, std::size_t size) = 0;
    virtual std::string failure() const = 0;
};

/// The fields of the 48-byte header that both formats share.
struct Header
{
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t fileType = 0;
    std::uint64_t itemCount = 0;
    std::uint32_t bodyCrc = 0;
};

/// Checks the first `headSize` bytes of an image of `size` bytes: signature, header checksum, known
/// major version, flags and length. False with `code` and `error` set.
bool parseHeader(const std::uint8_t* head, std::size_t headSize, std::uint64_t size, Header& header,
                 std::int32_t& code, std::string& error);
/// Parses an image of the first format of `size` bytes into `into` (a fresh session); false with
/// `error` set on failure.
bool readImage(ByteSource& source, std::uint64_t size, CV5_Session& into, std::int32_t& code, std::string& error);

/// Opens an image of the current format into `into` (a fresh session): checks the header, the
/// structure and the checksum of everything but the data region, whose chunks are checked when read.
/// `fd` (taken over, closed on failure) is the file; without one, `memory` holds the image.
bool openImage(int fd, const std::string& path, const std::uint8_t* memory, std::uint64_t size, CV5_Session& into,
               std::int32_t& code, std::string& error);

std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t size);
std::uint32_t crc32c(std::uint32_t crc, const void* data, std::size_t size);
/// The CRC-32C of A followed by B from those of A and of B (`length` bytes).
std::uint32_t crc32cCombine(std::uint32_t first, std::uint32_t second, std::uint64_t length);
/// The table-driven CRC-32C, for checking the fast one.
std::uint32_t crc32cPortable(std::uint32_t crc, const void* data, std::size_t size);

std::u16string utf8ToUtf16(const char* text, std::size_t size);
std::string utf16ToUtf8(const char16_t* text, std::size_t count);

// The stored value record of the current format (16 bytes): vid, kind, place, length, location.
inline constexpr std::size_t kValueRecordSize = 16;
inline constexpr std::uint8_t kPlaceInline = 0;
inline constexpr std::uint8_t kPlaceData = 1;

struct StoredRecord
{
    std::uint16_t vid;
    std::uint8_t kind;
    std::uint8_t place;
    std::uint32_t length;
    std::uint64_t location; ///< inline: offset in the structure; data: file offset
};

inline StoredRecord decodeRecord(const std::uint8_t* p)
{
    StoredRecord r{};
    std::memcpy(&r.vid, p, 2);
    r.kind = p[2];
    r.place = p[3];
    std::memcpy(&r.length, p + 4, 4);
    std::memcpy(&r.location, p + 8, 8);
    return r;
}

ValueView viewOfRecord(const CV5_Item& item, const std::uint8_t* record);
ValueView viewOfValue(CV5_Value& value);

template <class F>
void forEachView(const CV5_Item& item, F&& f)
{
    if (item.storedImage) {
        for (std::uint32_t i = 0; i < item.storedCount; ++i)
            if (!f(viewOfRecord(item, item.storedRecords + i * kValueRecordSize)))
                return;
        return;
    }
    for (const auto& entry : item.values)
        if (!f(viewOfValue(*entry.second)))
            return;
}

} // namespace cv5
