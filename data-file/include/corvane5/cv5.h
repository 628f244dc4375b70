#pragma once

// The hierarchical data-file library: sessions hold one file's item tree in memory; items have
// children grouped by a 16-bit type id and values addressed by a 16-bit value id. Results follow
// one rule throughout: 0 means success for status codes, null or 0 means "none" for handles and
// sizes; the session's last error tells why.

#include <cstddef>
#include <cstdint>

struct CV5_Session;
struct CV5_Item;
struct CV5_Group;
struct CV5_Value;
struct CV5_Stream;

using CV5_Bookmark = std::int32_t;

/// Status codes; CV5_OK is the only success.
enum CV5_Status : std::int32_t
{
    CV5_OK = 0,
    CV5_E_ARGUMENT = 1,
    CV5_E_NOT_FOUND = 2,
    CV5_E_RANGE = 3,
    CV5_E_IO = 4,
    CV5_E_FORMAT = 5,
    CV5_E_VERSION = 6,
    CV5_E_TOO_LARGE = 7,
    CV5_E_UNSUPPORTED = 8,
    CV5_E_BUFFER = 9,
};

/// Option flags of CV5_Options.
enum : std::uint32_t
{
    CV5_FLAG_FILE = 2,   ///< source is a zero-terminated UTF-16 path
    CV5_FLAG_MEMORY = 8, ///< source is a byte buffer of `size` bytes (open: the image; save: capacity)
};

/// Open and save options (32 bytes). The plain form sets flags 2 and the path and zeroes the rest.
struct CV5_Options
{
    std::uint32_t flags = 0;
    std::uint32_t reserved = 0;
    std::uint64_t size = 0;       ///< memory form only
    const void* source = nullptr; ///< path (file form) or buffer (memory form)
    void* handler = nullptr;      ///< protection handler; not supported, must be null
};
static_assert(sizeof(void*) != 8 || sizeof(CV5_Options) == 32);

/// Insert source kinds of CV5_InsertSource.
enum : std::uint32_t
{
    CV5_INSERT_FILE = 2,
    CV5_INSERT_MEMORY = 8,
};

/// A data block to insert (32 bytes): a memory block, or the first `length` bytes of a file given
/// by its UTF-16 path (0: the whole file). A file is not copied: the session keeps it open and
/// reads it when the value is read or saved, checking it against checksums taken at the insert.
struct CV5_InsertSource
{
    std::uint32_t kind = 0;
    std::uint32_t reserved = 0;
    std::uint64_t length = 0;
    const void* data = nullptr;
    std::uint8_t reserved2[8] = {};
};
static_assert(sizeof(void*) != 8 || sizeof(CV5_InsertSource) == 32);

inline constexpr std::uint16_t CV5_VID_NAME = 1002;
inline constexpr std::uint16_t CV5_VID_VERSION = 1003;
inline constexpr std::uint16_t CV5_VID_DATA = 1063;
inline constexpr std::uint16_t CV5_VID_DATA_LENGTH = 1066;
inline constexpr std::uint16_t CV5_TID_REFERENCE = 112;
inline constexpr std::uint16_t CV5_VID_REFERENCE_NUMBER = 1052;

// Sessions and files.
CV5_Session* CV5_newSession();
void CV5_addRefCount(CV5_Session* session);
std::int32_t CV5_remRefCount(CV5_Session* session);
std::int32_t CV5_open(CV5_Session* session, const CV5_Options* options);
std::int32_t CV5_save(CV5_Session* session, const CV5_Options* options);
std::uint64_t CV5_saveSize(CV5_Session* session, const CV5_Options* options);
std::uint16_t CV5_fileType(CV5_Session* session);
bool CV5_isStreamed(CV5_Session* session);
void CV5_moveToRam(CV5_Session* session);
CV5_Stream* CV5_createStream(CV5_Session* session);
std::uint64_t CV5_readStream(CV5_Stream* stream, CV5_Value* value, std::uint64_t offset, void* destination,
                             std::uint64_t length);
void CV5_destroyStream(CV5_Stream* stream);
std::int32_t CV5_lastError(CV5_Session* session);
/// UTF-8 text of the last error; empty after a success. Valid until the next call on the session.
const char* CV5_lastErrorString(CV5_Session* session);
void CV5_setGlobalTempDir(const char16_t* folder);
/// Declares the width that CV5_setValue uses for `vid` when given the size 0.
void CV5_defineValueSize(std::uint16_t vid, std::uint32_t size);

// Items.
CV5_Item* CV5_getRoot(CV5_Session* session);
std::uint32_t CV5_getItemCount(CV5_Item* item, std::uint16_t tid);
CV5_Item* CV5_getItem(CV5_Item* item, std::uint16_t tid, std::int32_t index);
std::int32_t CV5_appendItems(CV5_Item* item, std::uint16_t tid, std::uint16_t count);
CV5_Item* CV5_getParent(CV5_Item* item);
std::uint16_t CV5_getTid(CV5_Item* item, std::int32_t* index);
std::int32_t CV5_changeTid(CV5_Item* item, std::uint16_t tid);
std::int32_t CV5_deleteItem(CV5_Item* item);
std::int32_t CV5_deleteItems(CV5_Item* item, std::uint16_t tid);
std::int32_t CV5_moveItem(CV5_Item* item, std::int32_t index);
std::int32_t CV5_copyItem(CV5_Item* item, CV5_Item* source);
std::int32_t CV5_copyContents(CV5_Item* destination, CV5_Item* source);
bool CV5_isItemDetached(CV5_Item* item);
CV5_Session* CV5_getItemSession(CV5_Item* item);
CV5_Item* CV5_findShallow(CV5_Item* item, std::uint16_t tid, std::uint16_t vid, const void* value);
CV5_Item* CV5_findShallowUtf16(CV5_Item* item, std::uint16_t tid, std::uint16_t vid, const char16_t* text);
CV5_Item* CV5_findShallowUtf8(CV5_Item* item, std::uint16_t tid, std::uint16_t vid, const char* text);
CV5_Group* CV5_getGroup(CV5_Item* item, std::uint16_t groupId);
std::uint32_t CV5_groupItemCount(CV5_Group* group);
CV5_Item* CV5_groupItem(CV5_Group* group, std::int32_t index);
std::uint32_t CV5_getTypeList(CV5_Item* item, std::uint16_t* buffer, std::uint32_t capacity);
std::uint16_t CV5_getTypeListItem(CV5_Item* item, std::uint32_t index);
std::uint32_t CV5_getValueList(CV5_Item* item, std::uint16_t* buffer, std::uint32_t capacity);

// Values.
std::int32_t CV5_setValue(CV5_Item* item, std::uint16_t vid, const void* data, std::uint32_t size);
std::uint64_t CV5_getValueSize(CV5_Item* item, std::uint16_t vid);
/// Copies the whole value when it fits `capacity` and answers its size; 0 when absent or too big.
std::uint64_t CV5_getValue(CV5_Item* item, std::uint16_t vid, void* buffer, std::uint64_t capacity);
const void* CV5_getValuePtr(CV5_Item* item, std::uint16_t vid);
CV5_Value* CV5_valueHandle(CV5_Item* item, std::uint16_t vid);
std::int32_t CV5_deleteValue(CV5_Item* item, std::uint16_t vid);
/// Bytes copied from `offset`: fewer than `length` only at the end of the value.
std::uint64_t CV5_readValue(CV5_Item* item, CV5_Value* value, std::uint64_t offset, void* destination,
                            std::uint64_t length);
std::int32_t CV5_writeValue(CV5_Item* item, CV5_Value* value, std::uint64_t offset, const void* source,
                            std::uint64_t length);
std::int32_t CV5_allocData(CV5_Item* item, std::uint64_t length, std::uint32_t reserved);
std::int32_t CV5_insertData(CV5_Item* item, const CV5_InsertSource* source, std::uint32_t reserved1,
                            std::uint32_t reserved2);
std::int32_t CV5_setUtf16(CV5_Item* item, std::uint16_t vid, const char16_t* text);
/// Characters needed including the terminating zero; 0 when absent or empty.
std::uint32_t CV5_getUtf16(CV5_Item* item, std::uint16_t vid, char16_t* buffer, std::uint32_t capacity);
std::int32_t CV5_setUtf8(CV5_Item* item, std::uint16_t vid, const char* text);
/// Bytes needed including the terminating zero; 0 when absent or empty.
std::uint32_t CV5_getUtf8(CV5_Item* item, std::uint16_t vid, char* buffer, std::uint32_t capacity);
std::int32_t CV5_copyValue(CV5_Item* destination, CV5_Item* source, std::uint16_t vid);
std::int32_t CV5_copyValues(CV5_Item* destination, CV5_Item* source);
bool CV5_areValuesEqual(CV5_Item* a, CV5_Item* b);

// Bookmarks and references.
CV5_Bookmark CV5_createBookmark(CV5_Item* item);
CV5_Item* CV5_getBookmark(CV5_Session* session, CV5_Bookmark bookmark);
void CV5_removeBookmark(CV5_Session* session, CV5_Bookmark bookmark);
/// Non-zero on success: adds a reference child numbered `number` holding the target's `keyVid` value.
std::int32_t CV5_createReference(CV5_Item* item, std::uint16_t number, std::uint16_t keyVid, CV5_Item* target);
CV5_Item* CV5_getReference(CV5_Item* item, std::uint16_t number);
std::uint16_t CV5_getReferenceVid(CV5_Item* item, std::uint16_t number);
