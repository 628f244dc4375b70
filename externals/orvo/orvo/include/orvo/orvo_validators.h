#pragma once
// Validators of typed text: each classifies a text as Invalid (typing more cannot make it
// acceptable), Intermediate (not yet) or Acceptable, and may repair a text. The text edits
// undo an Invalid keystroke at once and repair or replace the rest when the edit is committed.
// Patterns are the toolkit's regular expressions (wxBase), so no GUI header is needed.

#include <cstdint>
#include <memory>

#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_string.h"

class wxRegEx;

namespace orvo::gui::wx {

class Validator : public RCObject
{
public:
    enum State : int {
        Invalid = 0,
        Intermediate = 1,
        Acceptable = 2,
    };

    ~Validator() override;
    virtual State validate(const String& text, int caretPosition) const = 0;
    /// Repairs the text in place; the base does nothing.
    virtual void fixup(String& text) const;
};

/// Two patterns: the acceptable one (a complete value) and the intermediate one (a value on
/// its way); a pattern matches when it is found in the text.
class PatternPair
{
public:
    PatternPair();
    ~PatternPair();
    PatternPair(const PatternPair&) = delete;
    PatternPair& operator=(const PatternPair&) = delete;
    void set(const String& acceptable, const String& intermediate);
    bool acceptable(const String& text) const;
    bool intermediate(const String& text) const;

private:
    std::unique_ptr<wxRegEx> m_acceptable;
    std::unique_ptr<wxRegEx> m_intermediate;
};

class UIntValidator : public Validator
{
public:
    explicit UIntValidator(int base);
    UIntValidator(std::uint64_t maximum, int base);
    ~UIntValidator() override;

    State validate(const String& text, int caretPosition) const override;
    /// Pads a text shorter than the minimum length with leading zeros.
    void fixup(String& text) const override;

    void setBase(int base);
    int base() const noexcept
    {
        return m_base;
    }
    void setMinimumLength(int length) noexcept
    {
        m_minimumLength = length;
    }
    void setMinimum(std::uint64_t minimum) noexcept
    {
        m_minimum = minimum;
    }
    void setMaximum(std::uint64_t maximum) noexcept
    {
        m_maximum = maximum;
    }
    void setAllowEmpty(bool allow) noexcept
    {
        m_allowEmpty = allow;
    }

private:
    std::uint64_t m_minimum = 0;
    std::uint64_t m_maximum = ~std::uint64_t(0);
    int m_base = 10;
    PatternPair m_patterns;
    int m_minimumLength = 0;
    bool m_allowEmpty = false;
};

class IntValidator : public Validator
{
public:
    explicit IntValidator(int base);
    ~IntValidator() override;

    State validate(const String& text, int caretPosition) const override;

    void setRange(std::int32_t minimum, std::int32_t maximum) noexcept
    {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    void setAllowEmpty(bool allow) noexcept
    {
        m_allowEmpty = allow;
    }
    int base() const noexcept
    {
        return m_base;
    }

private:
    bool m_allowEmpty = false;
    std::int32_t m_minimum = -2147483647 - 1;
    std::int32_t m_maximum = 2147483647;
    int m_base = 10;
    PatternPair m_patterns;
};

class DoubleValidator : public Validator
{
public:
    /// No limits.
    DoubleValidator();
    DoubleValidator(double minimum, double maximum);
    ~DoubleValidator() override;

    State validate(const String& text, int caretPosition) const override;

    void setAllowEmpty(bool allow) noexcept
    {
        m_allowEmpty = allow;
    }
    bool limitsOn() const noexcept
    {
        return m_limitsOn;
    }

private:
    bool m_limitsOn = false;
    double m_minimum = 0.0;
    double m_maximum = 0.0;
    PatternPair m_patterns;
    bool m_allowEmpty = false;
};

/// Integers in any base mark ("0x", "0b", "0o") or decimal, limited to a number of bits.
class AnyIntValidator : public Validator
{
public:
    /// 0, or more than 64, means no limit.
    explicit AnyIntValidator(int maximumBits = 0);
    ~AnyIntValidator() override;

    State validate(const String& text, int caretPosition) const override;

    void setMaximumBits(int bits) noexcept
    {
        m_maximumBits = bits;
    }

private:
    int m_maximumBits = 0;
    PatternPair m_patterns;
};

/// The whole text as an unsigned 64-bit number in the base ("0x" allowed in base 16); false
/// for an empty text, a sign, a stray character or an overflow.
bool ParseWholeUnsigned(const String& text, int base, std::uint64_t& value);
/// The same with an optional sign, within the signed 64-bit range.
bool ParseWholeSigned(const String& text, int base, std::int64_t& value);
/// The whole text as a double ("." as separator, optional sign and exponent).
bool ParseWholeDouble(const String& text, double& value);
/// Digits in the base without prefix, upper-case hexadecimal.
String FormatUnsigned(std::uint64_t value, int base);
String FormatSigned(std::int64_t value, int base);

} // namespace orvo::gui::wx
