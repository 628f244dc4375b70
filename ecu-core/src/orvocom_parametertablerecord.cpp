// Channel tables in the definition file.

#include "orvocom/orvocom_parametertable.h"

#include "orvo/orvo_archive.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"

#include <cstring>

namespace orvocom {

namespace {

constexpr std::int32_t FirstWideSourceVersion = 16;
constexpr std::int32_t FirstAxisRecordVersion = 24;

} // namespace

void ParameterTable::serialize(KivArchive& ar)
{
    const std::int32_t v = ar.version();
    const bool loading = ar.isLoading();
    orvo::String name = getName();
    ar.serializeTextOrFixed(name, 64);
    std::int16_t count = std::int16_t(m_indices.size());
    if (v >= FirstAxisRecordVersion) {
        m_axis.serialize(ar);
        serializeInt16(ar, count);
    } else {
        double start = m_axis.getFixedStart().toDouble();
        double step = m_axis.getFixedStep().toDouble();
        serializeDouble(ar, start);
        serializeDouble(ar, step);
        serializeInt16(ar, count);
        std::int32_t source = m_axis.sourceIndex();
        if (v >= FirstWideSourceVersion)
            serializeInt32(ar, source);
        else
            serializeInt16(ar, source);
        if (loading) {
            m_axis.setStartValue(Var::fromDouble(start));
            m_axis.setStepValue(Var::fromDouble(step));
            m_axis.setSourceIndex(source);
        }
    }
    if (loading) {
        if (count < 0 || !ar.canRead(std::uint64_t(count), 2))
            throw orvo::ArchiveReadFailException();
        m_indices.assign(std::size_t(count), -1);
    }
    for (std::int16_t& index : m_indices)
        serializeInt16(ar, index);
    if (!loading)
        return;
    KivItem::setName(name);
    std::vector<std::int16_t> indices = m_indices;
    setChannels(indices.size(), indices.data());
    resolveChannels();
}

} // namespace orvocom
