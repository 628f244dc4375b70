#include "orvocom/orvocom_looseversion.h"

#include <gtest/gtest.h>

namespace {

using orvocom::LooseVersion;

TEST(LooseVersion, ReadsMajorLetterMinorAfterLeadingText)
{
    const struct
    {
        const char* text;
        bool valid;
        unsigned long major;
        char letter;
        unsigned long minor;
    } cases[] = {
        {"02S12", true, 2, 'S', 12},
        {"v03x00", true, 3, 'x', 0},
        {"03x", false, 0, 0, 0},
        {"03x00a", false, 0, 0, 0},
        {"03", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"none", false, 0, 0, 0},
        {"1.5", true, 1, '.', 5},
        {"99999999999999999999999x1", false, 0, 0, 0},
    };
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.text);
        const LooseVersion v(t.text);
        EXPECT_EQ(t.valid, v.isValid());
        if (!t.valid)
            continue;
        EXPECT_EQ(t.major, v.major());
        EXPECT_EQ(t.letter, v.letter());
        EXPECT_EQ(t.minor, v.minor());
    }
}

TEST(LooseVersion, OrdersByMajorMinorThenLetterWithInvalidLowest)
{
    const struct
    {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {
        {"03S05", "03x00", false},
        {"03S00", "03x00", true},
        {"02x99", "03A00", true},
        {"01x09", "02S12", true},
        {"04S01", "04S01", false},
        {"03x", "00a00", true},
        {"00a00", "03x", false},
        {"abc", "abd", true},
    };
    for (const auto& t : cases)
    {
        SCOPED_TRACE(std::string(t.a) + " < " + t.b);
        EXPECT_EQ(t.less, LooseVersion(t.a) < LooseVersion(t.b));
    }
}

} // namespace
