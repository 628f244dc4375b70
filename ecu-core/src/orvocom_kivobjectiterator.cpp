#include "orvocom/orvocom_kivobjectiterator.h"

#include "orvocom/orvocom_ecuitemcollection.h"

namespace orvocom {

void KivObjectIterator::reset(const KivObjects* definition)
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
    const auto kind = KivObjectId(m_kind);
    switch (kind) {
    case EcuRegisterId:
    case SecurityId:
        return m_index >= 0 && m_index < 6 ? m_definition->builtInObject(kind, m_index) : nullptr;
    case LogBufferId:
    case TitleId:
    case CalibrationNameId:
    case AuthorId:
    case SerialNumberId:
    case DataStreamId:
    case FeatureStatId:
    case FeatureCtrlId:
        return m_index == 0 ? m_definition->builtInObject(kind, 0) : nullptr;
    case ProfileId:
        return m_definition->profile(m_index);
    case LogMapTargetId:
        return m_definition->logMapTarget(m_index);
    case VirtualObjectId:
    case UndefinedId:
        return nullptr;
    default:
        break;
    }
    const EcuItemCollection* table = m_definition->itemTable(kind);
    return table ? table->at(m_index) : nullptr;
}

void KivObjectIterator::next()
{
    if (m_kind >= UndefinedId)
        return;
    ++m_index;
    while (m_kind < UndefinedId && !current()) {
        ++m_kind;
        m_index = 0;
    }
    if (m_kind >= UndefinedId) {
        m_kind = UndefinedId;
        m_definition = nullptr;
    }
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

bool operator!=(const KivObjectIterator& a, const KivObjectIterator& b)
{
    const bool aEnd = a.m_kind >= UndefinedId, bEnd = b.m_kind >= UndefinedId;
    if (aEnd && bEnd)
        return false;
    return !(a.m_definition == b.m_definition && a.m_kind == b.m_kind && a.m_index == b.m_index);
}

} // namespace orvocom
