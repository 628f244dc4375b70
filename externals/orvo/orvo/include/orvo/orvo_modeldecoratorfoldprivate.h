#pragma once
// The node data of the folding proxy's indexes and the record of one folded group.

#include <cstdint>
#include <vector>

#include "orvo/orvo_modelindex.h"
#include "orvo/orvo_string.h"

namespace orvo {

/// Equal to any fold node with the same key, so that indexes made at different times for the
/// same group compare equal.
class ModelDecoratorFoldPrivate : public ModelPrivate
{
public:
    explicit ModelDecoratorFoldPrivate(std::uintptr_t key = 0) noexcept : m_key(key) {}
    ~ModelDecoratorFoldPrivate() override;

    std::uintptr_t key() const noexcept
    {
        return m_key;
    }
    bool equals(const ModelPrivate* other) const override;

private:
    std::uintptr_t m_key;
};

struct ModelFoldGroup
{
    String title;
    std::vector<int> rows;
};

} // namespace orvo
