#include "orvocom/orvocom_datastream.h"

#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"

namespace orvocom {

DataStream::DataStream(Kiv* kiv) : ComType(kiv), m_axis(kiv)
{
    setName(L"Data Stream");
}

DataStream::DataStream(const DataStream& other) : ComType(other), m_entryCount(other.m_entryCount), m_axis(other.m_axis)
{
}

int DataStream::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<DataStream>*>(&visitor))
        return target->visit(*this);
    return ComType::accept(visitor);
}

void DataStream::setKiv(Kiv* kiv)
{
    ComType::setKiv(kiv);
    m_axis.setKiv(kiv);
}

void DataStream::setEntryCount(std::uint32_t count)
{
    m_entryCount = std::uint16_t(count);
    m_axis.setPointCount(m_entryCount);
}

void DataStream::serialize(KivArchive& ar)
{
    serializeComType(ar);
    std::uint16_t count = m_entryCount;
    serializeInt16(ar, count);
    if (ar.isLoading())
        setEntryCount(count);
    serializeComTypeTrailer(ar);
}

} // namespace orvocom
