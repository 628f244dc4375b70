// Items, values, bookmarks and references of a session held in memory.

#include "cv5_internal.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace {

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

bool isLive(const CV5_Item* item)
{
    return item && !item->detached;
}

// Item operations need a live item; a null or detached one is refused with the session's error set.
bool begin(CV5_Item* item)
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

void detachTree(CV5_Item* top)
{
    std::vector<CV5_Item*> pending{top};
    while (!pending.empty()) {
        CV5_Item* item = pending.back();
        pending.pop_back();
        item->detached = true;
        for (auto& group : item->groups)
            for (CV5_Item* child : group->items)
                pending.push_back(child);
    }
}

void removeFromParent(CV5_Item* item)
{
    if (!item->parent)
        return;
    CV5_Group* group = item->parent->findGroup(item->tid);
    if (group)
        std::erase(group->items, item);
}

void eraseValue(CV5_Item* item, std::uint16_t vid)
{
    auto it = item->values.find(vid);
    if (it == item->values.end())
        return;
    it->second->deleted = true;
    it->second->bytes.clear();
    item->values.erase(it);
}

// The stored value for vid, created when absent; the old bytes are replaced by the caller.
CV5_Value* valueSlot(CV5_Item* item, std::uint16_t vid)
{
    CV5_Value*& slot = item->values[vid];
    if (!slot)
        slot = item->session->newValue(vid);
    return slot;
}

std::int32_t storeBytes(CV5_Item* item, std::uint16_t vid, ValueKind kind, const void* data, std::size_t size)
{
    try {
        CV5_Value* value = valueSlot(item, vid);
        value->bytes.assign(static_cast<const std::uint8_t*>(data), size);
        value->kind = kind;
        return CV5_OK;
    } catch (const std::bad_alloc&) {
        return item->session->fail(CV5_E_TOO_LARGE, "Not enough memory for the value");
    }
}

std::u16string textAsUtf16(const CV5_Value& value)
{
    const auto* bytes = value.bytes.data();
    std::size_t size = value.bytes.size();
    if (value.kind == ValueKind::Utf8) {
        const char* text = reinterpret_cast<const char*>(bytes);
        return cv5::utf8ToUtf16(text, strnlen(text, size));
    }
    std::u16string text(size / 2, u'\0');
    if (!text.empty())
        std::memcpy(text.data(), bytes, text.size() * 2);
    text.resize(std::min(text.find(u'\0'), text.size()));
    return text;
}

std::string textAsUtf8(const CV5_Value& value)
{
    if (value.kind == ValueKind::Utf8) {
        const char* text = reinterpret_cast<const char*>(value.bytes.data());
        return std::string(text, strnlen(text, value.bytes.size()));
    }
    std::u16string text = textAsUtf16(value);
    return cv5::utf16ToUtf8(text.data(), text.size());
}

bool sameValue(const CV5_Value& a, const CV5_Value& b)
{
    return a.kind == b.kind && a.bytes == b.bytes;
}

// Deep copy of src's values and children into dst (a fresh item). References inside the copied tree
// follow the copy; those leaving it keep their target within one session and are dropped across.
void cloneContents(CV5_Item* dst, const CV5_Item* src)
{
    CV5_Session* session = dst->session;
    std::unordered_map<const CV5_Item*, CV5_Item*> copies{{src, dst}};
    std::vector<std::pair<const CV5_Item*, CV5_Item*>> pending{{src, dst}};
    std::vector<std::pair<const CV5_Item*, CV5_Item*>> references;
    while (!pending.empty()) {
        auto [from, to] = pending.back();
        pending.pop_back();
        for (const auto& [vid, value] : from->values) {
            CV5_Value* copy = valueSlot(to, vid);
            copy->kind = value->kind;
            copy->bytes = value->bytes;
        }
        to->refKeyVid = from->refKeyVid;
        if (from->refTarget)
            references.emplace_back(from, to);
        for (const auto& group : from->groups) {
            CV5_Group& target = to->group(group->tid);
            for (const CV5_Item* child : group->items) {
                CV5_Item* copy = session->newItem(to, child->tid);
                target.items.push_back(copy);
                copies.emplace(child, copy);
                pending.emplace_back(child, copy);
            }
        }
    }
    for (auto [from, to] : references) {
        auto it = copies.find(from->refTarget);
        if (it != copies.end())
            to->refTarget = it->second;
        else if (from->refTarget->session == session)
            to->refTarget = from->refTarget;
    }
}

// Moves the values and children of `from` (detached scratch) onto `to`.
void adoptContents(CV5_Item* to, CV5_Item* from)
{
    for (auto& [vid, value] : from->values) {
        eraseValue(to, vid);
        to->values[vid] = value;
    }
    from->values.clear();
    for (auto& group : from->groups) {
        CV5_Group& target = to->group(group->tid);
        for (CV5_Item* child : group->items) {
            child->parent = to;
            target.items.push_back(child);
        }
        group->items.clear();
    }
}

std::int32_t copyInto(CV5_Item* destination, CV5_Item* source, bool replace)
{
    if (!begin(destination))
        return destination ? destination->session->lastError : CV5_E_ARGUMENT;
    if (!isLive(source))
        return destination->session->fail(CV5_E_ARGUMENT, "The source item is not part of a data file");
    try {
        CV5_Item* scratch = destination->session->newItem(nullptr, destination->tid);
        scratch->detached = true;
        cloneContents(scratch, source);
        if (replace) {
            for (auto& group : destination->groups) {
                for (CV5_Item* child : group->items)
                    detachTree(child);
                group->items.clear();
            }
            while (!destination->values.empty())
                eraseValue(destination, destination->values.begin()->first);
            destination->refTarget = scratch->refTarget;
            destination->refKeyVid = scratch->refKeyVid;
        }
        adoptContents(destination, scratch);
        return CV5_OK;
    } catch (const std::bad_alloc&) {
        return destination->session->fail(CV5_E_TOO_LARGE, "Not enough memory to copy the items");
    }
}

CV5_Item* findReferenceItem(CV5_Item* item, std::uint16_t number)
{
    CV5_Group* group = item->findGroup(CV5_TID_REFERENCE);
    if (!group)
        return nullptr;
    for (CV5_Item* child : group->items) {
        CV5_Value* value = child->findValue(CV5_VID_REFERENCE_NUMBER);
        std::uint16_t stored = 0;
        if (value && value->bytes.size() == 2) {
            std::memcpy(&stored, value->bytes.data(), 2);
            if (stored == number)
                return child;
        }
    }
    return nullptr;
}

} // namespace

namespace cv5 {

Bytes& Bytes::operator=(Bytes&& other) noexcept
{
    if (this == &other)
        return *this;
    release();
    size_ = other.size_;
    if (size_ > kInline)
        heap_ = other.heap_;
    else
        std::memcpy(inline_, other.inline_, kInline);
    other.size_ = 0;
    return *this;
}

std::uint8_t* Bytes::allocate(std::size_t count)
{
    return count > kInline ? new std::uint8_t[count] : nullptr;
}

void Bytes::release()
{
    if (size_ > kInline)
        delete[] heap_;
    size_ = 0;
}

void Bytes::assign(const std::uint8_t* bytes, std::size_t count)
{
    std::uint8_t* heap = allocate(count);
    std::uint8_t small[kInline];
    if (count)
        std::memcpy(heap ? heap : small, bytes, count); // before release: `bytes` may be our own
    release();
    if (heap)
        heap_ = heap;
    else if (count)
        std::memcpy(inline_, small, count);
    size_ = count;
}

void Bytes::assignZero(std::size_t count)
{
    std::uint8_t* heap = allocate(count);
    release();
    if (heap)
        heap_ = heap;
    size_ = count;
    std::memset(data(), 0, count);
}

std::uint8_t* Bytes::allocateForOverwrite(std::size_t count)
{
    std::uint8_t* heap = allocate(count);
    release();
    if (heap)
        heap_ = heap;
    size_ = count;
    return data();
}

bool Bytes::operator==(const Bytes& other) const
{
    return size_ == other.size_ && std::memcmp(data(), other.data(), size_) == 0;
}

ValueMap::iterator ValueMap::find(std::uint16_t vid)
{
    auto it = std::lower_bound(entries_.begin(), entries_.end(), vid,
                               [](const Entry& e, std::uint16_t id) { return e.first < id; });
    return it != entries_.end() && it->first == vid ? it : entries_.end();
}

ValueMap::const_iterator ValueMap::find(std::uint16_t vid) const
{
    auto it = std::lower_bound(entries_.begin(), entries_.end(), vid,
                               [](const Entry& e, std::uint16_t id) { return e.first < id; });
    return it != entries_.end() && it->first == vid ? it : entries_.end();
}

CV5_Value*& ValueMap::operator[](std::uint16_t vid)
{
    auto it = std::lower_bound(entries_.begin(), entries_.end(), vid,
                               [](const Entry& e, std::uint16_t id) { return e.first < id; });
    if (it == entries_.end() || it->first != vid)
        it = entries_.insert(it, Entry{vid, nullptr});
    return it->second;
}

} // namespace cv5

CV5_Group* CV5_Item::findGroup(std::uint16_t id) const
{
    for (const auto& g : groups)
        if (g->tid == id)
            return g.get();
    return nullptr;
}

CV5_Group& CV5_Item::group(std::uint16_t id)
{
    if (CV5_Group* existing = findGroup(id))
        return *existing;
    auto created = std::make_unique<CV5_Group>();
    created->owner = this;
    created->tid = id;
    groups.push_back(std::move(created));
    return *groups.back();
}

CV5_Value* CV5_Item::findValue(std::uint16_t vid) const
{
    auto it = values.find(vid);
    return it == values.end() ? nullptr : it->second;
}

CV5_Session::CV5_Session()
{
    root = newItem(nullptr, 0);
}

CV5_Item* CV5_Session::newItem(CV5_Item* parent, std::uint16_t tid)
{
    CV5_Item* item = items.make();
    item->session = this;
    item->parent = parent;
    item->tid = tid;
    return item;
}

CV5_Value* CV5_Session::newValue(std::uint16_t vid)
{
    CV5_Value* value = values.make();
    value->vid = vid;
    return value;
}

std::int32_t CV5_Session::fail(std::int32_t code, std::string text)
{
    lastError = code;
    lastErrorText = std::move(text);
    return code;
}

CV5_Session* CV5_newSession()
{
    try {
        return new CV5_Session;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void CV5_addRefCount(CV5_Session* session)
{
    if (session)
        ++session->refCount;
}

std::int32_t CV5_remRefCount(CV5_Session* session)
{
    if (!session)
        return 0;
    std::int32_t left = --session->refCount;
    if (left <= 0) {
        delete session;
        return 0;
    }
    return left;
}

std::uint16_t CV5_fileType(CV5_Session* session)
{
    return session ? session->fileType : 0;
}

bool CV5_isStreamed(CV5_Session*)
{
    return false; // every session holds its data in memory
}

void CV5_moveToRam(CV5_Session* session)
{
    if (session)
        session->succeed();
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
    if (!stream || !value || value->deleted || (!destination && length))
        return 0;
    if (offset >= value->bytes.size())
        return 0;
    std::uint64_t count = std::min<std::uint64_t>(length, value->bytes.size() - offset);
    std::memcpy(destination, value->bytes.data() + offset, count);
    return count;
}

std::int32_t CV5_lastError(CV5_Session* session)
{
    return session ? session->lastError : CV5_E_ARGUMENT;
}

const char* CV5_lastErrorString(CV5_Session* session)
{
    return session ? session->lastErrorText.c_str() : "No session";
}

void CV5_defineValueSize(std::uint16_t vid, std::uint32_t size)
{
    std::lock_guard lock(gDefinedSizesMutex);
    if (size)
        definedSizes()[vid] = size;
    else
        definedSizes().erase(vid);
}

CV5_Item* CV5_getRoot(CV5_Session* session)
{
    return session ? session->root : nullptr;
}

std::uint32_t CV5_getItemCount(CV5_Item* item, std::uint16_t tid)
{
    if (!begin(item))
        return 0;
    CV5_Group* group = item->findGroup(tid);
    return group ? static_cast<std::uint32_t>(group->items.size()) : 0;
}

CV5_Item* CV5_getItem(CV5_Item* item, std::uint16_t tid, std::int32_t index)
{
    if (!begin(item))
        return nullptr;
    CV5_Group* group = item->findGroup(tid);
    if (!group || index < 0 || static_cast<std::size_t>(index) >= group->items.size()) {
        item->session->fail(CV5_E_RANGE, "No child item of that type at that index");
        return nullptr;
    }
    return group->items[static_cast<std::size_t>(index)];
}

std::int32_t CV5_appendItems(CV5_Item* item, std::uint16_t tid, std::uint16_t count)
{
    if (!begin(item))
        return item ? item->session->lastError : CV5_E_ARGUMENT;
    try {
        CV5_Group& group = item->group(tid);
        if (group.items.size() + count > UINT32_MAX)
            return item->session->fail(CV5_E_TOO_LARGE, "Too many child items of one type");
        group.items.reserve(group.items.size() + count);
        for (std::uint16_t i = 0; i < count; ++i)
            group.items.push_back(item->session->newItem(item, tid));
        return CV5_OK;
    } catch (const std::bad_alloc&) {
        return item->session->fail(CV5_E_TOO_LARGE, "Not enough memory for the items");
    }
}

CV5_Item* CV5_getParent(CV5_Item* item)
{
    if (!begin(item))
        return nullptr;
    return item->parent;
}

std::uint16_t CV5_getTid(CV5_Item* item, std::int32_t* index)
{
    if (index)
        *index = 0;
    if (!item)
        return 0;
    if (index && item->parent) {
        CV5_Group* group = item->parent->findGroup(item->tid);
        if (group) {
            auto it = std::find(group->items.begin(), group->items.end(), item);
            *index = it == group->items.end() ? -1 : static_cast<std::int32_t>(it - group->items.begin());
        }
    }
    return item->tid;
}

std::int32_t CV5_changeTid(CV5_Item* item, std::uint16_t tid)
{
    if (!begin(item))
        return item ? item->session->lastError : CV5_E_ARGUMENT;
    if (item->tid == tid)
        return CV5_OK;
    if (item->parent) {
        CV5_Group& target = item->parent->group(tid);
        removeFromParent(item);
        target.items.push_back(item);
    }
    item->tid = tid;
    return CV5_OK;
}

std::int32_t CV5_deleteItem(CV5_Item* item)
{
    if (!begin(item))
        return item ? item->session->lastError : CV5_E_ARGUMENT;
    if (!item->parent)
        return item->session->fail(CV5_E_ARGUMENT, "The root item cannot be deleted");
    removeFromParent(item);
    detachTree(item);
    return CV5_OK;
}

std::int32_t CV5_deleteItems(CV5_Item* item, std::uint16_t tid)
{
    if (!begin(item))
        return item ? item->session->lastError : CV5_E_ARGUMENT;
    if (CV5_Group* group = item->findGroup(tid)) {
        for (CV5_Item* child : group->items)
            detachTree(child);
        group->items.clear();
    }
    return CV5_OK;
}

std::int32_t CV5_moveItem(CV5_Item* item, std::int32_t index)
{
    if (!begin(item))
        return item ? item->session->lastError : CV5_E_ARGUMENT;
    if (!item->parent)
        return item->session->fail(CV5_E_ARGUMENT, "The root item cannot be moved");
    CV5_Group* group = item->parent->findGroup(item->tid);
    if (!group || index < 0 || static_cast<std::size_t>(index) >= group->items.size())
        return item->session->fail(CV5_E_RANGE, "Item index out of range");
    std::erase(group->items, item);
    group->items.insert(group->items.begin() + index, item);
    return CV5_OK;
}

std::int32_t CV5_copyItem(CV5_Item* item, CV5_Item* source)
{
    return copyInto(item, source, true);
}

std::int32_t CV5_copyContents(CV5_Item* destination, CV5_Item* source)
{
    return copyInto(destination, source, false);
}

bool CV5_isItemDetached(CV5_Item* item)
{
    return !item || item->detached;
}

CV5_Session* CV5_getItemSession(CV5_Item* item)
{
    return item ? item->session : nullptr;
}

CV5_Item* CV5_findShallow(CV5_Item* item, std::uint16_t tid, std::uint16_t vid, const void* value)
{
    if (!begin(item))
        return nullptr;
    CV5_Group* group = item->findGroup(tid);
    if (!group)
        return nullptr;
    for (CV5_Item* child : group->items) {
        if (vid == 0 || !value)
            return child;
        // The caller's value has the width of the stored one.
        CV5_Value* stored = child->findValue(vid);
        if (stored && !stored->bytes.empty() &&
            std::memcmp(stored->bytes.data(), value, stored->bytes.size()) == 0)
            return child;
    }
    return nullptr;
}

namespace {
// The first child of the group whose text value `vid`, read by `asText`, equals `wanted`.
template <class View, class AsText>
CV5_Item* findShallowText(CV5_Item* item, std::uint16_t tid, std::uint16_t vid, View wanted, AsText asText)
{
    CV5_Group* group = item->findGroup(tid);
    if (!group)
        return nullptr;
    for (CV5_Item* child : group->items) {
        CV5_Value* stored = child->findValue(vid);
        if (stored && asText(*stored) == wanted)
            return child;
    }
    return nullptr;
}
} // namespace

CV5_Item* CV5_findShallowUtf16(CV5_Item* item, std::uint16_t tid, std::uint16_t vid, const char16_t* text)
{
    if (!begin(item) || !text)
        return nullptr;
    return findShallowText(item, tid, vid, std::u16string_view(text),
                           [](const CV5_Value& v) { return textAsUtf16(v); });
}

CV5_Item* CV5_findShallowUtf8(CV5_Item* item, std::uint16_t tid, std::uint16_t vid, const char* text)
{
    if (!begin(item) || !text)
        return nullptr;
    return findShallowText(item, tid, vid, std::string_view(text), [](const CV5_Value& v) { return textAsUtf8(v); });
}

CV5_Group* CV5_getGroup(CV5_Item* item, std::uint16_t groupId)
{
    if (!begin(item))
        return nullptr;
    try {
        return &item->group(groupId);
    } catch (const std::bad_alloc&) {
        item->session->fail(CV5_E_TOO_LARGE, "Not enough memory");
        return nullptr;
    }
}

std::uint32_t CV5_groupItemCount(CV5_Group* group)
{
    return group ? static_cast<std::uint32_t>(group->items.size()) : 0;
}

CV5_Item* CV5_groupItem(CV5_Group* group, std::int32_t index)
{
    if (!group || index < 0 || static_cast<std::size_t>(index) >= group->items.size())
        return nullptr;
    return group->items[static_cast<std::size_t>(index)];
}

std::uint32_t CV5_getTypeList(CV5_Item* item, std::uint16_t* buffer, std::uint32_t capacity)
{
    if (!begin(item))
        return 0;
    std::uint32_t count = 0;
    for (const auto& group : item->groups) {
        if (group->items.empty())
            continue;
        if (buffer && count < capacity)
            buffer[count] = group->tid;
        ++count;
    }
    return count;
}

std::uint16_t CV5_getTypeListItem(CV5_Item* item, std::uint32_t index)
{
    if (!begin(item))
        return 0;
    for (const auto& group : item->groups) {
        if (group->items.empty())
            continue;
        if (index-- == 0)
            return group->tid;
    }
    item->session->fail(CV5_E_RANGE, "Type list index out of range");
    return 0;
}

std::uint32_t CV5_getValueList(CV5_Item* item, std::uint16_t* buffer, std::uint32_t capacity)
{
    if (!begin(item))
        return 0;
    std::uint32_t count = 0;
    for (const auto& entry : item->values) {
        if (buffer && count < capacity)
            buffer[count] = entry.first;
        ++count;
    }
    return count;
}

std::int32_t CV5_setValue(CV5_Item* item, std::uint16_t vid, const void* data, std::uint32_t size)
{
    if (!begin(item))
        return item ? item->session->lastError : CV5_E_ARGUMENT;
    if (size == 0) {
        size = definedSize(vid);
        if (size == 0)
            if (CV5_Value* existing = item->findValue(vid))
                size = static_cast<std::uint32_t>(std::min<std::size_t>(existing->bytes.size(), UINT32_MAX));
        if (size == 0)
            return item->session->fail(CV5_E_ARGUMENT,
                                       "No size is defined for value id " + std::to_string(vid));
    }
    if (!data)
        return item->session->fail(CV5_E_ARGUMENT, "No data for the value");
    return storeBytes(item, vid, ValueKind::Bytes, data, size);
}

std::uint64_t CV5_getValueSize(CV5_Item* item, std::uint16_t vid)
{
    if (!begin(item))
        return 0;
    CV5_Value* value = item->findValue(vid);
    return value ? value->bytes.size() : 0;
}

std::uint64_t CV5_getValue(CV5_Item* item, std::uint16_t vid, void* buffer, std::uint64_t capacity)
{
    if (!begin(item))
        return 0;
    CV5_Value* value = item->findValue(vid);
    if (!value) {
        item->session->fail(CV5_E_NOT_FOUND, "No value with id " + std::to_string(vid));
        return 0;
    }
    if (value->bytes.size() > capacity || !buffer) {
        item->session->fail(CV5_E_BUFFER, "The value of id " + std::to_string(vid) + " has " +
                                              std::to_string(value->bytes.size()) + " bytes");
        return 0;
    }
    if (!value->bytes.empty())
        std::memcpy(buffer, value->bytes.data(), value->bytes.size());
    return value->bytes.size();
}

const void* CV5_getValuePtr(CV5_Item* item, std::uint16_t vid)
{
    if (!begin(item))
        return nullptr;
    CV5_Value* value = item->findValue(vid);
    return value ? value->bytes.data() : nullptr;
}

CV5_Value* CV5_valueHandle(CV5_Item* item, std::uint16_t vid)
{
    if (!begin(item))
        return nullptr;
    return item->findValue(vid);
}

std::int32_t CV5_deleteValue(CV5_Item* item, std::uint16_t vid)
{
    if (!begin(item))
        return item ? item->session->lastError : CV5_E_ARGUMENT;
    eraseValue(item, vid);
    return CV5_OK;
}

std::uint64_t CV5_readValue(CV5_Item* item, CV5_Value* value, std::uint64_t offset, void* destination,
                            std::uint64_t length)
{
    if (!begin(item))
        return 0;
    if (!value || item->findValue(value->vid) != value) {
        item->session->fail(CV5_E_ARGUMENT, "The value handle does not belong to the item");
        return 0;
    }
    if (!destination && length) {
        item->session->fail(CV5_E_ARGUMENT, "No destination");
        return 0;
    }
    if (offset >= value->bytes.size())
        return 0;
    std::uint64_t count = std::min<std::uint64_t>(length, value->bytes.size() - offset);
    std::memcpy(destination, value->bytes.data() + offset, count);
    return count;
}

std::int32_t CV5_writeValue(CV5_Item* item, CV5_Value* value, std::uint64_t offset, const void* source,
                            std::uint64_t length)
{
    if (!begin(item))
        return item ? item->session->lastError : CV5_E_ARGUMENT;
    if (!value || item->findValue(value->vid) != value)
        return item->session->fail(CV5_E_ARGUMENT, "The value handle does not belong to the item");
    if (!source && length)
        return item->session->fail(CV5_E_ARGUMENT, "No source");
    if (offset > value->bytes.size() || length > value->bytes.size() - offset)
        return item->session->fail(CV5_E_RANGE, "The write goes past the end of the value");
    if (length)
        std::memcpy(value->bytes.data() + offset, source, length);
    return CV5_OK;
}

std::int32_t CV5_allocData(CV5_Item* item, std::uint64_t length, std::uint32_t)
{
    if (!begin(item))
        return item ? item->session->lastError : CV5_E_ARGUMENT;
    if (length > UINT32_MAX)
        return item->session->fail(CV5_E_TOO_LARGE, "A data block holds at most 4 GiB");
    try {
        CV5_Value* value = valueSlot(item, CV5_VID_DATA);
        value->kind = ValueKind::Bytes;
        value->bytes.assignZero(length);
    } catch (const std::bad_alloc&) {
        eraseValue(item, CV5_VID_DATA);
        return item->session->fail(CV5_E_TOO_LARGE, "Not enough memory for the data block");
    }
    auto count = static_cast<std::uint32_t>(length);
    return storeBytes(item, CV5_VID_DATA_LENGTH, ValueKind::Bytes, &count, 4);
}

std::int32_t CV5_insertData(CV5_Item* item, const CV5_InsertSource* source, std::uint32_t, std::uint32_t)
{
    if (!begin(item))
        return item ? item->session->lastError : CV5_E_ARGUMENT;
    if (!source || !source->data)
        return item->session->fail(CV5_E_ARGUMENT, "No data to insert");
    std::vector<std::uint8_t> bytes;
    try {
        if (source->kind == CV5_INSERT_MEMORY) {
            if (source->length > UINT32_MAX)
                return item->session->fail(CV5_E_TOO_LARGE, "A data block holds at most 4 GiB");
            const auto* data = static_cast<const std::uint8_t*>(source->data);
            bytes.assign(data, data + source->length);
        } else if (source->kind == CV5_INSERT_FILE) {
            std::u16string path(static_cast<const char16_t*>(source->data));
            std::string name = cv5::utf16ToUtf8(path.data(), path.size());
            int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return item->session->fail(CV5_E_IO, "Cannot open \"" + name + "\": " + std::strerror(errno));
            std::uint8_t chunk[65536];
            for (;;) {
                ssize_t got = ::read(fd, chunk, sizeof chunk);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0) {
                    int error = errno;
                    ::close(fd);
                    return item->session->fail(CV5_E_IO, "Cannot read \"" + name + "\": " + std::strerror(error));
                }
                if (got == 0)
                    break;
                if (bytes.size() + static_cast<std::size_t>(got) > UINT32_MAX) {
                    ::close(fd);
                    return item->session->fail(CV5_E_TOO_LARGE, "A data block holds at most 4 GiB");
                }
                bytes.insert(bytes.end(), chunk, chunk + got);
            }
            ::close(fd);
        } else {
            return item->session->fail(CV5_E_UNSUPPORTED, "Unknown insert source kind " +
                                                              std::to_string(source->kind));
        }
    } catch (const std::bad_alloc&) {
        return item->session->fail(CV5_E_TOO_LARGE, "Not enough memory for the data block");
    }
    auto count = static_cast<std::uint32_t>(bytes.size());
    CV5_Value* value = valueSlot(item, CV5_VID_DATA);
    value->kind = ValueKind::Bytes;
    value->bytes.assign(bytes.data(), bytes.size());
    return storeBytes(item, CV5_VID_DATA_LENGTH, ValueKind::Bytes, &count, 4);
}

std::int32_t CV5_setUtf16(CV5_Item* item, std::uint16_t vid, const char16_t* text)
{
    if (!begin(item))
        return item ? item->session->lastError : CV5_E_ARGUMENT;
    if (!text)
        return item->session->fail(CV5_E_ARGUMENT, "No text");
    std::size_t count = std::char_traits<char16_t>::length(text) + 1;
    return storeBytes(item, vid, ValueKind::Utf16, text, count * sizeof(char16_t));
}

std::uint32_t CV5_getUtf16(CV5_Item* item, std::uint16_t vid, char16_t* buffer, std::uint32_t capacity)
{
    if (!begin(item))
        return 0;
    CV5_Value* value = item->findValue(vid);
    if (!value)
        return 0;
    std::u16string text = textAsUtf16(*value);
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
    if (!begin(item))
        return item ? item->session->lastError : CV5_E_ARGUMENT;
    if (!text)
        return item->session->fail(CV5_E_ARGUMENT, "No text");
    return storeBytes(item, vid, ValueKind::Utf8, text, std::strlen(text) + 1);
}

std::uint32_t CV5_getUtf8(CV5_Item* item, std::uint16_t vid, char* buffer, std::uint32_t capacity)
{
    if (!begin(item))
        return 0;
    CV5_Value* value = item->findValue(vid);
    if (!value)
        return 0;
    std::string text = textAsUtf8(*value);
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
    if (!begin(destination))
        return destination ? destination->session->lastError : CV5_E_ARGUMENT;
    if (!isLive(source))
        return destination->session->fail(CV5_E_ARGUMENT, "The source item is not part of a data file");
    CV5_Value* value = source->findValue(vid);
    if (!value)
        return destination->session->fail(CV5_E_NOT_FOUND, "No value with id " + std::to_string(vid));
    if (source == destination)
        return CV5_OK;
    return storeBytes(destination, vid, value->kind, value->bytes.data(), value->bytes.size());
}

std::int32_t CV5_copyValues(CV5_Item* destination, CV5_Item* source)
{
    if (!begin(destination))
        return destination ? destination->session->lastError : CV5_E_ARGUMENT;
    if (!isLive(source))
        return destination->session->fail(CV5_E_ARGUMENT, "The source item is not part of a data file");
    if (source == destination)
        return CV5_OK;
    for (const auto& [vid, value] : source->values)
        if (std::int32_t status = storeBytes(destination, vid, value->kind, value->bytes.data(), value->bytes.size()))
            return status;
    return CV5_OK;
}

bool CV5_areValuesEqual(CV5_Item* a, CV5_Item* b)
{
    if (!a || !b || a->values.size() != b->values.size())
        return false;
    auto left = a->values.begin();
    for (auto right = b->values.begin(); right != b->values.end(); ++left, ++right)
        if (left->first != right->first || !sameValue(*left->second, *right->second))
            return false;
    return true;
}

CV5_Bookmark CV5_createBookmark(CV5_Item* item)
{
    if (!begin(item))
        return -1;
    CV5_Session* session = item->session;
    if (session->nextBookmark == INT32_MAX) {
        session->fail(CV5_E_TOO_LARGE, "No bookmarks left");
        return -1;
    }
    CV5_Bookmark bookmark = session->nextBookmark++;
    session->bookmarks.emplace(bookmark, item);
    return bookmark;
}

CV5_Item* CV5_getBookmark(CV5_Session* session, CV5_Bookmark bookmark)
{
    if (!session)
        return nullptr;
    session->succeed();
    auto it = session->bookmarks.find(bookmark);
    if (it == session->bookmarks.end() || it->second->detached) {
        session->fail(CV5_E_NOT_FOUND, "No item for bookmark " + std::to_string(bookmark));
        return nullptr;
    }
    return it->second;
}

void CV5_removeBookmark(CV5_Session* session, CV5_Bookmark bookmark)
{
    if (session)
        session->bookmarks.erase(bookmark);
}

std::int32_t CV5_createReference(CV5_Item* item, std::uint16_t number, std::uint16_t keyVid, CV5_Item* target)
{
    if (!begin(item))
        return 0;
    if (!isLive(target) || target->session != item->session) {
        item->session->fail(CV5_E_ARGUMENT, "The reference target is not an item of this data file");
        return 0;
    }
    try {
        CV5_Item* reference = findReferenceItem(item, number);
        if (!reference) {
            reference = item->session->newItem(item, CV5_TID_REFERENCE);
            item->group(CV5_TID_REFERENCE).items.push_back(reference);
            storeBytes(reference, CV5_VID_REFERENCE_NUMBER, ValueKind::Bytes, &number, 2);
        }
        if (reference->refKeyVid && reference->refKeyVid != CV5_VID_REFERENCE_NUMBER)
            eraseValue(reference, reference->refKeyVid);
        reference->refTarget = target;
        reference->refKeyVid = keyVid;
        if (CV5_Value* key = target->findValue(keyVid); key && keyVid != CV5_VID_REFERENCE_NUMBER)
            storeBytes(reference, keyVid, key->kind, key->bytes.data(), key->bytes.size());
        return 1;
    } catch (const std::bad_alloc&) {
        item->session->fail(CV5_E_TOO_LARGE, "Not enough memory for the reference");
        return 0;
    }
}

CV5_Item* CV5_getReference(CV5_Item* item, std::uint16_t number)
{
    if (!begin(item))
        return nullptr;
    CV5_Item* reference = findReferenceItem(item, number);
    if (!reference || !isLive(reference->refTarget))
        return nullptr;
    return reference->refTarget;
}

std::uint16_t CV5_getReferenceVid(CV5_Item* item, std::uint16_t number)
{
    if (!begin(item))
        return 0;
    CV5_Item* reference = findReferenceItem(item, number);
    return reference ? reference->refKeyVid : 0;
}
