#include "orvocom/orvocom_calibrationconverter.h"

#include "orvo/orvo_stringarg.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_ecuobject.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivitemmatcher.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_security.h"
#include "orvocom/orvocom_siteconverter.h"
#include "orvocom/orvocom_typedisplayname.h"

#include <algorithm>

namespace orvocom {

namespace {

orvo::String trConvert(const char* text)
{
    return orvo::translate(orvo::String(text));
}

/// Notices of one object's writes arrive together when it is done.
class ChangeBatch
{
public:
    explicit ChangeBatch(ICalibration& calibration) : m_calibration(calibration) { m_calibration.openChangeBatch(); }
    ~ChangeBatch() { m_calibration.closeChangeBatch(); }
    ChangeBatch(const ChangeBatch&) = delete;
    ChangeBatch& operator=(const ChangeBatch&) = delete;

private:
    ICalibration& m_calibration;
};

/// The user scalars of both definitions are off for one hand assignment.
class UserScalarsOff
{
public:
    UserScalarsOff(Kiv* first, Kiv* second) : m_first(first), m_second(second)
    {
        for (Kiv* k : {m_first, m_second})
            if (k)
                k->setUserScalarsEnabled(false);
    }
    ~UserScalarsOff()
    {
        for (Kiv* k : {m_second, m_first})
            if (k)
                k->setUserScalarsEnabled(true);
    }
    UserScalarsOff(const UserScalarsOff&) = delete;
    UserScalarsOff& operator=(const UserScalarsOff&) = delete;

private:
    Kiv* m_first;
    Kiv* m_second;
};

} // namespace

void CalibrationConverter::convert(ICalibration& destination, ICalibration& source)
{
    const KivNameMatcher byName;
    destination.setNotes(source.getNotes());
    for (std::int32_t i = 0; i < source.getPropertyCount(); ++i)
        destination.setProperty(source.getPropertyKey(i), source.getPropertyValue(i));

    Kiv* to = destination.getKiv();
    const Kiv* from = source.getKiv();
    if (to && from && to->security().securable && !from->security().securable) {
        report(trConvert("Set security to 0xFF"));
        for (std::int32_t i = 5; i >= 0; --i) {
            const SecurityChar* c = to->getSecurityChar(i);
            EcuDataRef where = c ? c->getComCode(Axes::empty(), nullptr) : EcuDataRef{};
            if (!where.hasAddress())
                continue;
            where.size = 1;
            destination.writeRawMasked(where, EcuRaw(0xFF, 1), EcuRaw(), 0x3F, true);
        }
        // The security options were just set; no pass may touch them.
        const EcuItemCollection* options = to->table(OptionId);
        for (std::int32_t i = options ? options->count() : 0; i-- > 0;) {
            EcuObject* option = options->at(i) ? options->at(i)->asEcuObject() : nullptr;
            if (option && option->getDisplayName(nullptr).Left(6).IsSameAs(L"ORVOEC", false)) {
                markPair(option, nullptr);
            }
        }
    }
    convertPairs(destination, source, byName);
}

void CalibrationConverter::convertPairs(ICalibration& destination, ICalibration& source, const KivItemMatcher& matcher)
{
    const BinaryCompatibleKivItemMatcher compatible(matcher);
    const KivItemMatcher& used = firstOption() ? static_cast<const KivItemMatcher&>(compatible) : matcher;
    Kiv* to = destination.getKiv();
    Kiv* from = source.getKiv();
    if (!to || !from)
        return;
    ItemConversion context(*this, destination, source, used);
    {
        ProcessingScope scope(*to, *from);
        const bool rawOnly = firstOption() || context.identitiesMatch;
        const ConversionOptions options{rawOnly, orvo::String()};
        ChangeCounting counting(*this, destination);
        forEachPair(*to, *from, used, convertedDestinations, &skippedDestinations, [&](EcuObject& d, EcuObject* s) {
            if (!s) {
                markUnmatched(&d);
                return;
            }
            if (outsideAspects(destination, d, source, *s))
                return;
            if (leaveOutFlagged() &&
                (d.isIgnoredInCompareAndConvert(&destination) || s->isIgnoredInCompareAndConvert(&source))) {
                markPair(&d, s, true);
                return;
            }
            context.destinationItem = &d;
            context.sourceItem = s;
            checkItemShapes(context);
            const std::int32_t before = changeCounter();
            {
                ChangeBatch batch(destination);
                if (rawOnly)
                    convertItemRaw(context);
                else
                    convertItem(options, context);
            }
            markPair(&d, s);
            if (changeCounter() == before || !context.checkAliasConflicts || !leaveOutFlagged())
                return;
            std::vector<EcuObject*> aliases = to->findObjectsOverlapping(d.getAddressRange());
            std::sort(aliases.begin(), aliases.end(), [](const EcuObject* a, const EcuObject* b) {
                return a->getIndex() < b->getIndex();
            });
            for (const EcuObject* other : aliases) {
                if (other == &d || other->getObjectType() != d.getObjectType() || !d.sharesMemoryWith(*other) ||
                    other->isIgnoredInCompareAndConvert(&destination) || !isConverted(other))
                    continue;
                report(trConvert("Alias conflict: %1 \"%2\" is aliased with %3 \"%4\", which had different conversion "
                                 "results.")
                           .arg(typeDisplayName(d))
                           .arg(d.getDisplayName(nullptr))
                           .arg(typeDisplayName(*other))
                           .arg(other->getDisplayName(nullptr))
                           .str());
            }
        });
    }
    destination.fixChecksums();
}

CalibrationConverter::AssignmentResult CalibrationConverter::assign(ICalibration& destination, ICalibration& source,
                                                                    const Assignment& assignment)
{
    EcuObject* target = assignment.destination;
    if (!target)
        return {};
    const UserScalarsOff off(destination.getKiv(), source.getKiv());
    if (assignment.useSourceObject) {
        if (!assignment.sourceSelected)
            return {false, trConvert("No source object selected")};
        if (!assignment.source)
            return {false, trConvert("Invalid source object selected")};
        const KivNameMatcher byName;
        ItemConversion context(*this, destination, source, byName);
        context.destinationItem = target;
        context.sourceItem = assignment.source;
        checkItemShapes(context);
        {
            ChangeBatch batch(destination);
            convertItem(ConversionOptions{}, context);
        }
        markPair(nullptr, assignment.source);
    } else {
        const Var parsed = Var::fromString(assignment.value);
        const Var raw = parsed.isUndefined() || !target->hasNoEnumeration(&destination)
                            ? parsed
                            : target->realToRaw(parsed, Axes::empty(), &destination);
        if (raw.isUndefined())
            return {false, trConvert("Unsuitable value provided")};
        ChangeBatch batch(destination);
        fillItem(destination, *target, raw);
    }
    markPair(target, nullptr);
    return {true, orvo::String()};
}

CalibrationConverter::AssignmentControls CalibrationConverter::assignmentControls(bool valueChecked,
                                                                                  bool useSourceObject,
                                                                                  bool sourceSelected,
                                                                                  bool destinationSelected,
                                                                                  bool valuePresent)
{
    AssignmentControls controls;
    controls.valueField = valueChecked;
    controls.assignButton = useSourceObject ? sourceSelected && destinationSelected : valuePresent && destinationSelected;
    controls.sourceList = useSourceObject;
    return controls;
}

orvo::RefCountedGuardedPtr<Calibration> CalibrationConverter::convertForIdentity(const EcuIdentity& identity,
                                                                                  ICalibration& previous)
{
    const orvo::RefCountedGuardedPtr<Kiv> kiv = Kiv::loadKivForIdentity(identity);
    if (!kiv)
        return {};
    orvo::RefCountedGuardedPtr<Calibration> calibration = Calibration::create(kiv.get());
    kiv->setCalibration(calibration.get());
    writeDefaultValues(*calibration, 4);
    setFirstOption(false);
    convert(*calibration, previous);
    return calibration;
}

} // namespace orvocom
