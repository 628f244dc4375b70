#include "orvo/platform/module.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>

namespace {

using ZlibVersion = const char* (*)();

// zlib stands in for a vendor library: it is on every machine that builds us, as a ".so" and
// under its soname.
TEST(Module, LoadsByTheWindowsNameAndFindsExports)
{
    struct Case
    {
        const char* name;
    };
    const Case cases[] = {{"libz.so.1"}, {"z.dll"}, {"Z.DLL"}, {"libz.dll"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        orvo::platform::ModuleHandle m = orvo::platform::loadModule(c.name, &error);
        if (std::string(c.name) == "Z.DLL") {
            EXPECT_EQ(m, nullptr) << "file names keep their case on Linux";
            EXPECT_FALSE(error.empty());
            continue;
        }
        ASSERT_NE(m, nullptr) << error;
        auto version = reinterpret_cast<ZlibVersion>(orvo::platform::moduleSymbol(m, "zlibVersion"));
        ASSERT_NE(version, nullptr);
        EXPECT_STREQ(version(), zlibVersion());
        EXPECT_EQ(orvo::platform::moduleSymbol(m, "noSuchExport"), nullptr);
        EXPECT_TRUE(orvo::platform::freeModule(m));
    }
    std::string error;
    EXPECT_EQ(orvo::platform::loadModule("PCANBasic.dll", &error), nullptr);
    EXPECT_NE(error.find("PCANBasic"), std::string::npos) << error;
    EXPECT_EQ(orvo::platform::loadModule(""), nullptr);
    EXPECT_EQ(orvo::platform::moduleSymbol(nullptr, "zlibVersion"), nullptr);
    EXPECT_TRUE(orvo::platform::freeModule(nullptr));
}

} // namespace
