#include "orvo/orvo_datetime.h"

#include "orvo/orvo_stringarg.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <chrono>
#include <ctime>
#include <regex>
#include <stdexcept>

namespace orvo {

namespace {

constexpr std::int64_t NsPerDay = 86'400'000'000'000;
constexpr const char* ShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* LongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};

std::int64_t dayNumber(int year, int month, int day)
{
    return boost::gregorian::date(static_cast<unsigned short>(year), static_cast<unsigned short>(month),
                                  static_cast<unsigned short>(day))
        .day_number();
}

const std::int64_t FirstDay = dayNumber(1400, 1, 1);
const std::int64_t LastDay = dayNumber(9999, 12, 31);
const std::int64_t FileTimeEpochDay = dayNumber(1601, 1, 1);

std::string twoDigits(std::int64_t v)
{
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

DateTime fromCalendar(const std::tm& tm)
{
    DateTime dt;
    dt.day = dayNumber(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    dt.time = ((tm.tm_hour * 60LL + tm.tm_min) * 60LL + tm.tm_sec) * 1'000'000'000LL;
    return dt;
}

int monthFromName(const String& name)
{
    const std::string lower = ToLowerCopy(ToAnsi(name));
    for (int i = 0; i < 12; ++i) {
        if (lower == ToLowerCopy(ShortMonths[i]) || lower == ToLowerCopy(LongMonths[i]))
            return i + 1;
    }
    return 0;
}

// Groups: day, month name, year, hours, minutes, seconds; dayFirst picks the order of the first two.
bool parseWithRegex(const String& text, bool dayFirst, DateTime& out)
{
    static const wchar_t* Tail =
        LR"([,-\/\\\s]+(\d{4})(?:[,-\/\\\s]+(\d{1,2})[:\s]+(\d{1,2})(?:[:\s]+(\d{1,2}))?)?)";
    static const std::wregex DayFirst(std::wstring(LR"((\d{1,2})[,-\/\\\s]+(\w+))") + Tail);
    static const std::wregex MonthFirst(std::wstring(LR"((\w+)[,-\/\\\s]+(\d{1,2}))") + Tail);
    const std::wstring wide = text.ToStdWstring();
    std::wsmatch m;
    if (!std::regex_match(wide, m, dayFirst ? DayFirst : MonthFirst))
        return false;
    const std::wstring dayText = m[dayFirst ? 1 : 2].str();
    const int month = monthFromName(String(m[dayFirst ? 2 : 1].str()));
    if (month == 0)
        return false;
    auto number = [&](int group) -> std::int64_t { return m[group].matched ? std::stoll(m[group].str()) : 0; };
    const std::int64_t day = std::stoll(dayText), year = number(3);
    if (day < 1 || day > 31 || year < 1400 || year > 9999)
        return false;
    std::int64_t dayNo = 0;
    try {
        dayNo = dayNumber(static_cast<int>(year), month, static_cast<int>(day));
    } catch (const std::out_of_range&) {
        return false;
    }
    const std::int64_t ns = ((number(4) * 60 + number(5)) * 60 + number(6)) * 1'000'000'000LL;
    out.day = dayNo + ns / NsPerDay;
    out.time = ns % NsPerDay;
    return true;
}

void parseDate(const String& text, bool dayFirst, DateTime& out, bool* ok)
{
    DateTime result;
    bool parsed = false;
    try {
        parsed = parseWithRegex(text, dayFirst, result);
    } catch (const std::exception&) {
        parsed = false;
    }
    out = parsed ? result : DateTime();
    if (ok)
        *ok = parsed;
}

} // namespace

String FormatDateTime(const DateTime& value, const char* pattern)
{
    int year = 2000, month = 1, day = 1;
    if (value.day != 0) {
        if (value.day < FirstDay || value.day > LastDay)
            return String();
        const auto ymd = boost::gregorian::gregorian_calendar::from_day_number(
            static_cast<boost::gregorian::gregorian_calendar::date_int_type>(value.day));
        year = ymd.year;
        month = ymd.month;
        day = ymd.day;
    }
    const std::int64_t us = value.time / 1000;
    const std::int64_t hours = us / 3'600'000'000LL;
    const std::int64_t minutes = (us / 60'000'000LL) % 60;
    const std::int64_t seconds = (us / 1'000'000LL) % 60;
    const std::int64_t fraction = us % 1'000'000LL;

    if (!pattern) {
        return String("%1 %2 %3, %4:%5")
            .arg(day)
            .arg(ShortMonths[month - 1])
            .arg(year)
            .arg(hours)
            .arg(twoDigits(minutes));
    }

    std::string out;
    String result;
    auto flush = [&] {
        result += FromAnsi(out.c_str());
        out.clear();
    };
    for (const char* p = pattern; *p;) {
        const char letter = *p;
        std::size_t run = 0;
        while (p[run] == letter)
            ++run;
        p += run;
        auto field = [&](std::int64_t v) {
            if (run == 1)
                out += std::to_string(v);
            else if (run == 2)
                out += twoDigits(v);
        };
        switch (letter) {
        case 'M':
            if (run == 3)
                out += ShortMonths[month - 1];
            else if (run == 4)
                out += LongMonths[month - 1];
            else
                field(month);
            break;
        case 'd': field(day); break;
        case 'y': out += std::to_string(year); break;
        case 'h': field(hours); break;
        case 'm': field(minutes); break;
        case 's': field(seconds); break;
        case 'f': {
            std::string digits = std::to_string(fraction);
            digits.insert(0, 6 - digits.size(), '0');
            if (run == 1) {
                while (digits.size() > 1 && digits.back() == '0')
                    digits.pop_back();
            }
            out += digits;
            break;
        }
        default:
            // Other characters are copied one by one, however often they repeat.
            out.append(run, letter);
        }
    }
    flush();
    return result;
}

String FormatTimestampOf(const DateTime& value)
{
    return FormatDateTime(value, "yyyyMMddThhmmss");
}

String FormatTimestamp()
{
    return FormatTimestampOf(DateTimeFromFileTime(CurrentFileTime()));
}

DateTime NowUtc()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (!gmtime_r(&now, &tm))
        throw std::runtime_error("could not convert calendar time to UTC time");
    return fromCalendar(tm);
}

DateTime NowLocal()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (!localtime_r(&now, &tm))
        throw std::runtime_error("could not convert calendar time to local time");
    return fromCalendar(tm);
}

String FormatNowUtc()
{
    return FormatDateTime(NowUtc(), nullptr);
}

String FormatNowLocal()
{
    return FormatDateTime(NowLocal(), nullptr);
}

DateTime DateTimeFromFileTime(FileTime fileTime)
{
    if (fileTime == 0)
        return DateTime();
    constexpr std::uint64_t TicksPerDay = 864'000'000'000ULL;
    DateTime dt;
    dt.day = FileTimeEpochDay + static_cast<std::int64_t>(fileTime / TicksPerDay);
    dt.time = static_cast<std::int64_t>(fileTime % TicksPerDay) * 100;
    return dt;
}

FileTime CurrentFileTime()
{
    constexpr std::uint64_t EpochDifference = 11'644'473'600ULL; // seconds from 1601 to 1970
    const auto since1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    return (EpochDifference * 1'000'000'000ULL + static_cast<std::uint64_t>(since1970)) / 100;
}

FileTime CurrentFileTimeMs()
{
    const FileTime now = CurrentFileTime();
    return now - now % 10'000;
}

String FileTimeText(FileTime fileTime)
{
    constexpr std::int64_t EpochDifference = 11'644'473'600LL;
    const std::time_t t = static_cast<std::time_t>(static_cast<std::int64_t>(fileTime / 10'000'000ULL) - EpochDifference);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return String();
    char date[255], time[255];
    if (!std::strftime(date, sizeof date, "%x", &tm) || !std::strftime(time, sizeof time, "%H:%M", &tm))
        return String();
    return String("%0 %1").arg(FromAnsi(date)).arg(FromAnsi(time));
}

void ParseDayMonthYear(const String& text, DateTime& out, bool* ok)
{
    parseDate(text, true, out, ok);
}

void ParseMonthDayYear(const String& text, DateTime& out, bool* ok)
{
    parseDate(text, false, out, ok);
}

void ParseIsoDateTime(const String& text, DateTime& out, bool* ok)
{
    try {
        const boost::posix_time::ptime t = boost::posix_time::from_iso_string(ToAnsi(text));
        if (t.is_special())
            throw std::invalid_argument("not a date and time: " + ToAnsi(text));
        out.day = static_cast<std::int64_t>(t.date().day_number());
        out.time = t.time_of_day().total_nanoseconds();
        if (ok)
            *ok = true;
    } catch (...) {
        if (!ok)
            throw;
        out = DateTime();
        *ok = false;
    }
}

String DurationText(std::int64_t microseconds)
{
    std::string text;
    std::uint64_t v = static_cast<std::uint64_t>(microseconds);
    if (microseconds < 0) {
        text = "-";
        v = 0 - v;
    }
    if (v < 60'000'000ULL)
        return String(text + std::to_string(v / 1'000'000ULL) + "s");
    constexpr std::uint64_t Day = 86'400'000'000ULL, Hour = 3'600'000'000ULL, Minute = 60'000'000ULL;
    const bool showDays = v >= Day, showHours = v >= Hour;
    const std::uint64_t days = v / Day;
    v %= Day;
    const std::uint64_t hours = v / Hour;
    v %= Hour;
    const std::uint64_t minutes = v / Minute;
    const std::uint64_t seconds = (v % Minute) / 1'000'000ULL;
    if (showDays)
        text += std::to_string(days) + "d";
    if (showHours)
        text += std::to_string(hours) + "h";
    text += twoDigits(static_cast<std::int64_t>(minutes)) + "m" + twoDigits(static_cast<std::int64_t>(seconds)) + "s";
    return String(text);
}

} // namespace orvo
