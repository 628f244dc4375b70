#include <gtest/gtest.h>

#include "a2l/a2l_file.h"

TEST(A2lSmoke, ParsesAndWritesBack)
{
    const std::string text = "ASAP2_VERSION 1 71\n/begin PROJECT P \"x\"\n/end PROJECT\n";
    A2L::File f;
    EXPECT_EQ(f.parseBuffer("t.a2l", text.data(), text.size()), 0);
    EXPECT_EQ(f.writeText(), text);
}
