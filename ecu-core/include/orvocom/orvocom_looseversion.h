#pragma once
// Version texts of ECU firmware parts such as "02S12": a major number, a letter and a minor
// number, after any leading non-digits. Texts of another shape are invalid and order below
// every valid version.

#include <string>
#include <string_view>

namespace orvocom {

class LooseVersion
{
public:
    /// An invalid version of the empty text.
    LooseVersion() = default;
    explicit LooseVersion(std::string_view text);

    bool isValid() const { return m_valid; }
    unsigned long major() const { return m_major; }
    char letter() const { return m_letter; }
    unsigned long minor() const { return m_minor; }
    const std::string& text() const { return m_text; }

    /// By major, then minor, then the letter's code; invalid versions by their texts.
    friend bool operator<(const LooseVersion& a, const LooseVersion& b);

private:
    std::string m_text;
    bool m_valid = false;
    unsigned long m_major = 0;
    char m_letter = 0;
    unsigned long m_minor = 0;
};

} // namespace orvocom
