#include "orvocom/orvocom_legacycomstring.h"

#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"

namespace orvocom::legacy {

namespace {

// File versions up to V3.13 (code 14) carry the length inside the scaled-object record.
constexpr std::int32_t LastLengthInRecordVersion = 14;

} // namespace

int ComString::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<ComString>*>(&visitor))
        return target->visit(*this);
    return ComType::accept(visitor);
}

void ComString::serialize(KivArchive& ar)
{
    if (ar.version() > LastLengthInRecordVersion) {
        serializeComType(ar);
        serializeInt16(ar, m_length);
        serializeComTypeTrailer(ar);
        return;
    }
    if (!ar.isLoading()) {
        const std::int32_t kept = userScalarIndex();
        setUserScalarIndex(m_length);
        ComType::serialize(ar);
        setUserScalarIndex(kept);
        return;
    }
    ComType::serialize(ar);
    m_length = std::uint16_t(userScalarIndex() < 0 ? 0 : userScalarIndex());
    setUserScalarIndex(-1);
}

void ComString::fromEcuString(const EcuString& text)
{
    KivItem::setName(text.getDisplayName(nullptr));
    setDataRef(text.dataRef());
    clearRawTypeCache();
    setReadOnly(text.isReadOnly());
    setSigned(text.isSigned());
    m_length = text.length();
}

void ComString::toEcuString(EcuString& text) const
{
    text.KivItem::setName(getDisplayName(nullptr));
    text.setDataRef(dataRef());
    text.setReadOnly(isReadOnly());
    text.setSigned(isSigned());
    text.setLength(m_length);
}

} // namespace orvocom::legacy
