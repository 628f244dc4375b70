#include "orvocom/orvocom_datarequestlistbuilder.h"

#include <algorithm>
#include <tuple>

#include "orvo/orvo_exception.h"

namespace orvocom {

namespace {

constexpr std::uint64_t kAddressSpaceEnd = std::uint64_t(1) << 32;

std::uint64_t roundUpToPowerOfTwo(std::uint64_t n)
{
    if (n == 0)
        return 0;
    std::uint64_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

std::uint64_t largestPowerOfTwoWithin(std::uint64_t n)
{
    if (n == 0)
        return 0;
    std::uint64_t p = 1;
    while ((p << 1) <= n)
        p <<= 1;
    return p;
}

bool isPowerOfTwo(std::uint64_t n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

std::uint64_t requestEnd(const DataRequest& r)
{
    return std::uint64_t(r.start) + r.size;
}

} // namespace

DataRequestListBuilder::DataRequestListBuilder(DataRequestList& out, const DataRequestLimits& limits)
    : m_out(out), m_powerOfTwo(limits.powerOfTwo), m_merge(limits.merge)
{
    const unsigned power = std::min<unsigned>(limits.alignmentPower, 63);
    const std::uint64_t alignment = std::uint64_t(1) << power;
    m_mask = ~(alignment - 1);
    std::uint64_t limit = limits.sizeLimit;
    if (m_powerOfTwo)
        limit = largestPowerOfTwoWithin(limit);
    if (limit % alignment != 0)
        throw orvo::InternalException(
            orvo::String("DataRequestListBuilder: Invalid size limit for given alignment constraint"));
    m_limit = std::uint32_t(limit);
}

DataRequestListBuilder::Kind& DataRequestListBuilder::kind(std::uint16_t tag, std::uint32_t rate)
{
    for (Kind& k : m_kinds)
        if (k.tag == tag && k.rate == rate)
            return k;
    m_kinds.push_back(Kind{tag, rate, {}, {}});
    return m_kinds.back();
}

bool DataRequestListBuilder::covered(const Kind& k, std::uint64_t start, std::uint64_t end) const
{
    return std::any_of(k.live.begin(), k.live.end(), [&](std::size_t i) {
        return m_out[i].start <= start && requestEnd(m_out[i]) >= end;
    });
}

bool DataRequestListBuilder::joinable(const DataRequest& a, std::uint64_t start, std::uint64_t end) const
{
    // Touching or overlapping only: a join never reads bytes nobody listens to.
    if (start < a.start || start > requestEnd(a))
        return false;
    const std::uint64_t joined = std::max(end, requestEnd(a)) - a.start;
    return joined <= m_limit && (!m_powerOfTwo || isPowerOfTwo(joined));
}

void DataRequestListBuilder::place(Kind& k, std::uint64_t start, std::uint64_t end)
{
    if (covered(k, start, end))
        return;
    if (!k.order.empty() && joinable(m_out[k.order.back()], start, end))
    {
        DataRequest& last = m_out[k.order.back()];
        last.size = std::uint32_t(std::max(end, requestEnd(last)) - last.start);
    }
    else
    {
        m_out.push_back(DataRequest{std::uint32_t(start), std::uint32_t(end - start), k.tag, k.rate});
        k.order.push_back(m_out.size() - 1);
        k.live.push_back(m_out.size() - 1);
    }
    // A grown read may now join the one before it (powers of two grow in steps).
    while (k.order.size() >= 2)
    {
        DataRequest& a = m_out[k.order[k.order.size() - 2]];
        DataRequest& b = m_out[k.order.back()];
        if (!joinable(a, b.start, requestEnd(b)))
            break;
        a.size = std::uint32_t(std::max(requestEnd(b), requestEnd(a)) - a.start);
        b.size = 0;
        m_dropped = true;
        std::erase(k.live, k.order.back());
        k.order.pop_back();
    }
}

void DataRequestListBuilder::add(std::uint32_t start, std::uint16_t tag, std::uint32_t size, std::uint32_t rate)
{
    if (m_limit == 0)
        return;
    const std::uint64_t aligned = start & m_mask;
    std::uint64_t n = std::uint64_t(size) + (start - aligned);
    if (m_powerOfTwo)
        n = roundUpToPowerOfTwo(n);
    // A range cannot reach past the top of the address space.
    n = std::min(n, kAddressSpaceEnd - aligned);
    Kind* k = m_merge ? &kind(tag, rate) : nullptr;
    // Entry starts never decrease within a kind, so a read that ends at or before this one's
    // start can hold none of the ranges still to come.
    if (k)
        std::erase_if(k->live, [&](std::size_t i) { return requestEnd(m_out[i]) <= aligned; });
    for (std::uint64_t at = aligned; n != 0;)
    {
        const std::uint64_t c = std::min<std::uint64_t>(n, m_limit);
        if (k)
            place(*k, at, at + c);
        else
            m_out.push_back(DataRequest{std::uint32_t(at), std::uint32_t(c), tag, rate});
        n -= c;
        at += c;
    }
}

void DataRequestListBuilder::finish()
{
    if (m_dropped)
        std::erase_if(m_out, [](const DataRequest& r) { return r.size == 0; });
    m_dropped = false;
    std::stable_sort(m_out.begin(), m_out.end(), [](const DataRequest& a, const DataRequest& b) {
        return std::tie(a.rate, a.size, a.start) < std::tie(b.rate, b.size, b.start);
    });
    m_kinds.clear();
}

} // namespace orvocom
