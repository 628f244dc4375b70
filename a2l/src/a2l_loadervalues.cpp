// The loader's steps for memory and values: record layouts, data types, addresses,
// conversions, units, display formats, limits, axes and unit scalars.

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "a2l_loaderA2L.h"
#include "orvo/orvo_units_unit.h"
#include "orvo/orvo_units_unitquantity.h"
#include "orvo/orvo_units_unitsystem.h"
#include "orvocom/orvocom_axes.h"
#include "orvocom/orvocom_axis.h"
#include "orvocom/orvocom_enumeration.h"
#include "orvocom/orvocom_functiontable.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_table.h"
#include "orvocom/orvocom_userscalar.h"

namespace orvocom {

namespace {

constexpr int kValuesNotSupported = A2L::Code::FeatureNotSupported;
constexpr int kRequired = A2L::Code::RequiredObject;
constexpr int kUndeclared = A2L::Code::UndeclaredIdentifier;
constexpr int kFormat = A2L::Code::InvalidFormatString;

orvo::String valuesU(std::string_view text) { return orvo::FromUtf8(std::string(text)); }

orvo::String valuesTr1(const char* text, const std::string& a)
{
    return orvo::translate(orvo::String(text)).arg(a).str();
}

orvo::String valuesTr2(const char* text, const std::string& a, const std::string& b)
{
    return orvo::translate(orvo::String(text)).arg(a).arg(b).str();
}

Axis* axisOf(ComType& object, int index)
{
    if (Table* table = object.asTable())
        return index == 0 ? &table->axis() : nullptr;
    if (Map* map = object.asMap())
        return index == 0 ? &map->xAxis() : index == 1 ? &map->yAxis() : nullptr;
    return nullptr;
}

int axisCount(ComType& object)
{
    return object.asTable() ? 1 : object.asMap() ? 2 : 0;
}

/// A fixed axis 0, 1, 2 … of that many points.
void setPointCount(Axis& axis, std::int32_t count)
{
    axis.setSourceFlags(0);
    axis.setPointCount(count);
    axis.setMaxPointCount(count);
    axis.setFixedStart(Var::fromDouble(0.0));
    axis.setFixedStep(Var::fromDouble(1.0));
}

/// A signed decimal at the start of the text (white space and a sign accepted, reading stops
/// at the first other character); none when no digit leads or it does not fit 32 bits.
std::optional<long> leadingNumber(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return value;
}

} // namespace

// --- data types, byte orders and layouts ---

std::uint32_t a2lRawType(const A2L::DataType& type)
{
    const std::string_view v = type.valueName();
    if (v == "UBYTE") return 0x01;
    if (v == "SBYTE") return 0x81;
    if (v == "UWORD") return 0x02;
    if (v == "SWORD") return 0x82;
    if (v == "ULONG") return 0x04;
    if (v == "SLONG") return 0x84;
    if (v == "A_UINT64") return 0x08;
    if (v == "A_INT64") return 0x88;
    if (v == "FLOAT16_IEEE") return 0x42;
    if (v == "FLOAT32_IEEE") return 0x44;
    if (v == "FLOAT64_IEEE") return 0x48;
    return 0;
}

std::int32_t a2lEndianMode(const A2L::ByteOrder& order)
{
    const std::string_view v = order.valueName();
    if (v == "LITTLE_ENDIAN" || v == "MSB_LAST") return 1;
    if (v == "BIG_ENDIAN" || v == "MSB_FIRST") return 2;
    if (v == "MSB_FIRST_MSW_LAST") return 3;
    if (v == "MSB_LAST_MSW_FIRST") return 4;
    return 0;
}

bool isSupportedRecordLayout(const A2L::RECORD_LAYOUT& r)
{
    if (r.AXIS_PTS_X && r.FNC_VALUES)
        return false;
    return !(r.AXIS_PTS_Y || r.AXIS_PTS_Z || r.AXIS_PTS_4 || r.AXIS_PTS_5 || r.AXIS_RESCALE_X || r.DIST_OP_X ||
             r.DIST_OP_Y || r.DIST_OP_Z || r.DIST_OP_4 || r.DIST_OP_5 || r.IDENTIFICATION || r.NO_RESCALE_X ||
             r.OFFSET_X || r.OFFSET_Y || r.OFFSET_Z || r.OFFSET_4 || r.OFFSET_5 || !r.RESERVED.empty() ||
             r.SHIFT_OP_X || r.SHIFT_OP_Y || r.SHIFT_OP_Z || r.SHIFT_OP_4 || r.SHIFT_OP_5);
}

// --- addresses ---

A2LAddress LoaderA2L::addressOf(const A2L::MEASUREMENT& m) const
{
    A2LAddress a;
    if (const A2L::ECU_ADDRESS* address = m.ECU_ADDRESS.pointer()) {
        if (address->Address.value() != 0xFFFFFFFFu)
            a.address = address->Address.value();
        a.elementSize = std::int32_t(a2lRawType(m.DataType) & 0x0F);
    }
    if (const A2L::ECU_ADDRESS_EXTENSION* ext = m.ECU_ADDRESS_EXTENSION.pointer())
        a.addressExtension = ext->Extension.value();
    return a;
}

namespace {

std::int32_t layoutElementSize(const A2L::RECORD_LAYOUT& layout)
{
    if (const A2L::FNC_VALUES* v = layout.FNC_VALUES.pointer())
        return std::int32_t(a2lRawType(v->DataType) & 0x0F);
    if (const A2L::AXIS_PTS_X* x = layout.AXIS_PTS_X.pointer())
        return std::int32_t(a2lRawType(x->DataType) & 0x0F);
    return 1;
}

} // namespace

A2LAddress LoaderA2L::addressOf(const A2L::CHARACTERISTIC& c, const A2L::RECORD_LAYOUT& layout) const
{
    A2LAddress a;
    if (c.Address.value() != 0xFFFFFFFFu)
        a.address = c.Address.value();
    if (const A2L::ECU_ADDRESS_EXTENSION* ext = c.ECU_ADDRESS_EXTENSION.pointer())
        a.addressExtension = ext->Extension.value();
    a.elementSize = layoutElementSize(layout);
    return a;
}

A2LAddress LoaderA2L::addressOf(const A2L::AXIS_PTS& p, const A2L::RECORD_LAYOUT& layout) const
{
    A2LAddress a;
    if (p.Address.value() != 0xFFFFFFFFu)
        a.address = p.Address.value();
    if (const A2L::ECU_ADDRESS_EXTENSION* ext = p.ECU_ADDRESS_EXTENSION.pointer())
        a.addressExtension = ext->Extension.value();
    a.elementSize = layoutElementSize(layout);
    return a;
}

void LoaderA2L::setAddress(EcuObject& object, const A2LAddress& a)
{
    EcuDataRef ref;
    ref.address = static_cast<std::uint32_t>(a.address);
    // A data type the definition model cannot name still takes one byte.
    ref.size = static_cast<std::uint32_t>(a.elementSize > 0 ? a.elementSize : 1);
    ref.addressExtension = static_cast<std::uint16_t>(a.addressExtension);
    object.setDataRef(ref);
}

void LoaderA2L::setRawType(EcuObject& object, std::uint32_t code)
{
    object.setSigned((code & 0x80) != 0);
    object.setFloatingPointRaw((code & 0x40) != 0);
}

// --- references ---

const A2L::COMPU_METHOD* LoaderA2L::compuMethod(const A2L::Identifier& conversion)
{
    const std::string_view name = conversion.text();
    if (name == "NO_COMPU_METHOD" || !m_module)
        return nullptr;
    if (auto it = m_compuMethodIndex.find(name); it != m_compuMethodIndex.end())
        return it->second;
    A2L::Location location;
    if (const A2L::Token* token = conversion.ownToken())
        location = m_file.tokens().locate(token);
    report(A2L::Message(std::string(name), kUndeclared, location));
    return nullptr;
}

const A2L::RECORD_LAYOUT* LoaderA2L::recordLayout(const A2L::Identifier& deposit)
{
    const std::string_view name = deposit.text();
    if (auto it = m_recordLayoutIndex.find(name); it != m_recordLayoutIndex.end())
        return it->second;
    A2L::Location location;
    if (const A2L::Token* token = deposit.ownToken())
        location = m_file.tokens().locate(token);
    report(A2L::Message(std::string(name), kUndeclared, location));
    return nullptr;
}

// --- conversions ---

void LoaderA2L::setUnitsFromText(ComType& object, const orvo::String& text)
{
    if (text == orvo::String("NO_PHYSICAL_QTY"))
        return;
    orvo::units::UnitID units(text);
    const orvo::units::UnitID& current = object.ownUnits();
    if (units.quantity.empty())
        units.quantity = current.quantity;
    if (units.variant.empty())
        units.variant = current.variant;
    object.setUnits(units);
}

void LoaderA2L::applyConversion(ComType& object, const A2L::COMPU_METHOD& method)
{
    const std::string objectName = orvo::ToUtf8(object.getName());
    const std::string methodName(method.Name.text());
    if (const A2L::REF_UNIT* ref = method.REF_UNIT.pointer()) {
        auto it = m_unitMap.find(ref->Unit.text());
        if (it == m_unitMap.end())
            reportAt(kUndeclared, std::string(ref->Unit.text()), &method);
        else
            setUnitsFromText(object, valuesU(it->second->Display.text()));
    } else if (!method.Unit.text().empty()) {
        setUnitsFromText(object, valuesU(method.Unit.text()));
    }
    if (!method.Format.text().empty())
        object.setFormatText(convertFormat(std::string(method.Format.text()), &method));

    const std::string_view type = method.ConversionType.valueName();
    if (type == "IDENTICAL")
        return;
    if (type == "LINEAR") {
        if (const A2L::COEFFS_LINEAR* k = method.COEFFS_LINEAR.pointer()) {
            object.setMultiplier(Var::fromDouble(k->A.value()));
            object.setOffset(Var::fromDouble(k->B.value()));
        }
        return;
    }
    if (type == "RAT_FUNC") {
        const A2L::COEFFS* k = method.COEFFS.pointer();
        // Only f/b·x - c/b is linear; b of 0 would give an infinite multiplier.
        if (k && k->A.value() == 0.0 && k->D.value() == 0.0 && k->E.value() == 0.0 && k->B.value() != 0.0) {
            object.setMultiplier(Var::fromDouble(k->F.value() / k->B.value()));
            object.setOffset(Var::fromDouble(-k->C.value() / k->B.value()));
        } else {
            reportAt(kValuesNotSupported, valuesTr2("%0 COMPU_METHOD Rational Function %1", objectName, methodName), &method);
        }
        return;
    }
    if (type == "TAB_VERB" || type == "TAB_INTP" || type == "TAB_NOINTP") {
        const A2L::COMPU_TAB_REF* ref = method.COMPU_TAB_REF.pointer();
        if (!ref) {
            reportAt(kRequired, valuesTr1("COMPU_METHOD %0 does not specify COMPU_TAB_REF", methodName), &method);
            return;
        }
        const std::string tableName(ref->ConversionTable.text());
        if (type == "TAB_VERB") {
            std::int32_t index = -1;
            if (auto it = m_enumerations.find(tableName); it != m_enumerations.end())
                index = it->second;
            else if (const A2L::COMPU_VTAB* vtab = m_module->COMPU_VTAB.findByName(tableName))
                index = enumerationFor(*vtab, tableName, vtab->DEFAULT_VALUE.pointer());
            else if (const A2L::COMPU_VTAB_RANGE* range = m_module->COMPU_VTAB_RANGE.findByName(tableName))
                index = enumerationFor(*range, tableName, range->DEFAULT_VALUE.pointer());
            if (index < 0) {
                reportAt(kValuesNotSupported, valuesTr2("%0 COMPU_METHOD %1", objectName, methodName), &method);
                return;
            }
            object.setEnumerationIndex(index);
            return;
        }
        const A2L::COMPU_TAB* tab = m_module->COMPU_TAB.findByName(tableName);
        if (!tab) {
            reportAt(kValuesNotSupported, valuesTr2("%0 COMPU_METHOD %1", objectName, methodName), &method);
            return;
        }
        FunctionTable built;
        FunctionTable* table = &built;
        table->interpolate = type == "TAB_INTP";
        if (const A2L::DEFAULT_VALUE_NUMERIC* d = tab->DEFAULT_VALUE_NUMERIC.pointer()) {
            table->errorValue = Var::fromDouble(d->DisplayValue.value());
            if (const A2L::DEFAULT_VALUE* text = tab->DEFAULT_VALUE.pointer())
                table->errorText = valuesU(text->DisplayString.text());
        }
        for (const auto& pair : tab->Values) {
            FunctionTable::Entry e;
            e.raw = Var::fromDouble(pair.InVal.value());
            e.real = Var::fromDouble(pair.OutVal.value());
            table->entries.push_back(e);
        }
        table->recomputeLimits();
        object.setFunctionTable(table);
        return;
    }
    reportAt(kValuesNotSupported, valuesTr2("%0 COMPU_METHOD %1", objectName, methodName), &method);
}

std::int32_t LoaderA2L::enumerationFor(const A2L::Object& table, const std::string& name,
                                       const A2L::DEFAULT_VALUE* defaultValue)
{
    auto made = std::make_unique<Enumeration>(m_def, valuesU(name));
    Enumeration* e = static_cast<Enumeration*>(m_def->addItem(std::move(made)));
    e->setName(valuesU(name));
    if (defaultValue)
        e->setInvalidText(valuesU(defaultValue->DisplayString.text()));
    if (table.kind() == A2L::COMPU_VTAB::kKind) {
        for (const auto& entry : static_cast<const A2L::COMPU_VTAB&>(table).Values)
            e->addItem(valuesU(entry.OutVal.text()), Var::fromDouble(entry.InVal.value()), Var());
    } else {
        for (const auto& entry : static_cast<const A2L::COMPU_VTAB_RANGE&>(table).Values)
            e->addItem(valuesU(entry.OutVal.text()), Var::fromDouble(entry.InValMin.value()),
                       Var::fromDouble(entry.InValMax.value()));
    }
    m_enumerations[name] = e->getIndex();
    return e->getIndex();
}

// --- display formats ---

orvo::String LoaderA2L::convertFormat(const std::string& text, const A2L::Object* element)
{
    const std::size_t percent = text.find('%');
    const std::size_t point = text.find('.');
    if (percent != 0 || point == std::string::npos) {
        reportAt(kFormat, orvo::translate(orvo::String("Could not convert format")), element);
        return {};
    }
    const std::string lengthText = text.substr(1, point - 1);
    const std::string layoutText = text.substr(point + 1);
    auto exception = [&] {
        reportAt(kFormat, valuesTr1("An exception occurred when parsing format string %0", text), element);
        return orvo::String();
    };
    const std::optional<long> layout = leadingNumber(layoutText);
    if (!layout)
        return exception();
    bool failed = false;
    if (*layout < 0) {
        reportAt(kFormat, valuesTr1("Format layout field may not be a negative number (with format string \"%0\")", text), element);
        failed = true;
    } else if (*layout > 40) {
        reportAt(kFormat, valuesTr1("Format layout field is excessively large (with format string \"%0\")", text), element);
        failed = true;
    }
    std::optional<long> length;
    if (!lengthText.empty()) {
        length = leadingNumber(lengthText);
        if (!length)
            return exception();
        if (*length < 0) {
            reportAt(kFormat, valuesTr1("Format length field may not be a negative number (with format string \"%0\")", text), element);
            failed = true;
        } else if (*length > 80) {
            reportAt(kFormat, valuesTr1("Format length field is excessively large (with format string \"%0\")", text), element);
            failed = true;
        }
    }
    if (failed) {
        reportAt(kFormat, orvo::translate(orvo::String("Could not convert format")), element);
        return {};
    }
    std::string result;
    if (length && *length > *layout)
        result.assign(std::size_t(*length - *layout), '#');
    else
        result = "#";
    if (*layout > 0)
        result += "." + std::string(std::size_t(*layout), '9');
    return orvo::FromUtf8(result);
}

void LoaderA2L::applyFormat(ComType& object, const A2L::FORMAT* format)
{
    if (!format || format->FormatString.text().empty())
        return;
    object.setFormatText(convertFormat(std::string(format->FormatString.text()), format));
}

// --- byte order, bits and limits ---

void LoaderA2L::applyByteOrder(EcuObject& object, const A2L::BYTE_ORDER* order)
{
    if (order)
        object.setEndianMode(a2lEndianMode(order->ByteOrder));
}

void LoaderA2L::applyBitMask(ComType& object, const A2L::BIT_MASK* mask)
{
    if (mask)
        object.setMask(mask->Mask.value());
}

void LoaderA2L::applyBitOperation(EcuObject& object, const A2L::BIT_OPERATION* operation)
{
    if (!operation)
        return;
    const std::int64_t left = operation->LEFT_SHIFT ? operation->LEFT_SHIFT->BitCount.value() : 0;
    const std::int64_t right = operation->RIGHT_SHIFT ? operation->RIGHT_SHIFT->BitCount.value() : 0;
    object.setBitShift(static_cast<std::int16_t>(left - right));
    if (operation->SIGN_EXTEND)
        object.setSigned(true);
}

void LoaderA2L::applyLimits(ComType& object, double lower, double upper)
{
    const Var rawLow = object.realToRaw(Var::fromDouble(lower), Axes::empty());
    const Var rawHigh = object.realToRaw(Var::fromDouble(upper), Axes::empty());
    object.setValidRange(rawLow, rawHigh);
    object.setStoredMinimum(Var::fromDouble(lower));
    object.setStoredMaximum(Var::fromDouble(upper));
}

void LoaderA2L::applyExtendedLimits(ComType& object, const A2L::EXTENDED_LIMITS* limits)
{
    if (!limits)
        return;
    // The model keeps one wider range besides the valid one: the default view range.
    object.setDefaultViewRange(object.realToRaw(Var::fromDouble(limits->LowerLimit.value()), Axes::empty()),
                               object.realToRaw(Var::fromDouble(limits->UpperLimit.value()), Axes::empty()));
}

// --- units ---

void LoaderA2L::unitsFromAnnotations(ComType& object, const A2L::List<A2L::ANNOTATION>& annotations)
{
    std::optional<orvo::String> unitId, quantity, variant;
    for (const A2L::ANNOTATION& a : annotations) {
        const A2L::ANNOTATION_ORIGIN* origin = a.ANNOTATION_ORIGIN.pointer();
        const A2L::ANNOTATION_LABEL* label = a.ANNOTATION_LABEL.pointer();
        if (!origin || !label)
            continue;
        const std::string_view kind = origin->Origin.text();
        if (kind == "UnitID")
            unitId = valuesU(label->Label.text());
        else if (kind == "UnitQuantity")
            quantity = valuesU(label->Label.text());
        else if (kind == "UnitGroup")
            variant = valuesU(label->Label.text());
    }
    orvo::units::UnitID units = object.ownUnits();
    if (unitId) {
        const orvo::units::UnitID read(*unitId);
        if (!read.unit.empty() || !read.quantity.empty())
            units = read;
    } else {
        if (quantity)
            units.quantity = *quantity;
        if (variant)
            units.variant = *variant;
    }
    if (!(units == object.ownUnits()))
        object.setUnits(units);
}

void LoaderA2L::attachUnitScalar(ComType& object)
{
    orvo::units::UnitID units = object.ownUnits();
    if (units.unit.empty() || !m_options.unitSystem)
        return;
    const orvo::units::UnitSystem& system = *m_options.unitSystem;
    system.resolve(units);
    const orvo::units::UnitQuantity* quantity = nullptr;
    const orvo::units::Unit* unit = system.findUnit(units, &quantity);
    if (units.quantity.empty() || !unit || !quantity)
        return;
    const orvo::String display = quantity->displayName();
    orvo::String name = !units.variant.empty() ? units.variant
                                               : display + orvo::String(" [") + unit->symbol + orvo::String("]");
    for (int n = 2;; ++n) {
        auto it = m_unitScalarNames.find(name);
        if (it == m_unitScalarNames.end()) {
            m_unitScalarNames.emplace(name, units);
            break;
        }
        if (it->second == units)
            break;
        name = display + orvo::String(std::to_wstring(n));
    }
    const orvo::String scalarName = name + orvo::translate(orvo::String(" Scalar"));
    UserScalar* scalar = m_def->findUserScalar(scalarName);
    if (!scalar) {
        auto first = std::make_unique<UserScalar>(m_def, scalarName);
        auto second = std::make_unique<UserScalar>(m_def, name);
        first->setUnits(units);
        second->setUnits(units);
        first->setFractional(true);
        second->setFractional(true);
        scalar = static_cast<UserScalar*>(m_def->addItem(std::move(first)));
        scalar->setName(scalarName);
        UserScalar* target = static_cast<UserScalar*>(m_def->addItem(std::move(second)));
        target->setName(name);
        scalar->setChainedScalarIndex(target->getIndex());
    }
    object.setUserScalarIndex(scalar->getIndex());
}

// --- the maker's IF_DATA block ---

void LoaderA2L::readVendorIfData(ComType& object, const A2L::List<A2L::IF_DATA>& ifData)
{
    for (const A2L::IF_DATA& block : ifData) {
        if (!block.isGeneric() || block.name() != "ORVO")
            continue;
        if (auto base = ifdata::textOf(ifdata::taggedValue(block.generic, "BASE"))) {
            if (*base == "HEX" || *base == "BINARY") {
                object.setFormatText(orvo::String());
                object.setFractional(false);
                object.setDisplayFormat(*base == "HEX" ? 1 : 2);
            }
        }
        if (auto format = ifdata::textOf(ifdata::taggedValue(block.generic, "FORMAT")))
            object.setFormatText(orvo::FromUtf8(*format));
    }
}

// --- axes ---

bool LoaderA2L::axesFromMatrixDim(ComType& object, const A2L::MATRIX_DIM& dim)
{
    std::vector<std::int32_t> counts;
    for (const auto& v : dim.Dimensions)
        if (v.value() > 1)
            counts.push_back(v.value());
    if (int(counts.size()) != axisCount(object)) {
        reportAt(kValuesNotSupported, std::string("Matrix size does not match object dimensions"), &dim);
        return false;
    }
    for (std::size_t i = 0; i < counts.size(); ++i)
        setPointCount(*axisOf(object, int(i)), counts[i]);
    return true;
}

bool LoaderA2L::importAxes(ComType& object, const A2L::MEASUREMENT& m)
{
    if (const A2L::MATRIX_DIM* dim = m.MATRIX_DIM.pointer())
        return axesFromMatrixDim(object, *dim);
    if (const A2L::ARRAY_SIZE* size = m.ARRAY_SIZE.pointer())
        if (size->Number.value() != 1)
            if (Axis* axis = axisOf(object, 0))
                setPointCount(*axis, size->Number.value());
    return true;
}

bool LoaderA2L::importCharacteristicAxes(ComType& object, const A2L::CHARACTERISTIC& c, const A2L::RECORD_LAYOUT&)
{
    const std::string_view type = c.Type.valueName();
    if (type == "VALUE" || type == "ASCII")
        return true;
    if (c.AXIS_DESCR.empty()) {
        if (const A2L::MATRIX_DIM* dim = c.MATRIX_DIM.pointer())
            return axesFromMatrixDim(object, *dim);
        if (type == "VAL_BLK" && c.NUMBER) {
            if (Axis* axis = axisOf(object, 0)) {
                setPointCount(*axis, c.NUMBER->Number.value());
                return true;
            }
        }
        return false;
    }
    if (int(c.AXIS_DESCR.size()) != axisCount(object)) {
        reportAt(kValuesNotSupported, std::string("AXIS_DESCR size does not match object dimensions"), c.MATRIX_DIM.pointer());
        return false;
    }
    for (std::size_t i = 0; i < c.AXIS_DESCR.size(); ++i)
        if (!importAxisDescr(object, *axisOf(object, int(i)), c.AXIS_DESCR[i]))
            return false;
    return true;
}

bool LoaderA2L::importAxisDescr(ComType&, Axis& axis, const A2L::AXIS_DESCR& d)
{
    setPointCount(axis, d.MaxAxisPoints.value());

    const std::string inputName(d.InputQuantity.text());
    const Parameter* input = nullptr;
    if (inputName != "NO_INPUT_QUANTITY") {
        EcuObject* found = findMeasurement(inputName);
        if (!found) {
            reportAt(kUndeclared, orvo::translate(orvo::String("Input Quantity: ")) + orvo::FromUtf8(inputName),
                     &d.InputQuantity);
        } else if (!(input = found->asParameter())) {
            reportAt(kRequired, valuesTr1("Referenced Input Quantity %0 was not mapped to a measurement", inputName),
                     &d.InputQuantity);
        }
    }

    auto breakpointTable = [&](EcuObject* found, const A2L::Object& reference, const char* notTable) {
        Table* table = found->asTable();
        if (!table) {
            reportAt(kRequired, std::string(notTable), &reference);
            return false;
        }
        const std::int32_t current = table->getAxisChannelIndex();
        if (current >= 0 && input && current != input->getIndex()) {
            const Parameter* other = m_def->getParameter(current);
            reportAt(kRequired,
                     valuesTr2("Breakpoint table already has an input \"%0\" that differs from Input Quantity \"%1\"",
                         other ? orvo::ToUtf8(other->getDisplayName()) : std::string(), inputName),
                     &reference);
        } else if (current < 0 && input) {
            table->setSourceIndex(input->getIndex());
        }
        axis.setSourceMode(Axis::TableMode);
        axis.setSourceIndex(table->getIndex());
        return true;
    };

    const std::string_view attribute = d.Attribute.valueName();
    if (attribute == "RES_AXIS" || attribute == "STD_AXIS") {
        reportAt(kValuesNotSupported, std::string(attribute), &d.Attribute);
        return false;
    }
    if (attribute == "COM_AXIS") {
        const A2L::AXIS_PTS_REF* ref = d.AXIS_PTS_REF.pointer();
        if (!ref) {
            reportAt(kValuesNotSupported, std::string("COM_AXIS without AXIS_PTS_REF"), &d.Attribute);
            return false;
        }
        EcuObject* found = findAxisPts(ref->AxisPoints.text());
        if (!found) {
            reportAt(kUndeclared, std::string(ref->AxisPoints.text()), ref);
            return false;
        }
        if (!breakpointTable(found, *ref, "Referenced object is not a table"))
            return false;
    } else if (attribute == "CURVE_AXIS") {
        if (const A2L::CURVE_AXIS_REF* ref = d.CURVE_AXIS_REF.pointer()) {
            EcuObject* found = findCharacteristic(ref->CurveAxis.text());
            if (!found) {
                reportAt(kUndeclared, std::string(ref->CurveAxis.text()), ref);
                return false;
            }
            if (!breakpointTable(found, *ref, "Referenced object is not a curve"))
                return false;
        }
    } else if (attribute == "FIX_AXIS") {
        if (input)
            axis.setSourceIndex(input->getIndex());
        if (const A2L::FIX_AXIS_PAR_LIST* list = d.FIX_AXIS_PAR_LIST.pointer()) {
            std::vector<Var> points;
            for (const auto& v : list->AxisPtsValues)
                points.push_back(Var::fromDouble(v.value()));
            axis.setFixedValues(std::move(points));
        } else if (const A2L::FIX_AXIS_PAR* par = d.FIX_AXIS_PAR.pointer()) {
            reportAt(kValuesNotSupported, std::string("FIX_AXIS_PAR"), par);
            return false;
        } else if (const A2L::FIX_AXIS_PAR_DIST* dist = d.FIX_AXIS_PAR_DIST.pointer()) {
            axis.setPointCount(dist->NumberAPo.value());
            axis.setMaxPointCount(dist->NumberAPo.value());
            axis.setFixedStart(Var::fromDouble(dist->Offset.value()));
            axis.setFixedStep(Var::fromDouble(dist->Distance.value()));
        } else {
            reportAt(kValuesNotSupported, std::string("FIX_AXIS parameters not specified (FIX_AXIS_PAR_?)"), &d);
            return false;
        }
    }
    if (const A2L::FORMAT* format = d.FORMAT.pointer())
        if (!format->FormatString.text().empty())
            axis.setFormatText(convertFormat(std::string(format->FormatString.text()), format));
    return true;
}

} // namespace orvocom
