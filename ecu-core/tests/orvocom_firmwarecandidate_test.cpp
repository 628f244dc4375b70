#include "orvocom/orvocom_firmwarecandidate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "orvocom/orvocom_editdistance.h"

namespace {

using orvocom::FirmwareCandidate;

TEST(EditDistance, PublishedExamplesAndEdges)
{
    struct Case
    {
        const char* a;
        const char* b;
        std::size_t distance;
    };
    const Case cases[] = {
        {"kitten", "sitting", 3}, {"flaw", "lawn", 2}, {"", "abc", 3}, {"abc", "", 3},
        {"", "", 0},             {"same", "same", 0}, {"ab", "ba", 2}, {"Abc", "abc", 1}, // bytes, not letters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + "/" + c.b);
        EXPECT_EQ(orvocom::editDistance(c.a, c.b), c.distance);
        EXPECT_EQ(orvocom::editDistance(c.b, c.a), c.distance);
    }
}

// The firmware identification: candidates sorted by closeness to the file name, then those that
// name an installed definition by their usual positions, keeping the name order within a rank.
TEST(FirmwareCandidate, NameOrderThenPositionOrder)
{
    std::vector<FirmwareCandidate> candidates = {
        {"M150ABCD1.234", 0x300}, {"M150ABCD1.230", 0x4000}, {"ZZZZZZZZ9.999", 0},
        {"m150abcd1.233", 0x200}, {"M150ABCD1.231", 0x5000},
    };
    const std::string reference = "M150ABCD1.232";
    std::stable_sort(candidates.begin(), candidates.end(), [&](const auto& a, const auto& b) {
        return FirmwareCandidate::lessByName(a, b, reference);
    });
    std::vector<std::string> texts;
    for (const auto& c : candidates)
        texts.push_back(c.text);
    // Four at distance 1, in text order (upper case before lower case), then the stranger.
    EXPECT_EQ(texts, (std::vector<std::string>{"M150ABCD1.230", "M150ABCD1.231", "M150ABCD1.234", "m150abcd1.233",
                                               "ZZZZZZZZ9.999"}));

    candidates.pop_back(); // the caller keeps those that match an installed definition
    std::stable_sort(candidates.begin(), candidates.end(), FirmwareCandidate::lessByPosition);
    std::vector<std::uint32_t> positions;
    for (const auto& c : candidates)
        positions.push_back(c.position);
    EXPECT_EQ(positions, (std::vector<std::uint32_t>{0x200, 0x4000, 0x5000, 0x300}));

    const FirmwareCandidate c{"M150ABCD1.234", 0};
    EXPECT_EQ(c.name(), "M150ABCD");
    EXPECT_EQ(c.version(), "1.234");
    EXPECT_TRUE(FirmwareCandidate::lessByPosition({"a", 0x4000}, {"b", 0x300}));
    EXPECT_FALSE(FirmwareCandidate::lessByPosition({"a", 0x4000}, {"b", 0x200}));
    EXPECT_FALSE(FirmwareCandidate::lessByPosition({"a", 0x300}, {"b", 0x123})) << "the same rank";
}

} // namespace
