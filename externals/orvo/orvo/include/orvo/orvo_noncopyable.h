#pragma once
// Bases that state how a class may be duplicated.

namespace orvo::NonCopyableDetail {

/// Moved, never copied: for owners of one resource, where a copy would release it twice.
class MoveOnly
{
protected:
    MoveOnly() = default;
    ~MoveOnly() = default;

public:
    MoveOnly(const MoveOnly&) = delete;
    MoveOnly& operator=(const MoveOnly&) = delete;
    MoveOnly(MoveOnly&&) noexcept = default;
    MoveOnly& operator=(MoveOnly&&) noexcept = default;
};

} // namespace orvo::NonCopyableDetail
