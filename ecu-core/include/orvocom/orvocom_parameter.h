#pragma once
// A channel: a live value of the ECU described by the definition, a scaled memory object that
// can be linked to a map and keeps the lowest and highest value seen while connected.

#include "orvocom/orvocom_comtype.h"

namespace orvocom {

class Parameter : public ComType
{
public:
    using ComType::ComType;

    int accept(orvo::Visitor& visitor) override;
    Parameter* clone() const override { return new Parameter(*this); }
    Parameter* asParameter() const override { return const_cast<Parameter*>(this); }
    KivObjectId getObjectType() const override { return ParameterId; }
    std::int32_t getDependencyCount(ICalibration* = nullptr) const override { return 4; }
    /// 0 to 2 as a scaled object, 3 the linked map; others throw std::out_of_range.
    MetaObject* getDependency(std::int32_t index, ICalibration* cal = nullptr) const override;
    void clearCaches() override;

    /// 1-based index of the linked map, 0 for none.
    std::uint16_t linkedMapNumber() const { return m_linkedMapNumber; }
    void setLinkedMapNumber(std::uint16_t number) { m_linkedMapNumber = number; }
    std::uint8_t linkedMapKind() const { return m_linkedMapKind; }
    void setLinkedMapKind(std::uint8_t kind) { m_linkedMapKind = kind; }
    /// A removed map (new index -1) leaves no link.
    void onMapMoved(std::int32_t oldIndex, std::int32_t newIndex);

    /// Widens the seen range by a live value.
    void extendSeenRange(const Var& real);
    Var lowestSeen() const;
    Var highestSeen() const;
    bool hasLowestSeen() const { return m_hasLowest; }
    bool hasHighestSeen() const { return m_hasHighest; }
    void resetLowestSeen();
    void resetHighestSeen();
    void resetSeenRange();

private:
    std::uint16_t m_linkedMapNumber = 0;
    std::uint8_t m_linkedMapKind = 0;
    Var m_lowestRaw;
    bool m_hasLowest = false;
    mutable Var m_lowestReal;
    Var m_highestRaw;
    bool m_hasHighest = false;
    mutable Var m_highestReal;
};

} // namespace orvocom
