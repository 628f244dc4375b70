#pragma once
// The layout of the ECU's six-character security code: whether the ECU takes one, and where
// each character lives. The code itself is never held here.

#include <array>

#include "orvocom/orvocom_securitychar.h"

namespace orvocom {

class KivArchive;

class Security
{
public:
    static constexpr std::size_t CharCount = 6;

    /// The characters belong to the definition (may be null) and are named Security0 to Security5.
    explicit Security(Kiv* kiv = nullptr);

    /// The flag as one byte, then the six characters' data references.
    void serialize(KivArchive& ar);

    bool securable = false;
    std::array<SecurityChar, CharCount> chars;
};

} // namespace orvocom
