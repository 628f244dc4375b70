#pragma once
// The message formatter: a format String with placeholders "%0".."%9" or "%{n}", to which
// arguments are added one after another; each argument is converted to text when added.
//   String("%1 of %2").arg(3).arg(7).str()      -> "3 of 7"
// A chain refers to its format and earlier nodes: build and render it within one expression.
// The nodes themselves are defined at the end of orvo_string.h, where String is complete.

#include <concepts>
#include <string>
#include <cstdint>
#include <type_traits>

class wxString;

namespace orvo {

class String;
template <int N>
class StringArg;

/// User-visible texts of the library pass through here before their arguments are added.
String translate(const String& text);

using TranslateCallback = void (*)(void* user, String& out, const String& text);
void setTranslateCallback(TranslateCallback callback, void* user);

namespace detail {
String formatSignedArg(std::int64_t value, int bits, int width, int base, std::uint32_t fill);
String formatUnsignedArg(std::uint64_t value, int bits, int width, int base, std::uint32_t fill);
String formatHexArg(std::uint64_t widened, int bits);
String formatDoubleArg(double value, char format, int precision);
String renderChain(const String& format, const String* const* args, int count);
} // namespace detail

template <int N>
class StringArgBase
{
public:
    /// The fill character of a padded argument.
    struct Fill
    {
        std::uint32_t ch;
        constexpr Fill(char c) : ch(static_cast<unsigned char>(c)) {}
        constexpr Fill(wchar_t c) : ch(static_cast<std::uint32_t>(c)) {}
    };

    StringArg<N + 1> arg(const String& text) const;
    StringArg<N + 1> arg(const wxString& text) const;
    StringArg<N + 1> arg(const wchar_t* text) const;
    StringArg<N + 1> arg(const char* ansi) const;
    StringArg<N + 1> arg(const std::string& utf8) const;
    StringArg<N + 1> arg(const std::wstring& text) const;
    template <std::integral T>
    StringArg<N + 1> arg(T value, int width = 0, int base = 10, Fill fill = Fill(' ')) const;
    StringArg<N + 1> arg(double value, char format = 'g', int precision = -1, Fill fill = Fill(' ')) const;
    /// Hexadecimal, zero-filled to 2, 4, 8 or 16 digits chosen by magnitude.
    template <std::integral T>
    StringArg<N + 1> argHex(T value) const;
    /// Hexadecimal, zero-filled to 8 digits.
    StringArg<N + 1> argHex8(std::uint32_t value) const;

private:
    const StringArg<N>& self() const
    {
        return static_cast<const StringArg<N>&>(*this);
    }
};

template <>
class StringArg<0> : public StringArgBase<0>
{
};

} // namespace orvo
