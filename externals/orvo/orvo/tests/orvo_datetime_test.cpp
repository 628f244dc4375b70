#include "orvo/orvo_datetime.h"

#include <gtest/gtest.h>

#include <boost/date_time/gregorian/gregorian.hpp>

namespace {

orvo::DateTime makeDateTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, std::int64_t us = 0)
{
    orvo::DateTime dt;
    dt.day = boost::gregorian::date(y, mo, d).day_number();
    dt.time = (((h * 60LL + mi) * 60LL + s) * 1'000'000LL + us) * 1000LL;
    return dt;
}

TEST(DateTimeFormat, PatternTable)
{
    const orvo::DateTime v = makeDateTime(2024, 3, 5, 9, 7, 5, 120'000);
    struct Case
    {
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"yyyyMMddThhmmss", "20240305T090705"},
        {"yy-M-d", "2024-3-5"},
        {"y", "2024"},
        {"MMM", "Mar"},
        {"MMMM", "March"},
        {"f", "12"},
        {"ff", "120000"},
        {"ffff", "120000"},
        {"ddd", ""},
        {"MMMMM|hhh|mmm|sss", "|||"},
        {"h:m:s", "9:7:5"},
        {"hh:mm:ss.fff", "09:07:05.120000"},
        {"'T' -- x", "'T' -- x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(orvo::FormatDateTime(v, c.pattern), orvo::String(c.expected));
    }
    EXPECT_EQ(orvo::FormatDateTime(v, nullptr), orvo::String("5 Mar 2024, 9:07"));
    EXPECT_EQ(orvo::FormatTimestampOf(orvo::DateTime()), orvo::String("20000101T000000"));
    EXPECT_EQ(orvo::FormatDateTime(makeDateTime(2024, 3, 5), "f"), orvo::String("0"));
    EXPECT_EQ(orvo::FormatDateTime(makeDateTime(2024, 3, 5, 0, 0, 0, 5), "f"), orvo::String("000005"));
    EXPECT_EQ(orvo::FormatDateTime(makeDateTime(2024, 5, 1), "MMM MMMM"), orvo::String("May May"));
    EXPECT_EQ(orvo::FormatDateTime(makeDateTime(2024, 3, 5), "d\xE9"), orvo::String(L"5\u00e9"));
}

TEST(DateTimeFormat, OutOfRangeDatesGiveAnEmptyText)
{
    orvo::DateTime before = makeDateTime(1400, 1, 1);
    EXPECT_EQ(orvo::FormatDateTime(before, "yyyy"), orvo::String("1400"));
    before.day -= 1;
    EXPECT_EQ(orvo::FormatDateTime(before, "yyyy"), orvo::String());
    orvo::DateTime after = makeDateTime(9999, 12, 31);
    after.day += 1;
    EXPECT_EQ(orvo::FormatDateTime(after, nullptr), orvo::String());
    EXPECT_EQ(orvo::FormatDateTime(orvo::DateTime{-5, 0}, "yyyy"), orvo::String());
}

TEST(DateTimeParse, RegexParsersTable)
{
    struct Case
    {
        const wchar_t* text;
        bool dayFirst;
        bool ok;
        orvo::DateTime expected;
    };
    const Case cases[] = {
        {L"5 Mar 2024 12:30", true, true, makeDateTime(2024, 3, 5, 12, 30)},
        {L"5.Mar.2024", true, true, makeDateTime(2024, 3, 5)},
        {L"05-march-2024 1 2 3", true, true, makeDateTime(2024, 3, 5, 1, 2, 3)},
        {L"5/MAY\\2024", true, true, makeDateTime(2024, 5, 5)},
        {L"5 Mar 2024 25:00", true, true, makeDateTime(2024, 3, 6, 1, 0)},
        {L"29 Feb 2024", true, true, makeDateTime(2024, 2, 29)},
        {L"March 5, 2024", false, true, makeDateTime(2024, 3, 5)},
        {L"Dec 31, 9999 23:59:59", false, true, makeDateTime(9999, 12, 31, 23, 59, 59)},
        {L"05/03/2024", true, false, {}},
        {L"05/03/2024", false, false, {}},
        {L"5-Sept-2024", true, false, {}},
        {L"31 Feb 2024", true, false, {}},
        {L"29 Feb 2023", true, false, {}},
        {L"0 Mar 2024", true, false, {}},
        {L"5 Mar 1399", true, false, {}},
        {L" 5 Mar 2024", true, false, {}},
        {L"5 Mar 2024x", true, false, {}},
        {L"5 Mar 2024 12", true, false, {}},
        {L"March 5, 2024", true, false, {}},
        {L"5 M\u00e4r 2024", true, false, {}},
        {L"", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(orvo::ToUtf8(orvo::String(c.text)));
        orvo::DateTime out{99, 99};
        bool ok = !c.ok;
        (c.dayFirst ? orvo::ParseDayMonthYear : orvo::ParseMonthDayYear)(c.text, out, &ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(out.day, c.expected.day);
        EXPECT_EQ(out.time, c.expected.time);
    }
    orvo::DateTime out;
    orvo::ParseDayMonthYear(L"5 Mar 2024", out, nullptr);
    EXPECT_EQ(out, makeDateTime(2024, 3, 5));
}

TEST(DateTimeParse, IsoFormRoundTripsAndReportsErrors)
{
    const orvo::DateTime v = makeDateTime(2024, 3, 5, 9, 7, 5);
    orvo::DateTime out;
    bool ok = false;
    orvo::ParseIsoDateTime(orvo::FormatTimestampOf(v), out, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, v);
    orvo::ParseIsoDateTime(L"20240305T090705.25", out, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, makeDateTime(2024, 3, 5, 9, 7, 5, 250'000));
    for (const wchar_t* bad : {L"garbage", L"20241305T000000", L"", L"not-a-date-time"}) {
        SCOPED_TRACE(orvo::ToUtf8(orvo::String(bad)));
        out = v;
        ok = true;
        orvo::ParseIsoDateTime(bad, out, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(out, orvo::DateTime());
        EXPECT_ANY_THROW(orvo::ParseIsoDateTime(bad, out, nullptr));
    }
}

TEST(DateTimeDuration, Table)
{
    struct Case
    {
        std::int64_t us;
        const char* expected;
    };
    const Case cases[] = {
        {5'000'000, "5s"},          {61'000'000, "01m01s"},          {3'661'000'000, "1h01m01s"},
        {90'061'000'000, "1d1h01m01s"}, {-5'000'000, "-5s"},         {59'900'000, "59s"},
        {0, "0s"},                  {86'400'000'000, "1d0h00m00s"},  {60'000'000, "01m00s"},
        {-3'661'000'000, "-1h01m01s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(orvo::DurationText(c.us), orvo::String(c.expected));
    }
}

TEST(DateTimeClock, FileTimesAndNow)
{
    EXPECT_EQ(orvo::DateTimeFromFileTime(0), orvo::DateTime());
    // 1 January 2000 00:00:01 UTC.
    const orvo::FileTime y2k = 125'911'584'000'000'000ULL + 10'000'000ULL;
    EXPECT_EQ(orvo::DateTimeFromFileTime(y2k), makeDateTime(2000, 1, 1, 0, 0, 1));
    const orvo::FileTime ms = orvo::CurrentFileTimeMs();
    EXPECT_EQ(ms % 10'000, 0u);
    const orvo::DateTime now = orvo::DateTimeFromFileTime(orvo::CurrentFileTime());
    const orvo::DateTime utc = orvo::NowUtc();
    EXPECT_LE(utc.day - now.day, 1);
    EXPECT_EQ(utc.time % 1'000'000'000LL, 0);
    EXPECT_EQ(orvo::FormatTimestamp().length(), 15u);
    EXPECT_FALSE(orvo::FileTimeText(y2k).empty());
}

} // namespace
