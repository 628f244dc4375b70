#pragma once
// An element position of a definition object: one index per axis.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvocom {

class AxesVar
{
public:
    AxesVar() = default;
    explicit AxesVar(std::size_t axisCount) : m_indices(axisCount, 0) {}

    std::size_t axisCount() const { return m_indices.size(); }
    /// 0 for an axis the position does not hold.
    std::int32_t index(std::size_t axis) const { return axis < m_indices.size() ? m_indices[axis] : 0; }
    /// An axis beyond the position's size is ignored, never written past the storage.
    void setIndex(std::size_t axis, std::int32_t index)
    {
        if (axis < m_indices.size())
            m_indices[axis] = index;
    }

    static const AxesVar& empty();

    friend bool operator==(const AxesVar&, const AxesVar&) = default;

private:
    std::vector<std::int32_t> m_indices;
};

} // namespace orvocom
