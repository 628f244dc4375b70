#pragma once
// Calendar values, their text forms and the parsers of dates written as text.
// Pattern letters: M (month), d (day), y (year), h, m, s (hours, minutes, seconds), f (fraction);
// a run of one letter is one field, e.g. "yyyyMMddThhmmss".

#include <cstdint>

#include "orvo/orvo_string.h"

namespace orvo {

/// A Gregorian day number (Julian day numbering: 1 January 2000 is 2451545; 0 is no date) and
/// the nanoseconds since midnight of that day.
struct DateTime
{
    std::int64_t day = 0;
    std::int64_t time = 0;

    bool operator==(const DateTime&) const = default;
};

/// 100-nanosecond intervals since 1 January 1601, UTC.
using FileTime = std::uint64_t;

/// A null pattern gives "5 Mar 2024, 9:07"; a date outside the years 1400 to 9999 gives "".
String FormatDateTime(const DateTime& value, const char* pattern);
String FormatTimestamp();
String FormatTimestampOf(const DateTime& value);
String FormatNowUtc();
String FormatNowLocal();
DateTime NowUtc();
DateTime NowLocal();

DateTime DateTimeFromFileTime(FileTime fileTime);
FileTime CurrentFileTime();
FileTime CurrentFileTimeMs();
/// The file time in local time: the short date and the time without seconds.
String FileTimeText(FileTime fileTime);

/// "5 Mar 2024 12:30"; the whole text must match. Never throws: a failure gives the all-zero
/// value and a false flag.
void ParseDayMonthYear(const String& text, DateTime& out, bool* ok);
/// "March 5, 2024 12:30"; as ParseDayMonthYear.
void ParseMonthDayYear(const String& text, DateTime& out, bool* ok);
/// "20240305T090705" with an optional fraction. Without a flag a parse error is thrown on.
void ParseIsoDateTime(const String& text, DateTime& out, bool* ok);

/// "59s", "01m01s", "1h01m01s", "1d1h01m01s".
String DurationText(std::int64_t microseconds);

} // namespace orvo
