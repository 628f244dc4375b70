// Sessions, items, groups, bookmarks and references.

#include "cv5_internal.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>

namespace {

using cv5::beginItem;
using cv5::isLive;

bool begin(CV5_Item* item)
{
    return beginItem(item);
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

// Deep copy of src's values and children into dst (a fresh item). References inside the copied tree
// follow the copy; those leaving it keep their target within one session and are dropped across.
// Stored values are shared with their image rather than read.
void cloneContents(CV5_Item* dst, const CV5_Item* src)
{
    CV5_Session* session = dst->session;
    std::unordered_map<const CV5_Item*, CV5_Item*> copies{{src, dst}};
    std::vector<std::pair<const CV5_Item*, CV5_Item*>> pending{{src, dst}};
    std::vector<std::pair<const CV5_Item*, CV5_Item*>> references;
    while (!pending.empty()) {
        auto [from, to] = pending.back();
        pending.pop_back();
        cv5::forEachView(*from, [&, to = to](const cv5::ValueView& view) {
            cv5::storeView(to, view.vid, view);
            return true;
        });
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
    to->loadValues();
    for (auto& [vid, value] : from->values) {
        cv5::eraseValue(to, vid);
        value->owner = to;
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
        return destination ? destination->session->lastError.load() : CV5_E_ARGUMENT;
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
            destination->loadValues();
            while (!destination->values.empty())
                cv5::eraseValue(destination, destination->values.begin()->first);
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
        cv5::ValueView view;
        std::uint16_t stored = 0;
        if (cv5::findView(*child, CV5_VID_REFERENCE_NUMBER, view) && view.size == 2 &&
            cv5::readView(*child, view, 0, &stored, 2) && stored == number)
            return child;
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

CV5_Value* CV5_Session::newValue(std::uint16_t vid, CV5_Item* owner)
{
    CV5_Value* value = values.make();
    value->vid = vid;
    value->owner = owner;
    return value;
}

std::int32_t CV5_Session::fail(std::int32_t code, std::string text)
{
    std::lock_guard lock(errorMutex);
    lastErrorText = std::move(text);
    lastError = code;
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

std::int32_t CV5_lastError(CV5_Session* session)
{
    return session ? session->lastError.load() : CV5_E_ARGUMENT;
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
        return item ? item->session->lastError.load() : CV5_E_ARGUMENT;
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
        return item ? item->session->lastError.load() : CV5_E_ARGUMENT;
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
        return item ? item->session->lastError.load() : CV5_E_ARGUMENT;
    if (!item->parent)
        return item->session->fail(CV5_E_ARGUMENT, "The root item cannot be deleted");
    removeFromParent(item);
    detachTree(item);
    return CV5_OK;
}

std::int32_t CV5_deleteItems(CV5_Item* item, std::uint16_t tid)
{
    if (!begin(item))
        return item ? item->session->lastError.load() : CV5_E_ARGUMENT;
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
        return item ? item->session->lastError.load() : CV5_E_ARGUMENT;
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
            cv5::storeBytes(reference, CV5_VID_REFERENCE_NUMBER, ValueKind::Bytes, &number, 2);
        }
        if (reference->refKeyVid && reference->refKeyVid != CV5_VID_REFERENCE_NUMBER)
            cv5::eraseValue(reference, reference->refKeyVid);
        reference->refTarget = target;
        reference->refKeyVid = keyVid;
        cv5::ValueView key;
        if (keyVid != CV5_VID_REFERENCE_NUMBER && cv5::findView(*target, keyVid, key))
            cv5::storeView(reference, keyVid, key);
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
