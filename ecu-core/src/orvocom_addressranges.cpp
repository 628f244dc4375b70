#include "orvocom/orvocom_addressranges.h"

#include <algorithm>

namespace orvocom::AddressRanges {

namespace {

struct Span
{
    std::uint64_t begin;
    std::uint64_t end; // one past the last byte
};

std::uint64_t lastAddress(const EcuDataRef& r)
{
    return r.size == 0 ? r.address : std::uint64_t(r.address) + r.size - 1;
}

} // namespace

bool intervalsOverlap(std::uint64_t start1, std::uint64_t end1, std::uint64_t start2, std::uint64_t end2)
{
    return start1 <= end2 && start2 <= end1;
}

bool overlapsAny(const EcuDataRef& range, const std::vector<EcuDataRef>& ranges)
{
    if (!range.hasAddress())
        return false;
    return std::any_of(ranges.begin(), ranges.end(), [&](const EcuDataRef& r) {
        return intervalsOverlap(range.address, lastAddress(range), r.address, lastAddress(r));
    });
}

std::vector<EcuDataRef> gaps(const EcuDataRef& enclosing, const std::vector<EcuDataRef>& ranges)
{
    const std::uint64_t areaBegin = enclosing.address;
    // Nothing lies above the 32-bit address space.
    const std::uint64_t areaEnd = std::min(areaBegin + enclosing.size, std::uint64_t(1) << 32);

    std::vector<Span> sorted;
    sorted.reserve(ranges.size());
    for (const EcuDataRef& r : ranges)
        if (r.hasAddress())
            sorted.push_back(Span{r.address, std::uint64_t(r.address) + r.size});
    std::sort(sorted.begin(), sorted.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    std::vector<Span> merged;
    for (const Span& s : sorted)
    {
        if (!merged.empty() && s.begin <= merged.back().end)
            merged.back().end = std::max(merged.back().end, s.end);
        else
            merged.push_back(s);
    }

    std::vector<EcuDataRef> out;
    auto emit = [&](std::uint64_t from, std::uint64_t to) {
        out.push_back(EcuDataRef{std::uint32_t(from), std::uint32_t(to - from), enclosing.addressExtension});
    };
    std::uint64_t cursor = areaBegin;
    for (const Span& m : merged)
    {
        const std::uint64_t begin = std::max(m.begin, areaBegin);
        const std::uint64_t end = std::min(m.end, areaEnd);
        if (begin >= end)
            continue;
        if (begin > cursor)
            emit(cursor, begin);
        cursor = std::max(cursor, end);
    }
    if (cursor < areaEnd)
        emit(cursor, areaEnd);
    return out;
}

} // namespace orvocom::AddressRanges
