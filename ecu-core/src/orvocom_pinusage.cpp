#include "orvocom/orvocom_pinusage.h"

#include "orvocom/orvocom_comtype.h"
#include "orvocom/orvocom_ecucomcode.h"
#include "orvocom/orvocom_formulaa2lvm.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivobjectiterator.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_parsers_errors.h"
#include "orvo/orvocom_icalibration.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <utility>

namespace orvocom {

namespace {

using Ext = EcuDefExtension;

// Keyed by address extension, then the address as a signed number: objects at one code count
// once, the last one found naming it.
using PinUsers = std::map<std::pair<std::uint16_t, std::int32_t>, const MetaObject*>;

void addPinUser(PinUsers& users, const MetaObject& object)
{
    const EcuDataRef code = object.getComCode();
    users[{code.addressExtension, std::int32_t(code.address)}] = &object;
}

std::int32_t currentValueAsInt32(const MetaObject& object)
{
    const Var v = object.readReal();
    if (v.isFloating()) {
        const double d = v.toDouble();
        if (!(d > -2147483649.0 && d < 2147483648.0))
            return d > 0 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
        return std::int32_t(d);
    }
    return std::int32_t(std::uint32_t(v.payload));
}

bool rangesOverlap(const EcuDataRef& a, const EcuDataRef& b)
{
    if (a.addressExtension != b.addressExtension || a.size == 0 || b.size == 0 || !a.hasAddress() || !b.hasAddress())
        return false;
    const std::uint64_t aEnd = std::uint64_t(a.address) + a.size - 1;
    const std::uint64_t bEnd = std::uint64_t(b.address) + b.size - 1;
    return a.address <= bEnd && b.address <= aEnd;
}

bool channelOverlaps(const Kiv& kiv, const std::string& name, const EcuDataRef& range)
{
    const Parameter* channel = kiv.findParameter(orvo::FromUtf8(name));
    return channel && rangesOverlap(channel->getComCode(), range);
}

// The tests of one object against the pin's numbers; a test of a kind the pin lacks is skipped.
void testObject(const ComType& object, const Ext::Pin& pin, const Ext& ext, const Kiv& kiv, PinUsers& users)
{
    bool haveValue = false;
    std::int32_t v = 0;
    auto value = [&]() {
        if (!haveValue) {
            v = currentValueAsInt32(object);
            haveValue = true;
        }
        return v;
    };
    bool used = false;
    if (pin.a2d.set && object.isA2dInput() && value() == pin.a2d.value)
        used = true;
    if (!used && pin.pwm.set && object.isPwmSelect() && std::abs(std::int64_t(value())) == pin.pwm.value)
        used = true;
    if (!used && pin.outPin.set && object.isOutputPin() && std::abs(std::int64_t(value())) == pin.outPin.value)
        used = true;
    if (!used && pin.swt.set && object.isSwitchInput() && std::abs(std::int64_t(value())) == pin.swt.value)
        used = true;
    if (!used && pin.timer.set && ext.isOption(object, Ext::TimerOptions)) {
        if (value() == pin.timer.value) {
            used = true;
        } else {
            for (const auto& timer : ext.timers())
                if (timer->id == value()) {
                    used = timer->tcAlias == pin.timer.value;
                    break;
                }
        }
    }
    if (!used && object.isPointer() && (pin.a2d.set || pin.timer.set)) {
        const EcuDataRef range = object.getPointerCode().toAddressRange();
        if (range.hasAddress()) {
            if (pin.a2d.set)
                for (const auto& a2d : ext.a2ds())
                    if (!used && a2d->id == pin.a2d.value && channelOverlaps(kiv, a2d->channel, range))
                        used = true;
            if (pin.timer.set)
                for (const auto& timer : ext.timers())
                    if (timer->id == pin.timer.value)
                        for (const std::string& name : timer->channels)
                            if (!used && channelOverlaps(kiv, name, range))
                                used = true;
        }
    }
    if (used)
        addPinUser(users, object);
}

void appendUser(orvo::String& users, const orvo::String& text)
{
    if (!users.empty())
        users += L", ";
    users += text;
}

} // namespace

void PinUsage::reset()
{
    computed = false;
    conflict = false;
    users.clear();
    errors.clear();
    colour = 0;
}

void PinUsage::compute(ICalibration* context, const EcuDefExtension::Pin& pin)
{
    if (computed || !context)
        return;
    const Kiv* kiv = context->getKiv();
    const auto ext = context->getPinout();
    if (!kiv || !ext)
        return;
    users.clear();
    errors.clear();
    PinUsers found;
    std::int32_t scriptUsers = 0;

    const bool anyNumber = pin.a2d.set || pin.pwm.set || pin.outPin.set || pin.swt.set || pin.timer.set;
    if (anyNumber) {
        KivObjectIterator it;
        for (it.reset(kiv); it != KivObjectIterator::end(); it.next())
            if (const MetaObject* object = it.current())
                if (const ComType* scaled = object->asComType())
                    testObject(*scaled, pin, *ext, *kiv, found);
    }

    FormulaA2LVMHolder machine;
    for (const Ext::UsedIf& entry : pin.usedIf) {
        try {
            if (!entry.option.empty()) {
                const Option* option = kiv->findOption(orvo::FromUtf8(entry.option));
                if (!option || option->readReal().payload == 0)
                    continue;
                if (entry.func.empty()) {
                    addPinUser(found, *option);
                    continue;
                }
            } else {
                orvo::parsers::ThrowingReporter reporter;
                machine.compile(context, entry.expr, &reporter);
                if (machine.run() == 0.0)
                    continue;
            }
            appendUser(users, orvo::FromUtf8(entry.func.empty() ? entry.expr : entry.func));
            ++scriptUsers;
        } catch (const orvo::Exception& e) {
            errors += errors.empty() ? orvo::String(L"ERROR: ") : orvo::String(L"\n");
            errors += e.message();
            errors += L" in script: ";
            errors += orvo::FromUtf8(entry.expr);
        }
    }

    for (const auto& [key, object] : found)
        appendUser(users, object->getDisplayName());

    const std::size_t total = std::size_t(scriptUsers) + found.size();
    conflict = total > 1;
    if (!errors.empty())
        colour = ErrorColour;
    else if (total < 2)
        colour = 0;
    else if (pin.dir == Ext::Output || pin.dir == Ext::InputOutput)
        colour = OutputConflictColour;
    else
        colour = InputConflictColour;
    computed = true;
}

} // namespace orvocom
