#pragma once
// The older text object: a scaled-object record followed by a text length. It only carries a
// definition's string objects through older definition files, made from one before writing and
// turned back into one after reading.

#include <cstdint>

#include "orvocom/orvocom_comtype.h"

namespace orvocom {

class EcuString;

namespace legacy {

class ComString : public ComType
{
public:
    using ComType::ComType;

    int accept(orvo::Visitor& visitor) override;
    ComString* clone() const override { return new ComString(*this); }
    KivObjectId getObjectType() const override { return UndefinedId; }
    /// The record then the length; up to V3.13 the length travels in the user-scalar index field.
    void serialize(KivArchive& ar) override;

    /// Name, communication code, read-only and signed flags and the length of a string object;
    /// the raw type is left to be derived.
    void fromEcuString(const EcuString& text);
    void toEcuString(EcuString& text) const;

    std::uint16_t length() const { return m_length; }
    void setLength(std::uint16_t length) { m_length = length; }

private:
    std::uint16_t m_length = 0;
};

} // namespace legacy
} // namespace orvocom
