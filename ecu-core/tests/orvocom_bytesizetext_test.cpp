#include "orvocom/orvocom_bytesizetext.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteSizeText, PicksTheUnitAtEachBoundary)
{
    const struct
    {
        std::uint64_t bytes;
        const wchar_t* text;
    } cases[] = {
        {0, L"0 B"},
        {1023, L"1023 B"},
        {1024, L"1.00 KiB"},
        {1536, L"1.50 KiB"},
        {1048575, L"1024.00 KiB"},
        {1048576, L"1.00 MiB"},
        {1073741823, L"1024.00 MiB"},
        {1073741824, L"1.00 GiB"},
        {std::uint64_t(1) << 40, L"1.00 TiB"},
        {~std::uint64_t(0), L"16777216.00 TiB"},
    };
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.bytes);
        EXPECT_EQ(orvo::String(t.text), orvocom::formatByteSize(t.bytes));
    }
}

} // namespace
