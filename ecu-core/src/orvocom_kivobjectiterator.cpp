#include "orvocom/orvocom_kivobjectiterator.h"

#include "orvocom/orvocom_datastream.h"
#include "orvocom/orvocom_eculogbuffer.h"
#include "orvocom/orvocom_ecuregister.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_logmap.h"
#include "orvocom/orvocom_securitychar.h"

namespace orvocom {

void KivObjectIterator::reset(const Kiv* definition)
{
    m_definition = definition;
    m_kind = definition ? EcuRegisterId : UndefinedId;
    m_index = 0;
    skipEmpty();
}

MetaObject* KivObjectIterator::current() const
{
    if (!m_definition || m_kind >= UndefinedId || (!m_kinds.empty() && !m_kinds.count(m_kind)))
        return nullptr;
    const Kiv& k = *m_definition;
    const auto kind = KivObjectId(m_kind);
    switch (kind) {
    case EcuRegisterId:
        return k.getRegister(m_index);
    case SecurityId:
        return k.getSecurityChar(m_index);
    case LogBufferId:
        return m_index == 0 ? k.getLogBuffer() : nullptr;
    case TitleId:
    case CalibrationNameId:
    case AuthorId:
    case SerialNumberId:
    case FeatureStatId:
    case FeatureCtrlId:
        return m_index == 0 ? k.getFixedString(kind) : nullptr;
    case DataStreamId:
        return m_index == 0 ? k.getDataStream() : nullptr;
    case LogMapTargetId:
        return k.getLogMapTarget(m_index);
    case VirtualObjectId:
    case UndefinedId:
        return nullptr;
    default:
        break;
    }
    const EcuItemCollection* table = k.table(kind);
    return table ? table->at(m_index) : nullptr;
}

void KivObjectIterator::next()
{
    if (m_kind >= UndefinedId)
        return;
    ++m_index;
    skipEmpty();
}

void KivObjectIterator::skipEmpty()
{
    while (m_kind < UndefinedId && !current()) {
        ++m_kind;
        m_index = 0;
    }
    if (m_kind >= UndefinedId) {
        m_kind = UndefinedId;
        m_definition = nullptr;
    }
}

bool operator==(const KivObjectIterator& a, const KivObjectIterator& b)
{
    const bool aEnd = a.m_kind >= UndefinedId, bEnd = b.m_kind >= UndefinedId;
    if (aEnd || bEnd)
        return aEnd && bEnd;
    return a.m_definition == b.m_definition && a.m_kind == b.m_kind && a.m_index == b.m_index;
}

} // namespace orvocom
