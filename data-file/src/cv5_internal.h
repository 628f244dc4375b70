#pragma once

// The in-memory model behind the CV5_ handles. Every item and value of a session stays allocated
// until the session dies, so handles a caller still holds after a delete read as detached or absent
// instead of dangling.

#include "corvane5/cv5.h"

#include <cstdint>
#include <algorithm>
#include <map>
#include <memory>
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

} // namespace cv5

struct CV5_Value
{
    std::uint16_t vid = 0;
    ValueKind kind = ValueKind::Bytes;
    bool deleted = false;
    cv5::Bytes bytes;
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

    CV5_Group* findGroup(std::uint16_t id) const;
    CV5_Group& group(std::uint16_t id);
    CV5_Value* findValue(std::uint16_t vid) const;
};

struct CV5_Stream
{
    CV5_Session* session = nullptr;
};

struct CV5_Session
{
    std::int32_t refCount = 0;
    std::uint16_t fileType = 0;
    std::int32_t lastError = 0;
    std::string lastErrorText;
    CV5_Item* root = nullptr;
    cv5::Arena<CV5_Item> items;
    cv5::Arena<CV5_Value> values;
    std::map<CV5_Bookmark, CV5_Item*> bookmarks;
    CV5_Bookmark nextBookmark = 0;

    CV5_Session();
    CV5_Item* newItem(CV5_Item* parent, std::uint16_t tid);
    CV5_Value* newValue(std::uint16_t vid);
    /// Sets the last error and answers its code, for `return s->fail(...)`.
    std::int32_t fail(std::int32_t code, std::string text);
    void succeed()
    {
        lastError = 0;
        lastErrorText.clear();
    }
};

namespace cv5 {

/// File image limits that protect readers from absurd inputs.
inline constexpr std::uint32_t kMaxDepth = 1u << 20;

inline constexpr std::size_t kHeaderSize = 48;

/// Receives the body of a file image in pieces; false stops the writer.
class ImageSink
{
public:
    virtual ~ImageSink() = default;
    virtual bool write(const void* data, std::size_t size) = 0;
};

struct BodyInfo
{
    std::uint64_t length = 0;
    std::uint64_t itemCount = 0;
    std::uint32_t crc = 0;
};

/// Writes the body of the image (everything after the header); `sink` may be null to only measure.
bool writeBody(const CV5_Session& session, ImageSink* sink, BodyInfo& info);
void makeHeader(std::uint16_t fileType, const BodyInfo& info, std::uint8_t (&header)[kHeaderSize]);
/// Where an image is read from: exact reads, false on failure.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual bool read(std::uint8_t* destination, std::size_t size) = 0;
    virtual std::string failure() const = 0;
};

/// Parses an image of `size` bytes into `into` (a fresh session); false with `error` set on failure.
bool readImage(ByteSource& source, std::uint64_t size, CV5_Session& into, std::int32_t& code, std::string& error);

std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t size);

std::u16string utf8ToUtf16(const char* text, std::size_t size);
std::string utf16ToUtf8(const char16_t* text, std::size_t count);

} // namespace cv5
