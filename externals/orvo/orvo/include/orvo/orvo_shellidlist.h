#pragma once
// The shell's packed item id lists: ids of a 16-bit little-endian byte count (counting itself)
// and their bytes, ended by a count of 0. Lists live in task memory (IdListFree releases them).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvo {

using ItemIdList = std::uint8_t;

/// Bytes including the terminator: 2 for the empty list, 0 for null.
std::size_t IdListSize(const ItemIdList* list);
std::size_t IdListCount(const ItemIdList* list);
/// Null in, null out; null when allocation fails.
ItemIdList* IdListClone(const ItemIdList* list);
/// The first list without its terminator, then the whole second; null first gives a copy of
/// the second, null second a null list.
ItemIdList* IdListCombine(const ItemIdList* first, const ItemIdList* second);
/// A copy without the last id; the empty list stays empty.
ItemIdList* IdListParent(const ItemIdList* list);
/// The last id; the list itself when it holds one id or none.
const ItemIdList* IdListLast(const ItemIdList* list);
void IdListFree(ItemIdList* list) noexcept;
/// A task-memory copy of a packed list held in a vector.
ItemIdList* IdListFromBytes(const std::vector<std::uint8_t>& bytes);

struct IdListDeleter
{
    void operator()(ItemIdList* list) const noexcept
    {
        IdListFree(list);
    }
};
using IdListPtr = std::unique_ptr<ItemIdList, IdListDeleter>;

} // namespace orvo
