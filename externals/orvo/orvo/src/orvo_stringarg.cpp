#include "orvo/orvo_stringarg.h"

#include <clocale>
#include <cwctype>
#include <iomanip>
#include <mutex>
#include <sstream>
#include <vector>

#include "orvo/orvo_string.h"

namespace orvo {

namespace {

struct Placeholder
{
    std::size_t start;
    std::size_t end;
    std::int32_t index;
};

// Literal text with '%' as an escape: the '%' is dropped and the next character kept.
void appendLiteral(String& out, const wchar_t* text, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i) {
        if (text[i] == L'%') {
            if (++i >= to)
                break;
        }
        out.append(1, text[i]);
    }
}

struct TranslateHook
{
    std::recursive_mutex lock;
    TranslateCallback callback = nullptr;
    void* user = nullptr;
};

TranslateHook& hook()
{
    static TranslateHook h;
    return h;
}

wchar_t localeDecimalPoint()
{
    static const wchar_t point = [] {
        std::wostringstream s;
        s << 1.5;
        auto t = s.str();
        return t.size() > 1 ? t[1] : L'.';
    }();
    return point;
}

template <class U>
String baseDigits(U bits, int base)
{
    static const char digits[] = "0123456789ABCDEF";
    if (bits == 0)
        return String(L"0");
    wchar_t buf[70];
    int n = 0;
    while (bits) {
        buf[n++] = wchar_t(digits[bits % U(base)]);
        bits /= U(base);
    }
    std::wstring s(buf, buf + n);
    return String(std::wstring(s.rbegin(), s.rend()));
}

String decimalSigned(std::int64_t v)
{
    // Remainders of the signed value keep the most negative value exact.
    if (v == 0)
        return String(L"0");
    wchar_t buf[24];
    int n = 0;
    const bool neg = v < 0;
    while (v) {
        int r = int(v % 10);
        buf[n++] = wchar_t(L'0' + (r < 0 ? -r : r));
        v /= 10;
    }
    std::wstring s;
    if (neg)
        s.push_back(L'-');
    for (int i = n - 1; i >= 0; --i)
        s.push_back(buf[i]);
    return String(s);
}

template <class T>
String streamText(T v, bool octal)
{
    String out;
    StringStream s(out);
    if (octal)
        s << std::oct;
    s << v;
    s.flush();
    return out;
}

std::uint64_t maskBits(std::uint64_t v, int bits)
{
    return bits >= 64 ? v : (v & ((std::uint64_t(1) << bits) - 1));
}

} // namespace

String translate(const String& text)
{
    auto& h = hook();
    std::lock_guard<std::recursive_mutex> guard(h.lock);
    if (h.callback) {
        String out;
        h.callback(h.user, out, text);
        return out;
    }
    return text;
}

void setTranslateCallback(TranslateCallback callback, void* user)
{
    auto& h = hook();
    std::lock_guard<std::recursive_mutex> guard(h.lock);
    h.callback = callback;
    h.user = user;
}

void PadString(String& text, int width, std::uint32_t fill)
{
    const std::size_t w = std::size_t(width < 0 ? -std::int64_t(width) : width);
    const std::size_t len = text.length();
    if (w == len)
        return;
    if (w < len) {
        text.erase(w);
        return;
    }
    String pad(w - len, wchar_t(fill));
    if (width > 0)
        text = pad + text;
    else
        text.append(pad);
}

String PadCopy(const String& text, int width, std::uint32_t fill)
{
    String r(text);
    PadString(r, width, fill);
    return r;
}

namespace {
String signedText(std::int64_t v, int bits, int base)
{
    switch (base) {
    case 10:
        return decimalSigned(v);
    case 16:
        return baseDigits<std::uint64_t>(maskBits(std::uint64_t(v), bits), 16);
    case 2:
        return baseDigits<std::uint64_t>(maskBits(std::uint64_t(v), bits), 2);
    case 8:
        return bits <= 32 ? streamText(std::uint32_t(v), true) : streamText(std::uint64_t(v), true);
    default:
        return String(L"???") + streamText(v, false);
    }
}
String unsignedText(std::uint64_t v, int base)
{
    switch (base) {
    case 10:
        return baseDigits<std::uint64_t>(v, 10);
    case 16:
        return baseDigits<std::uint64_t>(v, 16);
    case 2:
        return baseDigits<std::uint64_t>(v, 2);
    case 8:
        return streamText(v, true);
    default:
        return String(L"???") + streamText(v, false);
    }
}
} // namespace

String IntToString(std::int32_t value, int base)
{
    return signedText(value, 32, base);
}
String IntToString(std::uint32_t value, int base)
{
    return unsignedText(value, base);
}
String IntToString(std::int64_t value, int base)
{
    return signedText(value, 64, base);
}
String IntToString(std::uint64_t value, int base)
{
    return unsignedText(value, base);
}

String ToString(std::uint32_t value)
{
    return streamText(value, false);
}

String FormatDouble(double value, char format, int precision)
{
    String out;
    StringStream s(out);
    switch (format) {
    case 'f':
        s << std::fixed;
        break;
    case 'e':
        s << std::scientific;
        break;
    case 'E':
        s << std::scientific << std::uppercase;
        break;
    case 'G':
        s << std::uppercase;
        break;
    default:
        break;
    }
    s << std::setprecision(precision < 0 ? 10 : std::min(precision, 128)) << value;
    s.flush();
    if (precision < 0) {
        const wchar_t point = localeDecimalPoint();
        auto dot = out.find(point);
        if (dot != String::npos) {
            std::size_t expPos = out.find_first_of(L"eE", dot);
            std::size_t mantEnd = expPos == String::npos ? out.length() : expPos;
            std::size_t cut = mantEnd;
            while (cut > dot + 1 && out[cut - 1] == L'0')
                --cut;
            if (cut == dot + 1)
                cut = dot;
            out = String(out.mid(0, cut)) + (expPos == String::npos ? String() : out.mid(expPos));
        }
    }
    return out;
}

namespace detail {

String formatSignedArg(std::int64_t value, int bits, int width, int base, std::uint32_t fill)
{
    String t = signedText(value, bits, base);
    if (width)
        PadString(t, width, fill);
    return t;
}

String formatUnsignedArg(std::uint64_t value, int bits, int width, int base, std::uint32_t fill)
{
    String t = unsignedText(maskBits(value, bits), base);
    if (width)
        PadString(t, width, fill);
    return t;
}

String formatHexArg(std::uint64_t v, int bits)
{
    // The width follows the widened value, the digits the bit pattern of the original type.
    int digits = v <= 0xFF ? 2 : v <= 0xFFFF ? 4 : v <= 0xFFFFFFFFull ? 8 : 16;
    String t = unsignedText(maskBits(v, bits), 16);
    PadString(t, digits, L'0');
    return t;
}

String formatDoubleArg(double value, char format, int precision)
{
    return FormatDouble(value, format, precision);
}

String renderChain(const String& format, const String* const* args, int n)
{
    const wchar_t* f = format.wc_str();
    std::size_t len = 0;
    while (len < format.length() && f[len] != L'\0')
        ++len;

    std::vector<Placeholder> recs;
    for (std::size_t p = 0; p < len;) {
        if (f[p] != L'%') {
            ++p;
            continue;
        }
        if (p + 1 >= len)
            break;
        const wchar_t next = f[p + 1];
        if (next == L'%') {
            p += 2;
            continue;
        }
        if (next == L'{') {
            std::size_t close = p + 2;
            while (close < len && f[close] != L'}')
                ++close;
            std::uint32_t number = 0;
            for (std::size_t i = p + 2; i < close; ++i)
                number = number * 10u + std::uint32_t(std::int32_t(f[i]) - 48);
            const std::size_t end = close < len ? close + 1 : len;
            recs.push_back({p, end, std::int32_t(number)});
            p = end;
            continue;
        }
        if (std::iswdigit(wint_t(next))) {
            recs.push_back({p, p + 2, std::int32_t(next) - 48});
            p += 2;
            continue;
        }
        break;
    }

    // The distinct numbers, smallest first, take the arguments in the order they were added.
    for (int i = 0; i < n; ++i) {
        std::int32_t m = -1;
        bool found = false;
        for (const auto& r : recs)
            if (r.index >= i && (!found || r.index < m)) {
                m = r.index;
                found = true;
            }
        if (found && m != i)
            for (auto& r : recs)
                if (r.index == m)
                    r.index = i;
    }

    std::size_t total = len;
    for (int i = 0; i < n; ++i)
        total += args[i]->length();
    String out;
    out.reserve(total);
    std::size_t s = 0;
    for (const auto& r : recs) {
        if (r.index < 0)
            break;
        if (r.index < n) {
            appendLiteral(out, f, s, r.start);
            s = r.end;
            out.append(*args[r.index]);
        }
    }
    appendLiteral(out, f, s, len);
    return out;
}

} // namespace detail

} // namespace orvo
