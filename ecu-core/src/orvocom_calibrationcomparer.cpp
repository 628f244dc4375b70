#include "orvocom/orvocom_calibrationcomparer.h"

#include "orvo/orvo_stringarg.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_axes.h"
#include "orvocom/orvocom_ecucomcode.h"
#include "orvocom/orvocom_ecuobject.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_siteconverter.h"
#include "orvocom/orvocom_typedisplayname.h"

namespace orvocom {

namespace {

orvo::String trCompare(const char* text)
{
    return orvo::translate(orvo::String(text));
}

/// The message texts name B (the reference) first, then A.
void reportPair(ItemConversion& context, const char* text)
{
    const EcuObject& a = *context.destinationItem;
    const EcuObject& b = *context.sourceItem;
    context.report(trCompare(text)
                       .arg(typeDisplayName(b))
                       .arg(b.getDisplayName(nullptr))
                       .arg(typeDisplayName(a))
                       .arg(a.getDisplayName(nullptr))
                       .str());
}

std::int32_t pointCountOf(const MetaObject& object, std::int32_t axis, ICalibration* cal)
{
    const MetaObject* a = object.getAxis(axis, cal);
    return a ? a->getElementCount(cal) : 0;
}

/// The channel a communication-code value of an element of `width` bytes points at.
const Parameter* pointedChannel(const Kiv* kiv, const Var& value, std::uint32_t width)
{
    if (!kiv || width <= 1)
        return nullptr;
    const EcuComCode code = comCodeFromElement(value, width);
    return code.isRegister() ? nullptr : kiv->findParameterByComCode(code);
}

} // namespace

bool CalibrationComparer::compareRaw(ItemConversion& c, const Axes& positionA, const Axes& positionB)
{
    return c.destinationItem->readRaw(positionA, nullptr, &c.destinationCal) ==
           c.sourceItem->readRaw(positionB, nullptr, &c.sourceCal);
}

bool CalibrationComparer::compareReal(ItemConversion& c, const Axes& positionA, const Axes& positionB)
{
    const EcuObject& a = *c.destinationItem;
    const EcuObject& b = *c.sourceItem;
    const Var realA = a.rawToReal(a.readRaw(positionA, nullptr, &c.destinationCal), Axes::empty(), &c.destinationCal);
    Var realB = b.rawToReal(b.readRaw(positionB, nullptr, &c.sourceCal), Axes::empty(), &c.sourceCal);
    if (c.compareThroughFirstScaling)
        realB = a.rawToReal(a.realToRaw(realB, Axes::empty(), &c.destinationCal), Axes::empty(), &c.destinationCal);
    return realA == realB;
}

bool CalibrationComparer::compareComCode(ItemConversion& c, const Axes& positionA, const Axes& positionB)
{
    const EcuObject& a = *c.destinationItem;
    const EcuObject& b = *c.sourceItem;
    const Var va = a.readRaw(positionA, nullptr, &c.destinationCal);
    const Var vb = b.readRaw(positionB, nullptr, &c.sourceCal);
    if (!va.isUndefined() && !vb.isUndefined() && va.payload == 0 && vb.payload == 0)
        return true;
    const Parameter* channelA = pointedChannel(c.destinationKiv, va, a.dataRef().size);
    const Parameter* channelB = pointedChannel(c.sourceKiv, vb, b.dataRef().size);
    if (channelA && channelB)
        return c.matcher.matches(*channelA, *channelB);
    if (!channelA && !channelB)
        return va == vb && (va.type & 0x0F) == (vb.type & 0x0F);
    return false;
}

bool CalibrationComparer::compareEnumeration(ItemConversion& c, const Axes& positionA, const Axes& positionB)
{
    const EcuObject& a = *c.destinationItem;
    const EcuObject& b = *c.sourceItem;
    const Var va = a.readRaw(positionA, nullptr, &c.destinationCal);
    const Var vb = b.readRaw(positionB, nullptr, &c.sourceCal);
    if (a.getEnumerationIndex(&c.destinationCal) >= 0 && b.getEnumerationIndex(&c.sourceCal) >= 0)
        return a.rawToText(va, Axes::empty(), -1, &c.destinationCal) == b.rawToText(vb, Axes::empty(), -1, &c.sourceCal);
    return va == vb;
}

bool CalibrationComparer::compareWith(ItemConversion& c, ElementComparator comparator, ComparisonResult& results)
{
    const EcuObject& a = *c.destinationItem;
    const EcuObject& b = *c.sourceItem;
    const std::int32_t axes = a.getAxisCount(&c.destinationCal);
    bool equal = axes == b.getAxisCount(&c.sourceCal);
    for (std::int32_t i = 0; equal && i < axes; ++i)
        equal = pointCountOf(a, i, &c.destinationCal) == pointCountOf(b, i, &c.sourceCal);
    if (equal) {
        SitePositionIterator it;
        for (it.start(a, &c.destinationCal); !it.done(); it.next()) {
            if (!comparator(c, it.position(), it.position())) {
                equal = false;
                break;
            }
        }
    }
    if (!equal)
        results.objects.emplace_back(&a, &b);
    return equal;
}

bool CalibrationComparer::compareItem(ItemConversion& c, ComparisonResult& results)
{
    const EcuObject& a = *c.destinationItem;
    const EcuObject& b = *c.sourceItem;
    if (a.isPointer(&c.destinationCal)) {
        if (c.identitiesMatch)
            return compareWith(c, compareRaw, results);
        if (!b.isPointer(&c.sourceCal))
            reportPair(c, "Comparing non-commcode %1, \"%2\" with a commcode %3 \"%4\", assuming the original is a "
                          "channel address");
        return compareWith(c, compareComCode, results);
    }
    if (a.getEnumerationIndex(&c.destinationCal) >= 0) {
        if (b.getEnumerationIndex(&c.sourceCal) < 0)
            reportPair(c, "Comparing non-enumeration %1, \"%2\" with an enumeration %3 \"%4\", assuming the original "
                          "has the same raw value as the enumeration");
        return compareWith(c, compareEnumeration, results);
    }
    if (a.hasNoEnumeration(&c.destinationCal)) {
        if (b.hasNoEnumeration(&c.sourceCal))
            return compareWith(c, compareReal, results);
        results.objects.emplace_back(&a, &b);
        return false;
    }
    reportPair(c, "Using raw value comparison from %1, \"%2\" to %3 \"%4\"");
    return compareWith(c, compareRaw, results);
}

void CalibrationComparer::runPasses(ICalibration& a, ICalibration& b, const KivItemMatcher& matcher,
                                    ComparisonResult& results, bool userScalarsOff, bool rawOnly,
                                    bool takeSecondOption)
{
    Kiv* ka = a.getKiv();
    Kiv* kb = b.getKiv();
    if (!ka || !kb)
        return;
    ItemConversion context(*this, a, b, matcher);
    context.compareThroughFirstScaling = firstOption();
    if (takeSecondOption)
        context.checkAliasConflicts = secondOption();
    const ProcessingScope scope(*ka, *kb, userScalarsOff);
    forEachPair(*ka, *kb, matcher, handledDestinations, &handledSources, [&](EcuObject& x, EcuObject* y) {
        if (!y) {
            handledDestinations.insertSorted(&x);
            return;
        }
        if (outsideAspects(a, x, b, *y))
            return;
        if (leaveOutFlagged() && (x.isIgnoredInCompareAndConvert(&a) || y->isIgnoredInCompareAndConvert(&b))) {
            markPair(&x, y, true);
            return;
        }
        context.destinationItem = &x;
        context.sourceItem = y;
        if (rawOnly)
            compareWith(context, compareRaw, results);
        else
            compareItem(context, results);
        markPair(&x, y);
    });
}

bool CalibrationComparer::compareByName(ICalibration& a, ICalibration& b, ComparisonResult& results, bool userScalarsOff)
{
    const KivNameMatcher byName;
    runPasses(a, b, byName, results, userScalarsOff, false, true);
    return compareRegions(a, b, results);
}

void CalibrationComparer::compareByProfiles(ICalibration& a, ICalibration& b, ComparisonResult& results,
                                            const KivSelection& selectionA, const KivSelection& selectionB,
                                            bool userScalarsOff)
{
    const KivNameAndProfileMatcher matcher(selectionA, selectionB);
    runPasses(a, b, matcher, results, userScalarsOff, false, true);
    for (ObjectList* list : {&handledDestinations, &handledSources}) {
        const std::vector<std::int32_t>& profiles =
            list == &handledDestinations ? selectionA.profiles : selectionB.profiles;
        const std::vector<EcuObject*> objects = list->objects();
        for (EcuObject* object : objects)
            if (!inProfiles(*object, profiles))
                list->remove(object);
    }
}

bool CalibrationComparer::compareByIndex(ICalibration& a, ICalibration& b, ComparisonResult& results)
{
    const KivIndexMatcher byIndex;
    runPasses(a, b, byIndex, results, true, true, false);
    return compareRegions(a, b, results);
}

bool CalibrationComparer::compareRegions(ICalibration& a, ICalibration& b, ComparisonResult& results)
{
    const Kiv* ka = a.getKiv();
    const Kiv* kb = b.getKiv();
    if (!ka || !kb || ka->ecuName() + ka->ecuVersion() != kb->ecuName() + kb->ecuVersion() ||
        ka->regions().count() != kb->regions().count())
        return false;
    for (std::int32_t i = 0; i < ka->regions().count(); ++i) {
        const Region* ra = ka->getRegion(i);
        const Region* rb = kb->getRegion(i);
        if (ra && rb && ra->hasChecksum() && rb->hasChecksum() && ra->readChecksum(&a) != rb->readChecksum(&b))
            results.regions.emplace_back(ra, rb);
    }
    return true;
}

} // namespace orvocom
