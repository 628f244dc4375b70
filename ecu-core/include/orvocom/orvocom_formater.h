#pragma once
// A display format built from a format text ("#.##", "#.#5", "999", "-#.#", "x", "b"): how a
// real value is shown, rounded to a step and padded.

#include <cstdint>

#include "orvo/orvo_string.h"
#include "orvo/orvocom_var.h"

namespace orvocom {

class Formater
{
public:
    /// Parses the text; a malformed text keeps what was read before the fault.
    explicit Formater(const orvo::String& text);

    /// False when the text was malformed.
    bool isValid() const { return m_valid; }
    orvo::String format(const Var& value) const;
    std::int32_t getDecimals() const { return m_decimals; }
    /// 0 decimal, 1 hexadecimal, 2 binary.
    std::int32_t mode() const { return m_mode; }

private:
    bool parse(const orvo::String& text);

    std::int32_t m_mode = 0;
    double m_scale = 1.0;
    bool m_hasPoint = false;
    bool m_showSign = false;
    std::int32_t m_minIntegerDigits = 0;
    std::int32_t m_decimals = 0;
    std::int32_t m_fractionMultiplier = 1;
    std::int32_t m_digitCount = 0;
    bool m_valid = true;
};

} // namespace orvocom
