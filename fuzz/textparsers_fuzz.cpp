// The parsers of texts that users type or files hold: dates, numbers in every base, file-name
// wildcards and the text forms of a selection. Each gives a value or a reported failure; a
// selection that reads writes a text that reads again.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "orvo/orvo_datetime.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_modelselection.h"
#include "orvo/orvo_stringtoint.h"
#include "orvo/orvo_wildcardlist.h"

namespace {

constexpr std::int64_t kDayNanoseconds = 86'400'000'000'000;

void parseDates(const orvo::String& text)
{
    using Parser = void (*)(const orvo::String&, orvo::DateTime&, bool*);
    for (Parser parse : {Parser(orvo::ParseDayMonthYear), Parser(orvo::ParseMonthDayYear), Parser(orvo::ParseIsoDateTime)}) {
        orvo::DateTime value;
        bool ok = false;
        parse(text, value, &ok);
        if (ok ? (value.time < 0 || value.time >= kDayNanoseconds) : !(value == orvo::DateTime()))
            std::abort();
        if (ok)
            (void)orvo::FormatDateTime(value, nullptr);
    }
    try {
        orvo::DateTime value;
        orvo::ParseIsoDateTime(text, value, nullptr);
    } catch (const std::exception&) {
    }
}

void parseNumbers(const orvo::String& text)
{
    for (int base : {2, 8, 10, 16, -1}) {
        bool ok = true;
        (void)orvo::StringToInt(text, &ok, base);
        (void)orvo::StringToUInt(text, &ok, base);
        (void)orvo::StringToInt64(text, &ok, base);
        (void)orvo::StringToUInt64(text, &ok, base);
        try {
            (void)orvo::StringToInt64(text, nullptr, base);
        } catch (const orvo::BadStringConversion&) {
        }
    }
    bool ok = true;
    (void)orvo::StringToFloat(text, &ok);
    (void)orvo::StringToDouble(text, &ok);
    (void)orvo::StringToBool(text, &ok);
    orvo::String trimmed = text;
    orvo::TrimNumberZeros(trimmed);
}

void matchWildcards(const orvo::String& text)
{
    // Patterns before the first line break, the name after it.
    const std::wstring all = text.ToStdWstring();
    const std::size_t cut = all.find(L'\n');
    const orvo::String patterns(cut == std::wstring::npos ? all : all.substr(0, cut));
    const orvo::String name(cut == std::wstring::npos ? all : all.substr(cut + 1));
    const orvo::WildcardList list(patterns);
    const bool any = list.matches(name);
    bool each = false;
    for (const orvo::String& p : list.patterns())
        each = each || orvo::WildcardMatch(name, p);
    if (any != each || !orvo::WildcardMatch(name, orvo::String(L"*")))
        std::abort();
}

// The written form reads again; it need not give the same selection, as reading adds the range
// between the corners while writing stores only the corners.
void readSelection(const std::string& text)
{
    orvo::ModelSelection json;
    if (json.readJson(text).ok) {
        orvo::ModelSelection again;
        if (!again.readJson(json.toJson()).ok)
            std::abort();
    }
    orvo::ModelSelection loose;
    if (loose.fromText(text).success) {
        orvo::ModelSelection again;
        if (!again.fromText(loose.toJson()).success)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string narrow(reinterpret_cast<const char*>(data), size);
    const orvo::String text = orvo::FromUtf8(narrow);
    parseDates(text);
    parseNumbers(text);
    matchWildcards(text);
    readSelection(narrow);
    return 0;
}
