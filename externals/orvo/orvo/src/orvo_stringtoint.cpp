#include "orvo/orvo_stringtoint.h"

#include <cxxabi.h>

#include <cstdlib>
#include <iostream>
#include <locale>
#include <memory>
#include <sstream>
#include <typeinfo>

namespace orvo {

namespace {

template <class T>
String typeName()
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                                std::free);
    return String(status == 0 && name ? name.get() : typeid(T).name());
}

} // namespace

int DetectIntegerBase(String& text)
{
    const std::size_t n = text.length();
    if (n == 0)
        return 0;
    auto at = [&](std::size_t i) { return i < n ? wchar_t(text[i]) : L'\0'; };
    auto bit = [](wchar_t c) { return c == L'0' || c == L'1'; };
    const wchar_t c0 = at(0);
    if ((c0 == L'b' || c0 == L'B') && bit(at(1))) {
        text = text.mid(1);
        return 2;
    }
    if (c0 == L'0' && (at(1) == L'b' || at(1) == L'B') && bit(at(2))) {
        text = text.mid(2);
        return 2;
    }
    if (c0 == L'$') {
        text = text.mid(1);
        return 16;
    }
    if (c0 == L'0' && (at(1) == L'x' || at(1) == L'X')) {
        text = text.mid(2);
        return 16;
    }
    if (text[n - 1] == L'h') {
        text = text.mid(0, n - 1);
        return 16;
    }
    if ((c0 >= L'0' && c0 <= L'9') || c0 == L'-')
        return 10;
    return 0;
}

namespace {

template <class T>
T fail(const String& text, bool* ok)
{
    if (ok) {
        *ok = false;
        return T{};
    }
    throw BadStringConversion(String("Converting: \"%1\" to type: %2").arg(text).arg(typeName<T>()));
}

template <class T>
T succeed(T value, bool* ok)
{
    if (ok)
        *ok = true;
    return value;
}

template <class T>
T readBinary(const String& text, bool* ok)
{
    constexpr std::size_t maxDigits = sizeof(T) * 8 - (std::is_signed_v<T> ? 1 : 0);
    std::uint64_t value = 0;
    const std::size_t n = std::min(text.length(), maxDigits);
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t c = text[i];
        if (c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f')
            break;
        if (c != L'0' && c != L'1')
            return fail<T>(text, ok);
        value = (value << 1) | std::uint64_t(c == L'1');
    }
    return succeed(static_cast<T>(value), ok);
}

template <class T>
T toInteger(const String& original, bool* ok, int base)
{
    if (original.empty())
        return T{};
    String text = original;
    const int b = base == -1 ? DetectIntegerBase(text) : base;
    if (b == 2)
        return readBinary<T>(text, ok);
    if (b != 8 && b != 10 && b != 16) {
        if (ok) {
            *ok = false;
            return T{};
        }
        throw BadStringConversion(String("Unknown base (%1) for conversion of \"%2\"").arg(b).arg(text));
    }
    std::istringstream in(ToUtf8(text));
    in.setf(b == 8 ? std::ios::oct : b == 16 ? std::ios::hex : std::ios::dec, std::ios::basefield);
    T value{};
    in >> value;
    if (in.fail())
        return fail<T>(text, ok);
    return succeed(value, ok);
}

template <class T>
T toFloating(const String& text, bool* ok)
{
    if (text.empty())
        return T{};
    std::istringstream in(ToUtf8(text));
    T value{};
    in >> value;
    if (in.fail())
        return fail<T>(text, ok);
    return succeed(value, ok);
}

} // namespace

std::int32_t StringToInt(const String& text, bool* ok, int base)
{
    return toInteger<std::int32_t>(text, ok, base);
}

std::uint32_t StringToUInt(const String& text, bool* ok, int base)
{
    return toInteger<std::uint32_t>(text, ok, base);
}

std::int64_t StringToInt64(const String& text, bool* ok, int base)
{
    return toInteger<std::int64_t>(text, ok, base);
}

std::uint64_t StringToUInt64(const String& text, bool* ok, int base)
{
    return toInteger<std::uint64_t>(text, ok, base);
}

float StringToFloat(const String& text, bool* ok)
{
    return toFloating<float>(text, ok);
}

double StringToDouble(const String& text, bool* ok)
{
    return toFloating<double>(text, ok);
}

bool StringToBool(const String& text, bool* ok)
{
    const String lower = ToLower(text);
    if (lower == L"true" || lower == L"t" || lower == L"yes" || lower == L"y")
        return succeed(true, ok);
    if (lower == L"false" || lower == L"f" || lower == L"no" || lower == L"n")
        return succeed(false, ok);
    {
        std::istringstream in(ToUtf8(lower));
        bool value = false;
        in >> value;
        if (!in.fail())
            return succeed(value, ok);
    }
    bool isNumber = false;
    const std::int32_t number = StringToInt(lower, &isNumber, 10);
    if (isNumber)
        return succeed(number != 0, ok);
    return fail<bool>(text, ok);
}

void TrimNumberZeros(String& text)
{
    const wchar_t point = static_cast<unsigned char>(std::use_facet<std::numpunct<char>>(std::cout.getloc()).decimal_point());
    if (text.find(point) == String::npos)
        return;
    std::size_t end = text.length();
    while (end > 0 && text[end - 1] == L'0')
        --end;
    if (end > 0 && text[end - 1] == point)
        --end;
    text = text.mid(0, end);
}

} // namespace orvo
