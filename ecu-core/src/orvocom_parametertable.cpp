#include "orvocom/orvocom_parametertable.h"

#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_parameter.h"

namespace orvocom {

ParameterTable::ParameterTable(Kiv* kiv, const orvo::String& name) : KivItem(kiv, name), m_axis(kiv)
{
}

ParameterTable::ParameterTable(const ParameterTable& other)
    : KivItem(other), m_indices(other.m_indices), m_channels(other.m_channels), m_axis(other.m_axis)
{
}

int ParameterTable::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<ParameterTable>*>(&visitor))
        return target->visit(*this);
    return KivItem::accept(visitor);
}

MetaObject* ParameterTable::getDependency(std::int32_t index, ICalibration* cal) const
{
    if (index < 1)
        return KivItem::getDependency(index, cal);
    if (index == 1)
        return const_cast<Axis*>(&m_axis);
    const std::size_t k = std::size_t(index - 2);
    return k < m_indices.size() ? channelAt(std::int16_t(k)) : nullptr;
}

Parameter* ParameterTable::channelAt(std::int16_t index) const
{
    if (index < 0 || std::size_t(index) >= m_channels.size())
        return nullptr;
    return m_channels[std::size_t(index)].get();
}

Parameter* ParameterTable::channelOf(const Axes& axes) const
{
    const std::int32_t i = axes.count() > 0 ? axes.index(0) : 0;
    return i >= 0 && std::size_t(i) < m_channels.size() ? m_channels[std::size_t(i)].get() : nullptr;
}

bool ParameterTable::isWritable(ICalibration* cal) const
{
    const Parameter* p = channelOf(Axes::empty());
    return p && p->isWritable(cal);
}

Var ParameterTable::readRaw(const Axes& axes, std::int32_t* status, ICalibration* cal) const
{
    const Parameter* p = channelOf(axes);
    return p ? p->readRaw(Axes::empty(), status, cal) : Var();
}

bool ParameterTable::writeRaw(const Var& raw, const Axes& axes, std::uint8_t state, ICalibration* cal) const
{
    const Parameter* p = channelOf(axes);
    return p && p->writeRaw(raw, Axes::empty(), state, cal);
}

Var ParameterTable::stepRaw(const Var& raw, std::int32_t steps, const Axes& axes, ICalibration* cal) const
{
    if (const Parameter* p = channelOf(axes))
        return p->stepRaw(raw, steps, Axes::empty(), cal);
    Var r = raw;
    r.offsetBy(steps);
    return r;
}

Var ParameterTable::rawToReal(const Var& raw, const Axes& axes, ICalibration* cal) const
{
    const Parameter* p = channelOf(axes);
    return p ? p->rawToReal(raw, Axes::empty(), cal) : raw;
}

Var ParameterTable::realToRaw(const Var& real, const Axes& axes, ICalibration* cal) const
{
    const Parameter* p = channelOf(axes);
    return p ? p->realToRaw(real, Axes::empty(), cal) : real;
}

orvo::String ParameterTable::rawToText(const Var& raw, const Axes& axes, std::int32_t decimals,
                                       ICalibration* cal) const
{
    const Parameter* p = channelOf(axes);
    return p ? p->rawToText(raw, Axes::empty(), decimals, cal) : orvo::String();
}

Var ParameterTable::textToRaw(const orvo::String& text, const Axes& axes, bool* ok, ICalibration* cal) const
{
    if (const Parameter* p = channelOf(axes))
        return p->textToRaw(text, Axes::empty(), ok, cal);
    if (ok)
        *ok = false;
    return Var();
}

void ParameterTable::getRawLimits(Var* minimum, Var* maximum, const Axes& axes, ICalibration* cal) const
{
    if (const Parameter* p = channelOf(axes)) {
        p->getRawLimits(minimum, maximum, Axes::empty(), cal);
        return;
    }
    if (minimum)
        *minimum = Var::fromInt32(0);
    if (maximum)
        *maximum = Var::fromInt32(1);
}

void ParameterTable::getRealLimits(Var* minimum, Var* maximum, const Axes& axes, bool useStored,
                                   ICalibration* cal) const
{
    if (const Parameter* p = channelOf(axes)) {
        p->getRealLimits(minimum, maximum, Axes::empty(), useStored, cal);
        return;
    }
    if (minimum)
        *minimum = Var::fromDouble(0.0);
    if (maximum)
        *maximum = Var::fromDouble(1.0);
}

std::uint32_t ParameterTable::getRawType(ICalibration* cal) const
{
    // Without a position: the first channel's.
    const Parameter* p = channelOf(Axes::empty());
    return p ? p->getRawType(cal) : std::uint32_t(Var::Double);
}

void ParameterTable::setKiv(Kiv* kiv)
{
    m_channels.clear();
    KivItem::setKiv(kiv);
    m_axis.setKiv(kiv);
    resolveChannels();
}

void ParameterTable::setChannels(std::size_t count, const std::int16_t* indices)
{
    m_indices.assign(indices, indices + count);
    if (count == 0)
        m_channels.clear();
    resolveChannels();
}

void ParameterTable::resolveChannels()
{
    m_channels.assign(m_indices.size(), nullptr);
    m_axis.setPointCount(std::int32_t(m_indices.size()));
    if (const Kiv* kiv = getKiv())
        for (std::size_t i = 0; i < m_indices.size(); ++i)
            m_channels[i] = kiv->getParameter(m_indices[i]);
}

void ParameterTable::renumberChannel(std::int32_t oldIndex, std::int32_t newIndex)
{
    // The indices are the table's content: left behind they would name other channels.
    bool moved = false;
    for (std::int16_t& index : m_indices)
        if (index == oldIndex) {
            index = std::int16_t(newIndex);
            moved = true;
        }
    m_axis.renumberChannel(oldIndex, newIndex);
    if (moved)
        resolveChannels();
}

void ParameterTable::renumberTable(std::int32_t oldIndex, std::int32_t newIndex)
{
    m_axis.renumberTable(oldIndex, newIndex);
}

void ParameterTable::renumberOption(std::int32_t oldIndex, std::int32_t newIndex)
{
    renumberDynamicNameOption(oldIndex, newIndex);
    m_axis.renumberOption(oldIndex, newIndex);
}

void ParameterTable::renumberOther(std::int32_t, std::int32_t)
{
}

void ParameterTable::renumberUserScalar(std::int32_t oldIndex, std::int32_t newIndex)
{
    m_axis.renumberUserScalar(oldIndex, newIndex);
}

} // namespace orvocom
