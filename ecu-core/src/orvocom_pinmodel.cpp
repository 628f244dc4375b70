#include "orvocom/orvocom_pinmodel.h"

#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_pinoutmodel.h"

#include <cmath>
#include <limits>

namespace orvocom {

namespace {

using Ext = EcuDefExtension;

const orvo::String InvertedSuffix(L" (Inverted)");

orvo::String pinEntryText(const wchar_t* pattern, std::int64_t n)
{
    return orvo::String(pattern).arg(n).str();
}

bool sameLabelText(const orvo::String& a, const orvo::String& b)
{
    return a.length() == b.length() && a.CmpNoCase(b) == 0;
}

// Empty 0, "Switch..." 1, "Switches..." 2, anything else 3.
int switchNameRank(const orvo::String& name)
{
    if (name.empty())
        return 0;
    if (orvo::StartsWith(name, orvo::String(L"Switches")))
        return 2;
    if (orvo::StartsWith(name, orvo::String(L"Switch")))
        return 1;
    return 3;
}

std::int32_t optionValueAsInt32(const Option& option, ICalibration* cal)
{
    const Var v = option.readReal(Axes::empty(), nullptr, cal);
    if (!v.isFloating())
        return std::int32_t(std::uint32_t(v.payload));
    const double d = v.toDouble();
    if (std::isnan(d))
        return 0;
    if (!(d > -2147483649.0 && d < 2147483648.0))
        return d > 0 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
    return std::int32_t(d);
}

Ext::OptionalInt presentNumber(std::int32_t value)
{
    return Ext::OptionalInt{true, value};
}

} // namespace

PinModel::PinModel(ICalibration* calibration) : m_calibration(calibration)
{
    m_byValue.max_load_factor(1.0f);
    m_byValue.rehash(8);
    if (calibration) {
        m_changesConnection = calibration->changes.connect([this](const ICalibration::Changes&) { invalidate(); });
        m_pinoutConnection = calibration->pinoutChanged.connect([this] { rebuild(); });
    }
}

PinModel::~PinModel() = default;

int PinModel::rowCount(const orvo::ModelIndex&) const
{
    return int(m_rows.size());
}

int PinModel::columnCount(const orvo::ModelIndex&) const
{
    return 3;
}

orvo::String PinModel::columnName(int column, const orvo::ModelIndex&) const
{
    switch (column) {
    case 0: return itemTitle();
    case 1: return orvo::translate(L"Routing");
    case 2: return orvo::translate(L"Connector Pin");
    default: return orvo::String();
    }
}

orvo::String PinModel::text(const orvo::ModelIndex& index, int role) const
{
    if (!isValid(index))
        return orvo::String();
    const Row* row = rowAt(index.row());
    if (!row)
        return orvo::String();
    if (role == RoleCellText) {
        switch (index.column()) {
        case 0: return row->label;
        case 1: return row->usage.users;
        case 2: return row->connectorPin;
        default: return orvo::String();
        }
    }
    if (role == RoleToolTip)
        return row->usage.errors.empty() ? row->usage.users : row->usage.errors;
    return orvo::String();
}

bool PinModel::cellColour(const orvo::ModelIndex& index, int role, std::uint32_t& colour) const
{
    if (!isValid(index))
        return false;
    const Row* row = rowAt(index.row());
    if (!row || !row->usage.conflict)
        return false;
    if (role == RoleBackground) {
        colour = row->usage.colour;
        return true;
    }
    if (role == RoleTextColour) {
        colour = contrastColourFor(row->usage.colour);
        return true;
    }
    return false;
}

int PinModel::indexOfValue(std::int32_t value) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].value == value)
            return int(i);
    if (value < 0 && value != std::numeric_limits<std::int32_t>::min())
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].value == -value)
                return int(i);
    return -1;
}

const PinModel::Row* PinModel::rowAt(int row) const
{
    m_dirty = false;
    if (row < 0 || std::size_t(row) >= m_rows.size())
        return nullptr;
    Row& r = m_rows[std::size_t(row)];
    if (!r.usage.computed)
        computeRowUsage(r);
    return &r;
}

std::int32_t PinModel::valueAt(int row) const
{
    return row >= 0 && std::size_t(row) < m_rows.size() ? m_rows[std::size_t(row)].value : 0;
}

orvo::String PinModel::valueToText(std::int64_t value) const
{
    const auto found = value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()
                           ? m_byValue.find(std::int32_t(value))
                           : m_byValue.end();
    if (found == m_byValue.end())
        return orvo::String(std::to_wstring(value));
    const orvo::String& label = m_rows[found->second].label;
    if (isInverted(std::int32_t(value)))
        return orvo::String(L"!%0 (Inverted)").arg(label).str();
    return label;
}

std::int64_t PinModel::textToValue(const orvo::String& text) const
{
    for (const Row& row : m_rows)
        if (sameLabelText(row.label, text))
            return row.value;
    if (!orvo::StartsWith(text, orvo::String(L"!")))
        return 0;
    orvo::String rest(text.Mid(1));
    if (rest.length() >= InvertedSuffix.length() &&
        sameLabelText(orvo::String(rest.Right(InvertedSuffix.length())), InvertedSuffix))
        rest = orvo::String(rest.Left(rest.length() - InvertedSuffix.length()));
    for (const Row& row : m_rows)
        if (sameLabelText(row.label, rest))
            return -std::int64_t(row.value);
    return 0;
}

void PinModel::addComputedRow(Row row)
{
    computeRowUsage(row);
    m_rows.push_back(std::move(row));
}

void PinModel::finishRebuild()
{
    m_byValue.clear();
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_byValue.emplace(m_rows[i].value, i);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const std::int32_t value = m_rows[i].value;
        if (value != std::numeric_limits<std::int32_t>::min())
            m_byValue.emplace(-value, i);
    }
    notifyReset();
}

void PinModel::usageFor(Row& row, const Ext::Pin* pin, const Ext::Pin& made) const
{
    row.usage.compute(m_calibration.get(), pin ? *pin : made);
}

void PinModel::invalidate()
{
    if (m_dirty)
        return;
    m_dirty = true;
    for (Row& row : m_rows) {
        row.usage.reset();
        row.connectorPin.clear();
    }
}

// ---- analogue channels

A2DPinModel::A2DPinModel(ICalibration* calibration) : PinModel(calibration)
{
    rebuild();
}

void A2DPinModel::rebuild()
{
    m_rows.clear();
    m_minimum = 0;
    m_maximum = 127;
    const Kiv* kiv = calibration() ? calibration()->getKiv() : nullptr;
    for (std::int32_t i = 0; kiv && i <= 127; ++i) {
        const Parameter* channel = kiv->findAnalogInput(i);
        if (!channel)
            break;
        Row row;
        row.value = i;
        row.name = channel->getDisplayName(calibration());
        row.object = channel;
        const orvo::String inputName = channel->getAttribute(orvo::String(L"input_name"));
        row.label = orvo::String(L"A%0: %1").arg(std::int64_t(i)).arg(inputName.empty() ? row.name : inputName).str();
        addComputedRow(std::move(row));
    }
    finishRebuild();
}

void A2DPinModel::computeRowUsage(Row& row) const
{
    row.connectorPin.clear();
    const auto ext = calibration() ? calibration()->getPinout() : nullptr;
    if (!ext)
        return;
    row.usage.reset();
    const Ext::Pin* pin = ext->findPinByA2D(row.value);
    if (pin)
        row.connectorPin = orvo::FromUtf8(pin->id);
    Ext::Pin made;
    made.a2d = presentNumber(row.value);
    usageFor(row, pin, made);
}

// ---- output pins

OutPinModel::OutPinModel(ICalibration* calibration) : PinModel(calibration)
{
    rebuild();
}

void OutPinModel::rebuild()
{
    m_rows.clear();
    m_minimum = -128;
    m_maximum = 127;
    Row unassigned;
    unassigned.name = unassigned.label = orvo::translate(L"Unassigned");
    m_rows.push_back(std::move(unassigned));
    for (std::int32_t c = 1; c <= 126; ++c) {
        Row row;
        row.value = c;
        row.name = row.label = pinEntryText(L"O%0", c);
        addComputedRow(std::move(row));
    }
    finishRebuild();
}

void OutPinModel::computeRowUsage(Row& row) const
{
    row.connectorPin.clear();
    const auto ext = calibration() ? calibration()->getPinout() : nullptr;
    if (!ext)
        return;
    const Ext::Pin* pin = ext->findPinByOutPin(row.value);
    if (pin)
        row.connectorPin = orvo::FromUtf8(pin->id);
    if (!pin && row.value == 0) {
        row.usage.computed = true;
        return;
    }
    Ext::Pin made;
    made.outPin = presentNumber(row.value);
    usageFor(row, pin, made);
}

// ---- PWM channels

PwmPinModel::PwmPinModel(ICalibration* calibration) : PinModel(calibration)
{
    rebuild();
}

void PwmPinModel::rebuild()
{
    m_rows.clear();
    Row unassigned;
    unassigned.name = unassigned.label = orvo::translate(L"Unassigned");
    m_rows.push_back(std::move(unassigned));
    const Kiv* kiv = calibration() ? calibration()->getKiv() : nullptr;
    for (std::int32_t f = 1; kiv && f < std::numeric_limits<std::int32_t>::max(); ++f) {
        const Option* plain = kiv->findOption(pinEntryText(L"PWM%0", f));
        const Option* routed = kiv->findOption(pinEntryText(L"Out PWM%0", f));
        if (!plain && !routed)
            break;
        Row row;
        row.value = f;
        row.name = row.label = pinEntryText(L"PWM %0", f);
        row.selector = routed;
        addComputedRow(std::move(row));
    }
    const std::int32_t n = std::int32_t(m_rows.size()) - 1;
    m_minimum = -n;
    m_maximum = n;
    finishRebuild();
}

void PwmPinModel::computeRowUsage(Row& row) const
{
    row.connectorPin.clear();
    const auto ext = calibration() ? calibration()->getPinout() : nullptr;
    if (!ext)
        return;
    if (row.value == 0) {
        row.usage.computed = true;
        return;
    }
    Ext::Pin made;
    made.pwm = presentNumber(row.value);
    if (const Ext::Pin* pin = ext->findPinByPwm(row.value)) {
        row.connectorPin = orvo::FromUtf8(pin->id);
        if (pin->outPin.set)
            row.connectorPin += pinEntryText(L" (O%0)", pin->outPin.value);
        usageFor(row, pin, made);
        return;
    }
    if (!row.selector) {
        usageFor(row, nullptr, made);
        return;
    }
    const std::int32_t o = optionValueAsInt32(*row.selector, calibration());
    if (const Ext::Pin* pin = ext->findPinByOutPin(o)) {
        row.connectorPin = orvo::FromUtf8(pin->id) + pinEntryText(L" (O%0)", o);
        usageFor(row, pin, made);
        return;
    }
    if (o != 0) {
        row.connectorPin = pinEntryText(L"(O%0)", o);
        made.outPin = presentNumber(o);
    }
    usageFor(row, nullptr, made);
}

// ---- switch inputs

SwitchModel::SwitchModel(ICalibration* calibration) : PinModel(calibration)
{
    rebuild();
}

void SwitchModel::rebuild()
{
    m_rows.clear();
    m_minimum = -128;
    m_maximum = 127;
    Row off;
    off.name = off.label = orvo::translate(L"Always OFF");
    off.shortText = orvo::translate(L"OFF");
    m_rows.push_back(std::move(off));
    Row on;
    on.value = -128;
    on.name = on.label = orvo::translate(L"Always ON");
    on.shortText = orvo::translate(L"ON");
    m_rows.push_back(std::move(on));

    ICalibration* cal = calibration();
    const Kiv* kiv = cal ? cal->getKiv() : nullptr;
    std::int32_t n = 1;
    for (std::int32_t h = 1; kiv && h <= 17; ++h) {
        const Parameter* channel = kiv->findParameter(pinEntryText(L"Switches#%0", h));
        if (!channel)
            continue;
        const std::vector<const EcuObject*> others = channel->sameAddressObjects();
        const std::uint32_t bits = std::min<std::uint32_t>(64, 8u * channel->dataRef().size);
        for (std::uint32_t b = 0; b < bits; ++b, ++n) {
            const std::uint64_t mask = std::uint64_t(1) << b;
            Row row;
            row.value = n;
            row.label = pinEntryText(L"S%0", n);
            for (const EcuObject* other : others) {
                orvo::String name;
                if (other->bitMask() == 0)
                    name = other->getDisplayName(cal) + pinEntryText(L", Bit %0", b);
                else if (other->bitMask() == mask)
                    name = other->getDisplayName(cal);
                else
                    continue;
                if (switchNameRank(row.name) < switchNameRank(name)) {
                    row.label = pinEntryText(L"S%0", n) + L": " + name;
                    row.name = std::move(name);
                    row.namingMask = other->bitMask();
                }
            }
            row.object = channel;
            row.bitMask = mask;
            addComputedRow(std::move(row));
        }
    }
    finishRebuild();
}

void SwitchModel::computeRowUsage(Row& row) const
{
    row.connectorPin.clear();
    const auto ext = calibration() ? calibration()->getPinout() : nullptr;
    if (!ext)
        return;
    row.usage.reset();
    const Ext::Pin* pin = ext->findPinBySwitch(row.value);
    if (pin)
        row.connectorPin = orvo::FromUtf8(pin->id);
    if (!pin && row.value == 0) {
        row.usage.computed = true;
        return;
    }
    Ext::Pin made;
    made.swt = presentNumber(row.value);
    usageFor(row, pin, made);
}

} // namespace orvocom
