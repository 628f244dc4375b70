#include "orvo/orvo_shellidlist.h"

#include <cstdlib>
#include <cstring>

namespace orvo {

namespace {

std::size_t idBytes(const ItemIdList* id)
{
    return id[0] | (std::size_t(id[1]) << 8);
}

} // namespace

std::size_t IdListSize(const ItemIdList* list)
{
    if (!list)
        return 0;
    std::size_t size = 0;
    for (std::size_t cb; (cb = idBytes(list + size)) != 0;)
        size += cb;
    return size + 2;
}

std::size_t IdListCount(const ItemIdList* list)
{
    std::size_t count = 0;
    if (list)
        for (std::size_t cb; (cb = idBytes(list)) != 0; list += cb)
            ++count;
    return count;
}

ItemIdList* IdListClone(const ItemIdList* list)
{
    if (!list)
        return nullptr;
    const std::size_t size = IdListSize(list);
    auto* copy = static_cast<ItemIdList*>(std::malloc(size));
    if (copy)
        std::memcpy(copy, list, size);
    return copy;
}

ItemIdList* IdListCombine(const ItemIdList* first, const ItemIdList* second)
{
    if (!second)
        return nullptr;
    if (!first)
        return IdListClone(second);
    const std::size_t a = IdListSize(first) - 2;
    const std::size_t b = IdListSize(second);
    auto* out = static_cast<ItemIdList*>(std::calloc(a + b, 1));
    if (!out)
        return nullptr;
    std::memcpy(out, first, a);
    std::memcpy(out + a, second, b);
    return out;
}

ItemIdList* IdListParent(const ItemIdList* list)
{
    ItemIdList* copy = IdListClone(list);
    if (copy && idBytes(copy) != 0) {
        ItemIdList* last = const_cast<ItemIdList*>(IdListLast(copy));
        last[0] = 0;
        last[1] = 0;
    }
    return copy;
}

const ItemIdList* IdListLast(const ItemIdList* list)
{
    if (!list)
        return nullptr;
    const ItemIdList* last = list;
    for (const ItemIdList* p = list; idBytes(p) != 0; p += idBytes(p))
        last = p;
    return last;
}

void IdListFree(ItemIdList* list) noexcept
{
    std::free(list);
}

ItemIdList* IdListFromBytes(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < 2)
        return nullptr;
    auto* out = static_cast<ItemIdList*>(std::malloc(bytes.size()));
    if (out)
        std::memcpy(out, bytes.data(), bytes.size());
    return out;
}

} // namespace orvo
