#include "orvo/orvda_stf_timebase.h"

#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace fakedata {

// The lowest level of a data-file item: values by id, with their stored sizes.
struct Item
{
    std::map<std::uint16_t, std::vector<std::uint8_t>> values;
    std::vector<std::uint16_t> writeOrder;
};

std::uint32_t CV5_getValue(Item* item, std::uint16_t id, void* buffer, std::uint32_t capacity)
{
    const auto it = item->values.find(id);
    if (it == item->values.end())
        return 0;
    const auto n = std::min<std::uint32_t>(capacity, std::uint32_t(it->second.size()));
    std::memcpy(buffer, it->second.data(), n);
    return n;
}

int CV5_setValue(Item* item, std::uint16_t id, const void* data, std::uint32_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    item->values[id].assign(p, p + size);
    item->writeOrder.push_back(id);
    return 0;
}

void store(Item& item, std::uint16_t id, std::int64_t value, std::size_t size = 8)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    item.values[id].assign(p, p + size);
}

} // namespace fakedata

namespace {

using orvda::Fraction;
using orvda::stf::TimeBase;

TEST(TimeBase, MissingOrShortPropertiesTakeDefaults)
{
    fakedata::Item empty;
    TimeBase tb;
    tb.scale = {7, 3};
    tb.offset = {9, 2};
    tb.read(&empty);
    EXPECT_EQ((Fraction{1, 1}), tb.scale);
    EXPECT_EQ((Fraction{0, 1}), tb.offset);

    fakedata::Item item;
    fakedata::store(item, TimeBase::ScaleNumeratorId, 1);
    fakedata::store(item, TimeBase::ScaleDenominatorId, 1000);
    fakedata::store(item, TimeBase::OffsetNumeratorId, 77, 4); // short: default
    fakedata::store(item, TimeBase::OffsetDenominatorId, 3);
    tb.read(&item);
    EXPECT_EQ((Fraction{1, 1000}), tb.scale);
    EXPECT_EQ((Fraction{0, 3}), tb.offset);
}

TEST(TimeBase, WriteThenReadRoundTripsInOrder)
{
    fakedata::Item item;
    TimeBase tb;
    tb.scale = {-1, 40000000000};
    tb.offset = {INT64_MAX, 7};
    tb.write(&item);
    const std::vector<std::uint16_t> order{13508, 13509, 13510, 13511};
    EXPECT_EQ(order, item.writeOrder);
    for (const auto& [id, bytes] : item.values)
        EXPECT_EQ(8u, bytes.size());
    TimeBase back;
    back.read(&item);
    EXPECT_EQ(tb.scale, back.scale);
    EXPECT_EQ(tb.offset, back.offset);
}

TEST(TimeBase, InNanoseconds)
{
    TimeBase tb;
    tb.scale = {1, 1000};
    tb.offset = {5, 1};
    const auto ns = tb.inNanoseconds();
    EXPECT_EQ((Fraction{1000000, 1}), ns.scale);
    EXPECT_EQ((Fraction{5000000000, 1}), ns.offset);

    tb.scale = {1, 3};
    tb.offset = {0, 5};
    const auto third = tb.inNanoseconds();
    EXPECT_EQ((Fraction{1000000000, 3}), third.scale);
    EXPECT_EQ((Fraction{0, 1}), third.offset);
    // Tick 2 of a 1/3 s source: 2000000000/3 ns, truncated.
    const Fraction t = Fraction{2, 1} * third.scale + third.offset;
    EXPECT_EQ(666666666, t.numerator / t.denominator);
}

TEST(Fraction, NormalisesAndReportsOverflow)
{
    EXPECT_EQ((Fraction{-1, 2}), (Fraction{2, -8} * Fraction{4, 2}));
    EXPECT_EQ((Fraction{0, 1}), (Fraction{0, 0} * Fraction{5, 7}));
    EXPECT_EQ((Fraction{5, 6}), (Fraction{1, 2} + Fraction{1, 3}));
    // Cross terms cancel before the result must fit.
    EXPECT_EQ((Fraction{1, 1}), (Fraction{INT64_MAX, 3} * Fraction{3, INT64_MAX}));
    EXPECT_THROW((Fraction{INT64_MAX, 1} * Fraction{2, 1}), std::overflow_error);
    EXPECT_THROW((Fraction{1, 0} * Fraction{2, 1}), std::domain_error);
    EXPECT_EQ((Fraction{3, 0}), (Fraction{3, 0}.normalised()));
}

} // namespace
