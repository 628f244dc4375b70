#include "orvocom/comms/orvocom_comms_channelconverter.h"

#include <algorithm>

#include "orvo/orvocom_ecuraw.h"
#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_axes.h"
#include "orvocom/orvocom_ecuobject.h"

namespace orvocom {

ChannelValueConverter::ChannelValueConverter(const EcuObject* object) : m_object(object)
{
    if (!object || !object->dataRef().hasAddress())
        return;
    m_code = object->dataRef();
    m_codec = object->layout();
    m_rawType = object->getRawType();
    m_rawBytes = std::min<std::uint32_t>(Var::size(m_rawType), 8);
    if (m_rawBytes == 0)
        m_rawBytes = std::min<std::uint32_t>(std::max<std::uint32_t>(m_code.size, 1), 8);
    m_valid = true;
}

std::int64_t ChannelValueConverter::rawValue(const std::uint8_t* bytes, std::size_t count) const
{
    if (!m_valid || count < m_rawBytes)
        return 0;
    const EcuRaw raw(bytes, std::uint8_t(m_rawBytes));
    const Var v(m_codec.decode(raw.payload()), m_rawType);
    return v.toInt64();
}

std::int64_t ChannelValueConverter::value(const std::uint8_t* bytes, std::size_t count) const
{
    const EcuObject* object = m_object.get();
    if (!m_valid || !object || count < m_rawBytes)
        return rawValue(bytes, count);
    const Var raw = object->decodeRaw(EcuRaw(bytes, std::uint8_t(m_rawBytes)));
    const Var real = object->rawToReal(raw, Axes());
    if (real.isUndefined())
        return raw.toInt64();
    return real.toInt64();
}

std::vector<std::uint8_t> ChannelValueConverter::encode(double value) const
{
    const EcuObject* object = m_object.get();
    if (!m_valid || !object)
        return {};
    const Var raw = object->realToRaw(Var::fromDouble(value), Axes());
    const EcuRaw bytes = object->makeRaw(raw.isUndefined() ? std::uint64_t(value) : raw.payload, raw.type);
    std::vector<std::uint8_t> out(bytes.length());
    bytes.copyTo(out.data());
    return out;
}

} // namespace orvocom
