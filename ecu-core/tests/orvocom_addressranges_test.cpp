#include "orvocom/orvocom_addressranges.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using orvocom::EcuDataRef;
namespace AddressRanges = orvocom::AddressRanges;

std::string text(const std::vector<EcuDataRef>& list)
{
    std::ostringstream s;
    for (const EcuDataRef& r : list)
        s << std::hex << "{" << r.address << "," << r.size << ",x" << r.addressExtension << "}";
    return s.str();
}

TEST(AddressRanges, GapsAreWhatNoRangeCovers)
{
    struct Case
    {
        const char* name;
        EcuDataRef enclosing;
        std::vector<EcuDataRef> ranges;
        std::vector<EcuDataRef> expected;
    };
    const Case cases[] = {
        {"unordered, overlapping ranges", {0x100, 0x100, 0}, {{0x120, 0x10, 0}, {0x110, 0x40, 0}},
         {{0x100, 0x10, 0}, {0x150, 0xB0, 0}}},
        {"a range inside another does not shorten it", {0x100, 0x200, 0}, {{0x100, 0x100, 0}, {0x110, 0x10, 0}},
         {{0x200, 0x100, 0}}},
        {"ranges outside give nothing outside", {0x100, 0x100, 0}, {{0x300, 0x10, 0}}, {{0x100, 0x100, 0}}},
        {"an empty list gives the area", {0x100, 0x20, 3}, {}, {{0x100, 0x20, 3}}},
        {"touching ranges leave no gap", {0x100, 0x30, 0}, {{0x110, 0x10, 0}, {0x100, 0x10, 0}}, {{0x120, 0x10, 0}}},
        {"ranges over both edges", {0x100, 0x30, 0}, {{0xF0, 0x20, 0}, {0x120, 0x100, 0}}, {{0x110, 0x10, 0}}},
        {"the area's extension, the list's ignored", {0x100, 0x10, 2}, {{0x104, 4, 7}},
         {{0x100, 4, 2}, {0x108, 8, 2}}},
        {"invalid ranges are dropped", {0x100, 0x10, 0}, {{0xFFFFFFFF, 1, 0}}, {{0x100, 0x10, 0}}},
        {"whole area covered", {0x100, 0x10, 0}, {{0x80, 0x100, 0}}, {}},
        {"the top of the address space", {0xFFFFFFF0, 0x20, 0}, {{0xFFFFFFF8, 8, 0}}, {{0xFFFFFFF0, 8, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(c.expected), text(AddressRanges::gaps(c.enclosing, c.ranges)));
    }
}

TEST(AddressRanges, OverlapComparesClosedIntervalsOfAddresses)
{
    struct Case
    {
        EcuDataRef range;
        std::vector<EcuDataRef> ranges;
        bool overlaps;
    };
    const Case cases[] = {
        {{0x200, 0, 0}, {{0x1F0, 0x11, 0}}, true},
        {{0x200, 0, 0}, {{0x1F0, 0x10, 0}}, false},
        {{0x200, 4, 1}, {{0x203, 1, 0}}, true},
        {{0x200, 4, 0}, {{0x204, 4, 0}, {0x100, 0, 0}}, false},
        {{0xFFFFFFFF, 4, 0}, {{0, 0xFFFFFFFF, 0}}, false},
        {{0xFFFFFFF0, 0x20, 0}, {{0, 4, 0}}, false},
        {{0x100, 1, 0}, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.range.address << "+" << c.range.size);
        EXPECT_EQ(c.overlaps, AddressRanges::overlapsAny(c.range, c.ranges));
    }
    EXPECT_TRUE(AddressRanges::intervalsOverlap(0, 0xFFFFFFFFFull, 0xFFFFFFFFFull, 0x1000000000ull));
    EXPECT_FALSE(AddressRanges::intervalsOverlap(5, 9, 10, 12));
}

} // namespace
