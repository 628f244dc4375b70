#pragma once
// The definition's data stream: the channel addresses the ECU streams, one communication code
// per entry along a built-in axis. A definition has one at most; it is kept outside the tables.

#include "orvocom/orvocom_axis.h"
#include "orvocom/orvocom_comtype.h"

namespace orvocom {

class DataStream : public ComType
{
public:
    /// Named "Data Stream".
    explicit DataStream(Kiv* kiv = nullptr);
    DataStream(const DataStream& other);

    int accept(orvo::Visitor& visitor) override;
    DataStream* clone() const override { return new DataStream(*this); }
    /// Not a kind of the definition's tables.
    KivObjectId getObjectType() const override { return UndefinedId; }
    std::int32_t getAxisCount(ICalibration* = nullptr) const override { return 1; }
    /// Its values are communication codes.
    bool isPointer(ICalibration* = nullptr) const override { return true; }
    MetaObject* getAxisByIndex(std::int32_t index, ICalibration* = nullptr) const override
    {
        return index == 0 ? const_cast<Axis*>(&m_axis) : nullptr;
    }
    void setKiv(Kiv* kiv) override;
    /// The scaled-object record, then the entry count.
    void serialize(KivArchive& ar) override;

    std::uint16_t entryCount() const { return m_entryCount; }
    /// Also the built-in axis's point count.
    void setEntryCount(std::uint32_t count);
    const Axis& axis() const { return m_axis; }

private:
    std::uint16_t m_entryCount = 0;
    Axis m_axis;
};

} // namespace orvocom
