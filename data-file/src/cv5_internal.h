#pragma once

// The in-memory model behind the CV5_ handles. Every item and value of a session stays allocated
// until the session dies, so handles a caller still holds after a delete read as detached or absent
// instead of dangling.

#include "corvane5/cv5.h"

#include <cstdint>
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

struct CV5_Value
{
    std::uint16_t vid = 0;
    ValueKind kind = ValueKind::Bytes;
    bool deleted = false;
    std::vector<std::uint8_t> bytes;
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
    std::map<std::uint16_t, CV5_Value*> values;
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
    std::vector<std::unique_ptr<CV5_Item>> items;
    std::vector<std::unique_ptr<CV5_Value>> values;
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
/// Parses a whole file image into `into` (a fresh session); false with `error` set on failure.
bool readImage(const std::uint8_t* data, std::size_t size, CV5_Session& into, std::int32_t& code,
               std::string& error);

std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t size);

std::u16string utf8ToUtf16(const char* text, std::size_t size);
std::string utf16ToUtf8(const char16_t* text, std::size_t count);

} // namespace cv5
