#include "orvocom/orvocom_coprocessorversion.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using orvocom::CoprocessorVersion;

TEST(CoprocessorVersion, ParsesThreeNumbersOnly)
{
    const struct
    {
        const char* text;
        int major, minor, patch;
    } cases[] = {
        {"1.2.3", 1, 2, 3},   {"1.10.0", 1, 10, 0}, {"0.0.0", 0, 0, 0}, {"1.2", -1, -1, -1},
        {"1.2.3.4", -1, -1, -1}, {"v1.2.3", -1, -1, -1}, {"1..3", -1, -1, -1}, {"1.2.3 ", -1, -1, -1},
        {"1234567890.0.0", -1, -1, -1}, {"", -1, -1, -1},
    };
    for (const auto& c : cases) {
        const CoprocessorVersion v(c.text);
        EXPECT_EQ(c.text, v.text);
        EXPECT_EQ(c.major, v.major) << c.text;
        EXPECT_EQ(c.minor, v.minor) << c.text;
        EXPECT_EQ(c.patch, v.patch) << c.text;
    }
}

TEST(CoprocessorVersion, UnparsedFirstThenByNumbers)
{
    std::vector<CoprocessorVersion> versions{CoprocessorVersion("1.10.0"), CoprocessorVersion("2.0.0"),
                                             CoprocessorVersion("beta"), CoprocessorVersion("1.2.3"),
                                             CoprocessorVersion("1.0.0"), CoprocessorVersion("alpha"),
                                             CoprocessorVersion("1.2.10")};
    std::sort(versions.begin(), versions.end());
    std::vector<std::string> order;
    for (const auto& v : versions)
        order.push_back(v.text);
    EXPECT_EQ((std::vector<std::string>{"alpha", "beta", "1.0.0", "1.2.3", "1.2.10", "1.10.0", "2.0.0"}), order);
    EXPECT_FALSE(CoprocessorVersion("1.0.0") < CoprocessorVersion("x"));
    EXPECT_FALSE(CoprocessorVersion("1.2.3") < CoprocessorVersion("1.2.3"));
}

} // namespace
