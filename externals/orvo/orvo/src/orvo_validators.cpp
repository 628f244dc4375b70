#include "orvo/orvo_validators.h"

#include <charconv>
#include <limits>
#include <string>

#include <wx/regex.h>

namespace orvo::gui::wx {

namespace {

int digitValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'z')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'Z')
        return c - L'A' + 10;
    return 99;
}

bool hasSpace(const String& text)
{
    for (wxUniChar c : text)
        if (c == L' ' || c == L'\t' || c == L'\n' || c == L'\r')
            return true;
    return false;
}

/// Digits only (no sign); a "0x" mark is skipped in base 16.
bool parseDigits(const String& text, std::size_t from, int base, std::uint64_t& value)
{
    if (base < 2 || base > 36)
        return false;
    if (base == 16 && text.length() >= from + 2 && text[from] == L'0' && (text[from + 1] == L'x' || text[from + 1] == L'X'))
        from += 2;
    if (from >= text.length())
        return false;
    std::uint64_t v = 0;
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    for (std::size_t i = from; i < text.length(); ++i) {
        const int d = digitValue(wchar_t(text[i]));
        if (d >= base)
            return false;
        if (v > (max - std::uint64_t(d)) / std::uint64_t(base))
            return false;
        v = v * std::uint64_t(base) + std::uint64_t(d);
    }
    value = v;
    return true;
}

int bitLength(std::uint64_t v)
{
    int n = 0;
    while (v != 0) {
        ++n;
        v >>= 1;
    }
    return n;
}

} // namespace

bool ParseWholeUnsigned(const String& text, int base, std::uint64_t& value)
{
    return parseDigits(text, 0, base, value);
}

bool ParseWholeSigned(const String& text, int base, std::int64_t& value)
{
    if (text.empty())
        return false;
    const bool negative = text[0] == L'-';
    const std::size_t from = (negative || text[0] == L'+') ? 1 : 0;
    std::uint64_t magnitude = 0;
    if (!parseDigits(text, from, base, magnitude))
        return false;
    if (negative) {
        if (magnitude > std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1)
            return false;
        value = magnitude == 0 ? 0 : -std::int64_t(magnitude - 1) - 1;
        return true;
    }
    if (magnitude > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return false;
    value = std::int64_t(magnitude);
    return true;
}

bool ParseWholeDouble(const String& text, double& value)
{
    std::string s = text.ToStdString();
    if (s.empty())
        return false;
    std::size_t from = 0;
    if (s[0] == '+') {
        // from_chars takes no plus sign.
        if (s.size() > 1 && s[1] == '-')
            return false;
        from = 1;
    }
    const char* first = s.data() + from;
    const char* last = s.data() + s.size();
    double v = 0.0;
    const auto result = std::from_chars(first, last, v, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != last)
        return false;
    value = v;
    return true;
}

String FormatUnsigned(std::uint64_t value, int base)
{
    if (base < 2 || base > 36)
        base = 10;
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    char buffer[72];
    char* p = buffer + sizeof(buffer);
    do {
        *--p = digits[value % std::uint64_t(base)];
        value /= std::uint64_t(base);
    } while (value != 0);
    return String(std::string(p, buffer + sizeof(buffer)));
}

String FormatSigned(std::int64_t value, int base)
{
    if (value >= 0)
        return FormatUnsigned(std::uint64_t(value), base);
    const std::uint64_t magnitude = std::uint64_t(-(value + 1)) + 1;
    return String("-") + FormatUnsigned(magnitude, base);
}

// ---- Validator -------------------------------------------------------------------------------

Validator::~Validator() = default;

void Validator::fixup(String&) const
{
}

PatternPair::PatternPair() = default;
PatternPair::~PatternPair() = default;

void PatternPair::set(const String& acceptable, const String& intermediate)
{
    m_acceptable = std::make_unique<wxRegEx>(acceptable);
    m_intermediate = std::make_unique<wxRegEx>(intermediate);
}

bool PatternPair::acceptable(const String& text) const
{
    return m_acceptable && m_acceptable->IsValid() && m_acceptable->Matches(text);
}

bool PatternPair::intermediate(const String& text) const
{
    return m_intermediate && m_intermediate->IsValid() && m_intermediate->Matches(text);
}

// ---- UIntValidator ---------------------------------------------------------------------------

UIntValidator::UIntValidator(int base)
{
    setBase(base);
}

UIntValidator::UIntValidator(std::uint64_t maximum, int base) : m_maximum(maximum)
{
    setBase(base);
}

UIntValidator::~UIntValidator() = default;

void UIntValidator::setBase(int base)
{
    m_base = base;
    if (base == 16)
        m_patterns.set(L"^(0[xX])?[0-9a-fA-F]+$", L"^(0[xX])?([0-9a-fA-F]|\\w)*$");
    else
        m_patterns.set(L"^[0-9]+$", L"^([0-9]|\\w)*$");
}

Validator::State UIntValidator::validate(const String& text, int) const
{
    if (hasSpace(text))
        return Invalid;
    if (text.empty())
        return m_allowEmpty ? Acceptable : Intermediate;
    if (!m_patterns.intermediate(text))
        return Invalid;
    if (!m_patterns.acceptable(text))
        return Intermediate;
    std::uint64_t value = 0;
    if (!ParseWholeUnsigned(text, m_base, value))
        return Invalid;
    if (value > m_maximum)
        return Invalid;
    if (value < m_minimum)
        return Intermediate;
    if (int(text.length()) < m_minimumLength)
        return Intermediate;
    return Acceptable;
}

void UIntValidator::fixup(String& text) const
{
    if (int(text.length()) < m_minimumLength)
        text = String(std::size_t(m_minimumLength) - text.length(), L'0') + text;
}

// ---- IntValidator ----------------------------------------------------------------------------

IntValidator::IntValidator(int base) : m_base(base)
{
    if (base == 16)
        m_patterns.set(L"^(0[xX])?[0-9a-fA-F]+$", L"^(0[xX])?([0-9a-fA-F]|\\w)*$");
    else
        m_patterns.set(L"^[-\\+]?[0-9]+$", L"^([-\\+]|[0-9]|\\w)*$");
}

IntValidator::~IntValidator() = default;

Validator::State IntValidator::validate(const String& text, int) const
{
    if (hasSpace(text))
        return Invalid;
    if (text.empty())
        return m_allowEmpty ? Acceptable : Intermediate;
    if (m_minimum < 0 && text == L"-")
        return Intermediate;
    if (!m_patterns.intermediate(text))
        return Invalid;
    if (!m_patterns.acceptable(text))
        return Intermediate;
    std::int64_t wide = 0;
    if (!ParseWholeSigned(text, m_base, wide) || wide < std::numeric_limits<std::int32_t>::min() ||
        wide > std::numeric_limits<std::int32_t>::max())
        return Invalid;
    const auto value = std::int32_t(wide);
    if (value < 0 && m_minimum >= 0)
        return Invalid;
    if (value >= m_minimum && value <= m_maximum)
        return Acceptable;
    if (value < 0)
        return value >= m_minimum ? Intermediate : Invalid;
    return value <= m_maximum ? Intermediate : Invalid;
}

// ---- DoubleValidator -------------------------------------------------------------------------

namespace {
void setDoublePatterns(PatternPair& patterns)
{
    patterns.set(L"^[-\\+]?((([0-9]*(\\.[0-9]+)?)([eE][-\\+]?[0-9]+)?))$",
                 L"^[-\\+]?((([0-9]*(\\.[0-9]*)?)([eE]?[-\\+]?[0-9]*)?))$");
}
} // namespace

DoubleValidator::DoubleValidator()
{
    setDoublePatterns(m_patterns);
}

DoubleValidator::DoubleValidator(double minimum, double maximum)
    : m_limitsOn(true), m_minimum(minimum), m_maximum(maximum)
{
    setDoublePatterns(m_patterns);
}

DoubleValidator::~DoubleValidator() = default;

Validator::State DoubleValidator::validate(const String& text, int) const
{
    if (hasSpace(text))
        return Invalid;
    if (text.empty())
        return m_allowEmpty ? Acceptable : Intermediate;
    if (m_minimum < 0.0 && text == L"-")
        return Intermediate;
    if (!m_patterns.intermediate(text))
        return Invalid;
    const State result = m_patterns.acceptable(text) ? Acceptable : Intermediate;
    if (!m_limitsOn)
        return result;
    double value = 0.0;
    if (!ParseWholeDouble(text, value))
        return result;
    if (value < 0.0 && m_minimum >= 0.0)
        return Invalid;
    if (value >= m_minimum && value <= m_maximum)
        return result;
    if (value >= 0.0)
        return value <= m_maximum ? Intermediate : Invalid;
    return value >= m_minimum ? Intermediate : Invalid;
}

// ---- AnyIntValidator -------------------------------------------------------------------------

AnyIntValidator::AnyIntValidator(int maximumBits) : m_maximumBits(maximumBits)
{
    m_patterns.set(L"^[-\\+]?((0[xX])?[0-9a-fA-F]+)|[0-9]+$", L"^([-\\+]?((0[xX])?[0-9a-fA-F])|\\w)*|([0-9]|\\w)*$");
}

AnyIntValidator::~AnyIntValidator() = default;

Validator::State AnyIntValidator::validate(const String& text, int) const
{
    if (hasSpace(text))
        return Invalid;
    if (text.empty() || text == L"-")
        return Intermediate;
    if (!m_patterns.intermediate(text))
        return Invalid;
    if (!m_patterns.acceptable(text))
        return Intermediate;
    const bool limited = m_maximumBits > 0 && m_maximumBits <= 64;
    std::size_t at = 0;
    const bool negative = text[0] == L'-';
    if (negative || text[0] == L'+')
        at = 1;
    int bits = 0;
    const bool prefixed = text.length() >= at + 2 && text[at] == L'0' &&
                          (text[at + 1] == L'x' || text[at + 1] == L'X' || text[at + 1] == L'b' ||
                           text[at + 1] == L'B' || text[at + 1] == L'o' || text[at + 1] == L'O');
    if (prefixed) {
        const wchar_t mark = wchar_t(text[at + 1]);
        const int base = (mark == L'x' || mark == L'X') ? 16 : (mark == L'b' || mark == L'B') ? 2 : 8;
        const int perDigit = base == 16 ? 4 : base == 2 ? 1 : 3;
        std::size_t i = at + 2;
        while (i < text.length() && text[i] == L'0')
            ++i;
        for (; i < text.length(); ++i) {
            if (digitValue(wchar_t(text[i])) >= base)
                return Invalid;
            bits += perDigit;
        }
    } else {
        if (!limited)
            return Acceptable;
        std::int64_t signedValue = 0;
        std::uint64_t unsignedValue = 0;
        if (negative) {
            if (!ParseWholeSigned(text, 10, signedValue))
                return Invalid;
            const std::uint64_t magnitude = std::uint64_t(-(signedValue + 1)) + 1;
            bits = bitLength(magnitude) + 1;
        } else {
            if (!ParseWholeUnsigned(text.Mid(at), 10, unsignedValue))
                return Invalid;
            bits = bitLength(unsignedValue);
        }
    }
    return !limited || bits <= m_maximumBits ? Acceptable : Invalid;
}

} // namespace orvo::gui::wx
