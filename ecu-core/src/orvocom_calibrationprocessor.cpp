#include "orvocom/orvocom_calibrationprocessor.h"

#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_calibrationaspect.h"
#include "orvocom/orvocom_datastream.h"
#include "orvocom/orvocom_ecuobject.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivitemmatcher.h"

#include <algorithm>

namespace orvocom {

void CalibrationProcessor::ObjectList::addUnique(EcuObject* object)
{
    if (m_members.insert(object).second)
        m_objects.push_back(object);
}

void CalibrationProcessor::ObjectList::insertSorted(EcuObject* object)
{
    if (!m_members.insert(object).second)
        return;
    m_objects.insert(std::lower_bound(m_objects.begin(), m_objects.end(), object, std::less<EcuObject*>()), object);
}

void CalibrationProcessor::ObjectList::remove(const EcuObject* object)
{
    if (m_members.erase(object) == 0)
        return;
    m_objects.erase(std::find(m_objects.begin(), m_objects.end(), object));
}

void CalibrationProcessor::ObjectList::clear()
{
    m_objects.clear();
    m_members.clear();
}

CalibrationProcessor::CalibrationProcessor() = default;

CalibrationProcessor::~CalibrationProcessor() = default;

void CalibrationProcessor::markUnmatched(EcuObject* destination)
{
    if (!isConverted(destination))
        handledDestinations.insertSorted(destination);
}

void CalibrationProcessor::markPair(EcuObject* destination, EcuObject* source, bool skipped)
{
    if (destination) {
        (skipped ? skippedDestinations : convertedDestinations).addUnique(destination);
        handledDestinations.insertSorted(destination);
    }
    if (source) {
        (skipped ? skippedSources : convertedSources).addUnique(source);
        handledSources.insertSorted(source);
    }
}

void CalibrationProcessor::clearLists()
{
    for (ObjectList* list : {&convertedSources, &handledSources, &skippedSources, &convertedDestinations,
                             &handledDestinations, &skippedDestinations})
        list->clear();
}

std::vector<EcuObject*> CalibrationProcessor::unassignedObjects(const Kiv& kiv, bool destinationSide) const
{
    const ObjectList& converted = destinationSide ? convertedDestinations : convertedSources;
    const ObjectList& skipped = destinationSide ? skippedDestinations : skippedSources;
    std::vector<EcuObject*> left;
    forEachObject(kiv, [&](EcuObject& object) {
        if (!converted.contains(&object) && !skipped.contains(&object))
            left.push_back(&object);
    });
    return left;
}

void CalibrationProcessor::forEachObject(const Kiv& kiv, const std::function<void(EcuObject&)>& visit)
{
    auto one = [&](KivItem* item) {
        if (EcuObject* object = item ? item->asEcuObject() : nullptr)
            visit(*object);
    };
    for (KivObjectId kind : {OptionId, TableId, MapId}) {
        const EcuItemCollection* table = kiv.table(kind);
        for (std::int32_t i = 0; table && i < table->count(); ++i)
            one(table->at(i));
    }
    one(kiv.getDataStream());
}

void CalibrationProcessor::forEachPair(const Kiv& own, const Kiv& other, const KivItemMatcher& matcher,
                                       const ObjectList& done, const ObjectList* alsoDone, const PairVisitor& visit)
{
    KivMatchFinder finder(other, matcher);
    forEachObject(own, [&](EcuObject& object) {
        if (done.contains(&object) || (alsoDone && alsoDone->contains(&object)))
            return;
        MetaObject* match = finder.find(object);
        visit(object, match ? match->asEcuObject() : nullptr);
    });
}

bool CalibrationProcessor::outsideAspects(ICalibration& ownCal, const EcuObject& own, ICalibration& otherCal,
                                          const EcuObject& other)
{
    const CalibrationAspect* a = ownCal.getAspect();
    const CalibrationAspect* b = otherCal.getAspect();
    return (a && !a->containsObject(own)) || (b && !b->containsObject(other));
}

CalibrationProcessor::ChangeCounting::ChangeCounting(CalibrationProcessor& processor, ICalibration& calibration)
    : m_calibration(calibration)
{
    m_connection = calibration.changes.connect([&processor] { ++processor.m_changeCounter; });
}

CalibrationProcessor::ChangeCounting::~ChangeCounting()
{
    m_calibration.changes.disconnect(m_connection);
}

ProcessingScope::ProcessingScope(Kiv& first, Kiv& second, bool userScalarsOff)
    : m_first(first)
    , m_second(second)
    , m_userScalarsOff(userScalarsOff)
    , m_firstDynamic(first.dynamicNamesEnabled())
    , m_secondDynamic(second.dynamicNamesEnabled())
{
    if (m_userScalarsOff) {
        first.setUserScalarsEnabled(false);
        second.setUserScalarsEnabled(false);
    }
    first.setDynamicNamesEnabled(false);
    second.setDynamicNamesEnabled(false);
}

ProcessingScope::~ProcessingScope()
{
    m_first.setDynamicNamesEnabled(m_firstDynamic);
    m_second.setDynamicNamesEnabled(m_secondDynamic);
    if (m_userScalarsOff) {
        m_second.setUserScalarsEnabled(true);
        m_first.setUserScalarsEnabled(true);
    }
}

} // namespace orvocom
