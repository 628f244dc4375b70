// User scalars in the definition file: the typed record from V3.30, the padded and then grown
// record before it, and the small fixed record of the oldest versions.

#include "orvocom/orvocom_userscalar.h"

#include "orvo/orvo_archive.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"

namespace orvocom {

namespace {

// Record fields by first version (code).
constexpr std::int32_t FirstPaddingFreeVersion = 17;
constexpr std::int32_t FirstDynamicUnitsVersion = 28;
constexpr std::int32_t FirstFormatTextVersion = 30;
constexpr std::int32_t FirstTypedVersion = 31;
constexpr std::int32_t FirstItemPartVersion = 34;
constexpr std::size_t PaddedRecordSize = 207;

void moveFlag(KivArchive& ar, bool& value)
{
    std::uint8_t b = value ? 1 : 0;
    ar.moveBytes(&b, 1);
    value = b != 0;
}

void moveDouble(KivArchive& ar, Var& value)
{
    serializeLegacyDouble(ar, value);
}

void moveTable(KivArchive& ar, FunctionTableRef& table, bool typed)
{
    if (typed) {
        if (ar.isLoading()) {
            FunctionTableRef read(new FunctionTable);
            read->serialize(ar);
            table = std::move(read);
        } else if (table) {
            table->serialize(ar);
        } else {
            FunctionTable().serialize(ar);
        }
        return;
    }
    if (ar.isLoading()) {
        FunctionTableRef read = FunctionTable::readArrays(ar);
        if (!read)
            throw orvo::ArchiveReadFailException();
        table = std::move(read);
    } else if (table) {
        table->writeArrays(ar);
    } else {
        FunctionTable().writeArrays(ar);
    }
}

void warnLostFields(const UserScalar& scalar, KivArchive& ar)
{
    const std::int32_t v = ar.version();
    const auto warn = [&ar](bool lost, const char* text) {
        if (lost)
            ar.warn(orvo::translate(text));
    };
    warn(v < FirstDynamicUnitsVersion && scalar.dynamicScalarOptionIndex() >= 0,
         "Dynamic user scalar units cannot be stored in Kiv file versions < 3.27");
    if (v < FirstFormatTextVersion && !scalar.getFormatText().empty()) {
        orvo::String t(orvo::translate("%0: Format strings cannot be stored for User Scalars in Kiv file versions < 3.29"));
        t.Replace(L"%0", scalar.getName());
        ar.warn(t);
    }
    warn(v < FirstItemPartVersion && scalar.hidden(), "User Scalar Hidden flag not supported in Kiv file versions < 3.33");
    warn(v < FirstItemPartVersion && !scalar.attributes().empty(), "User Scalar Attributes not supported in Kiv file versions < 3.33");
    warn(v < FirstItemPartVersion && !scalar.identifier().empty(),
         "User Scalar: 'Identifier' field not supported in KIV versions prior to 3.33");
    warn(v < FirstItemPartVersion && !scalar.longIdentifier().empty(),
         "User Scalar: 'LongIdentifier' field not supported in KIV versions prior to 3.33");
    warn(v < FirstItemPartVersion && !scalar.displayIdentifier().empty(),
         "User Scalar: 'DisplayIdentifier' field not supported in KIV versions prior to 3.33");
}

} // namespace

void UserScalar::serialize(KivArchive& ar)
{
    const std::int32_t v = ar.version();
    const bool loading = ar.isLoading();
    if (!loading)
        warnLostFields(*this, ar);
    orvo::String name = getName();
    std::int32_t dynamic = m_dynamicScalarOptionIndex;
    if (v >= FirstTypedVersion) {
        ar.moveText(name);
        serializeUnits(ar, m_units);
        serializeTyped(ar, m_fixedScalar);
        serializeTyped(ar, m_fixedOffset);
        moveFlag(ar, m_active);
        moveFlag(ar, m_fractional);
        serializeTyped(ar, m_scalarParam);
        serializeTyped(ar, m_scalarAddend);
        moveFlag(ar, m_scalarMultiplies);
        serializeInt32(ar, m_scalarOptionIndex);
        serializeTyped(ar, m_offsetParam);
        serializeTyped(ar, m_offsetAddend);
        moveFlag(ar, m_offsetMultiplies);
        serializeInt32(ar, m_offsetOptionIndex);
        serializeInt32(ar, m_chainedScalarIndex);
        moveFlag(ar, m_usesTable);
        if (m_usesTable)
            moveTable(ar, m_table, true);
        serializeInt32(ar, dynamic);
        ar.moveText(m_formatText);
        if (v >= FirstItemPartVersion) {
            moveFlag(ar, m_hidden);
            serializeItemPart(ar);
        }
    } else {
        const std::size_t start = ar.position();
        ar.serializeTextOrFixed(name, 20);
        serializeUnits(ar, m_units);
        double scalar = m_fixedScalar.toDouble();
        double offset = m_fixedOffset.toDouble();
        ar.serializeFloat(scalar);
        ar.serializeFloat(offset);
        moveFlag(ar, m_active);
        moveFlag(ar, m_fractional);
        moveFlag(ar, m_usesTable);
        moveDouble(ar, m_scalarParam);
        moveDouble(ar, m_scalarAddend);
        moveFlag(ar, m_scalarMultiplies);
        serializeInt32(ar, m_scalarOptionIndex);
        moveDouble(ar, m_offsetParam);
        moveDouble(ar, m_offsetAddend);
        moveFlag(ar, m_offsetMultiplies);
        serializeInt32(ar, m_offsetOptionIndex);
        serializeInt32(ar, m_chainedScalarIndex);
        if (v < FirstPaddingFreeVersion) {
            const std::size_t used = ar.position() - start;
            if (used < PaddedRecordSize) {
                std::uint8_t padding[PaddedRecordSize] = {};
                ar.moveBytes(padding, PaddedRecordSize - used);
            }
        }
        if (v >= FirstDynamicUnitsVersion)
            serializeInt32(ar, dynamic);
        if (v >= FirstFormatTextVersion)
            ar.moveText(m_formatText);
        if (m_usesTable)
            moveTable(ar, m_table, false);
        if (loading) {
            m_fixedScalar = Var::fromDouble(scalar);
            m_fixedOffset = Var::fromDouble(offset);
        }
    }
    if (!loading)
        return;
    KivItem::setName(name);
    // A chain is checked when the whole table is there; the file holds indexes only.
    m_dynamicScalarOptionIndex = dynamic < 0 ? -1 : dynamic;
    if (m_scalarOptionIndex < 0)
        m_scalarOptionIndex = -1;
    if (m_offsetOptionIndex < 0)
        m_offsetOptionIndex = -1;
    if (m_chainedScalarIndex < 0)
        m_chainedScalarIndex = -1;
    setFormatText(m_formatText);
    changed();
}

void UserScalar::serializeLegacyRecord(KivArchive& ar)
{
    orvo::String name = getName();
    orvo::String units = m_units.unit;
    double scalar = m_fixedScalar.toDouble();
    double offset = m_fixedOffset.toDouble();
    ar.serializeFixedText(name, 20);
    ar.serializeFixedText(units, 6);
    ar.serializeFloat(scalar);
    ar.serializeFloat(offset);
    std::uint8_t ignored = 0;
    ar.moveBytes(&ignored, 1);
    bool fractional = m_fractional;
    bool usesTable = m_usesTable;
    moveFlag(ar, fractional);
    moveFlag(ar, usesTable);
    if (!ar.isLoading()) {
        warnLostFields(*this, ar);
        if (usesTable)
            moveTable(ar, m_table, false);
        return;
    }
    FunctionTableRef table;
    if (usesTable)
        moveTable(ar, table, false);
    setFromLegacy(name, units, fractional, usesTable, scalar, offset);
    m_table = table;
    changed();
}

} // namespace orvocom
