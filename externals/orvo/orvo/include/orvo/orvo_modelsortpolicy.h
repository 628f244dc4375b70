#pragma once
// Sorting a model's own items by a column. Which column and direction a view shows is the
// sort proxy's state; a model that implements this only reorders its items.

namespace orvo {

class ModelSortPolicy
{
public:
    virtual ~ModelSortPolicy();
    /// Mode 1 ascending, mode 2 descending; any other mode leaves the order. Emits nothing.
    virtual void sort(int column, int mode) = 0;
};

} // namespace orvo
