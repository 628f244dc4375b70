#include "orvo/orvo_winapiexception.h"

#include <gtest/gtest.h>

namespace {

using orvo::String;
using orvo::WinApiException;

TEST(WinApiException, MessageCarriesTheSystemTextAndCode)
{
    const WinApiException e(String("Failed step"), 2);
    EXPECT_EQ(e.code(), 2u);
    EXPECT_EQ(e.message(), String("Failed step\r\n\r\nThe system cannot find the file specified.\r\n"));
    EXPECT_EQ(WinApiException(5).message(), String("Access is denied.\r\n"));

    struct Case
    {
        std::uint32_t code;
        const char* text;
    } unknown[] = {{12001, "WinHTTP Error: 12001"}, {12500, "WinHTTP Error: 12500"}, {12501, "WinApi Error: 12501"},
                   {999, "WinApi Error: 999"}};
    for (const auto& c : unknown) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(WinApiException::systemText(c.code), String(c.text));
    }
}

} // namespace
