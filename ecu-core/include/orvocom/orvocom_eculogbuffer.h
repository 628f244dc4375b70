#pragma once
// The ECU's internal log buffer: the area of ECU memory where the ECU keeps its log, and its length.

#include "orvocom/orvocom_ecuobject.h"

namespace orvocom {

class EcuLogBuffer : public EcuObject
{
public:
    using EcuObject::EcuObject;

    int accept(orvo::Visitor& visitor) override;
    EcuLogBuffer* clone() const override { return new EcuLogBuffer(*this); }
    EcuLogBuffer* asEcuLogBuffer() const override { return const_cast<EcuLogBuffer*>(this); }
    KivObjectId getObjectType() const override { return LogBufferId; }
    /// The memory-object record, then the length.
    void serialize(KivArchive& ar) override;

    std::uint16_t length() const { return m_length; }
    void setLength(std::uint16_t length) { m_length = length; }

private:
    std::uint16_t m_length = 0;
};

} // namespace orvocom
