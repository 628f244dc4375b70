#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_axes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using orvocom::Axes;
using orvocom::Dimensions;

std::string messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const orvo::Exception& e) {
        return e.message().ToStdString();
    }
    return {};
}

TEST(Axes, TextFormAndParsing)
{
    EXPECT_EQ(Axes().toText(), L"[]");
    EXPECT_EQ((Axes{1, 2}).toText(), L"[1, 2]");
    struct Case
    {
        const wchar_t* text;
        Axes expected;
        const char* error;
    } cases[] = {
        {L"[1, 2]", Axes{1, 2}, ""},
        {L"[]", Axes(), ""},
        {L"3,4,5", Axes{3, 4, 5}, ""},
        {L"[7] ignored", Axes{7}, ""},
        {L"[1,2,3,4]", Axes(), "Invalid axis dimension"},
        {L"[a]", Axes(), "Invalid axis text"},
        {L"[1,]", Axes(), "Invalid axis text"},
        {L"[99999999999]", Axes(), "Invalid axis text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(orvo::String(c.text).ToStdString());
        Axes parsed;
        const std::string error = messageOf([&] { parsed = Axes::parse(c.text); });
        EXPECT_EQ(error, c.error);
        if (error.empty()) {
            EXPECT_EQ(parsed, c.expected);
        }
    }
    EXPECT_EQ(messageOf([] { Axes{1, 2, 3, 4}; }), "Invalid axis dimension");
}

TEST(Dimensions, OffsetsBothIndexModesAndTheirErrors)
{
    const Dimensions d{3, 4};
    EXPECT_EQ(d.toOffset(Axes{1, 2}, 1), 6);
    EXPECT_EQ(d.toOffset(Axes{1, 2}, 0), 7);
    EXPECT_EQ(d.toOffset(Axes{3, 0}, 1), -1); // an index at its axis size
    EXPECT_EQ(d.toOffset(Axes{0, -1}, 1), -1);
    EXPECT_EQ(Dimensions().toOffset(Axes(), 1), 0);
    EXPECT_EQ(messageOf([&] { d.toOffset(Axes{1, 2}, 2); }), "Dimensions::toOffset IndexMode not supported");
    EXPECT_EQ(messageOf([] { Dimensions{3}.toOffset(Axes{1, 2}, 1); }), "Dimensions::toOffset axis count mismatch");

    for (std::int32_t mode : {0, 1}) {
        for (std::int32_t offset = 0; offset < 12; ++offset) {
            SCOPED_TRACE(offset);
            EXPECT_EQ(d.toOffset(d.axesOf(offset, mode), mode), offset);
        }
    }
    std::int32_t out[2] = {9, 9};
    d.offsetToAxes(-1, out, 2, 1);
    EXPECT_EQ(out[0], 9); // a negative offset writes nothing
    EXPECT_EQ(messageOf([&] { d.offsetToAxes(1, out, 1, 1); }), "Dimensions::offsetToAxes output size too small");
    EXPECT_EQ(messageOf([&] { d.offsetToAxes(1, out, 2, 3); }), "Dimensions::offsetToAxes IndexMode not supported");

    EXPECT_EQ(d.getElementCount(), 12);
    EXPECT_EQ(Dimensions().getElementCount(), 1);
    EXPECT_FALSE(d.isSingleElement());
    EXPECT_TRUE((Dimensions{1, 0, 1}).isSingleElement());
}

} // namespace
