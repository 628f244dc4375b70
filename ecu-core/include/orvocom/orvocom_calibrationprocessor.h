#pragma once
// The common base of calibration conversion and comparison: which objects of the two
// definitions a run handled (converted or compared, handled, skipped, for each side), the two
// options callers set before a run, the message signal every report goes to, and the per-kind
// walk over options, tables, maps and the data stream that both runs make. GUI thread only.

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

namespace orvocom {

class EcuObject;
class ICalibration;
class Kiv;
class KivItemMatcher;
class MetaObject;

class CalibrationProcessor : public orvo::GuardedObject
{
public:
    /// A list of objects with a membership set beside it; the handled lists keep their objects
    /// in ascending order of identity, the others in order of addition.
    class ObjectList
    {
    public:
        const std::vector<EcuObject*>& objects() const { return m_objects; }
        std::size_t size() const { return m_objects.size(); }
        bool contains(const EcuObject* object) const { return m_members.count(object) != 0; }
        /// Appends the object when it is not in the list.
        void addUnique(EcuObject* object);
        /// Inserts the object at its ordered place when it is not in the list.
        void insertSorted(EcuObject* object);
        void remove(const EcuObject* object);
        void clear();

    private:
        std::vector<EcuObject*> m_objects;
        std::unordered_set<const EcuObject*> m_members;
    };

    CalibrationProcessor();
    ~CalibrationProcessor() override;

    ObjectList convertedSources, handledSources, skippedSources;
    ObjectList convertedDestinations, handledDestinations, skippedDestinations;

    bool isConverted(const EcuObject* destination) const { return convertedDestinations.contains(destination); }
    /// A destination no source object was found for goes to the handled destinations.
    void markUnmatched(EcuObject* destination);
    /// Each side that is not null goes to its converted list (skipped: its skipped list) and its
    /// handled list.
    void markPair(EcuObject* destination, EcuObject* source, bool skipped = false);
    void clearLists();
    /// The options, tables, maps and data stream of a definition that the run neither converted
    /// nor skipped, on the destination or the source side: what is left to assign by hand.
    std::vector<EcuObject*> unassignedObjects(const Kiv& kiv, bool destinationSide) const;

    /// Conversion: objects pair only when binary compatible and values are copied raw.
    /// Comparison: values compare through the first object's scaling.
    bool firstOption() const { return m_firstOption; }
    void setFirstOption(bool on) { m_firstOption = on; }
    /// Comparison by name or profiles: the items' alias-conflict check.
    bool secondOption() const { return m_secondOption; }
    void setSecondOption(bool on) { m_secondOption = on; }
    /// Pairs in which either object is to be ignored in conversion and comparison are skipped.
    bool leaveOutFlagged() const { return m_leaveOutFlagged; }
    void setLeaveOutFlagged(bool on) { m_leaveOutFlagged = on; }

    /// Change notices of the destination calibration counted while a pass runs.
    std::int32_t changeCounter() const { return m_changeCounter; }

    /// Every report of conversion and comparison, translated.
    orvo::Signal<orvo::String> message;
    void report(const orvo::String& text) const { message.emit(text); }

protected:
    /// One object of a kind the passes walk, with its match on the other side (null for none).
    using PairVisitor = std::function<void(EcuObject& object, EcuObject* match)>;
    /// Options, tables, maps and the data stream of the definition, each table in index order.
    static void forEachObject(const Kiv& kiv, const std::function<void(EcuObject&)>& visit);
    /// forEachObject for every object not yet in the lists given, paired through the finder.
    void forEachPair(const Kiv& own, const Kiv& other, const KivItemMatcher& matcher, const ObjectList& done,
                     const ObjectList* alsoDone, const PairVisitor& visit);
    /// Either calibration restricts the run to its partial calibration's objects.
    static bool outsideAspects(ICalibration& ownCal, const EcuObject& own, ICalibration& otherCal,
                               const EcuObject& other);
    /// Counts the calibration's change notices until the returned guard ends.
    class ChangeCounting
    {
    public:
        ChangeCounting(CalibrationProcessor& processor, ICalibration& calibration);
        ~ChangeCounting();
        ChangeCounting(const ChangeCounting&) = delete;
        ChangeCounting& operator=(const ChangeCounting&) = delete;

    private:
        ICalibration& m_calibration;
        orvo::SignalConnectionTemporary m_connection;
    };

    std::int32_t m_changeCounter = 0;

private:
    bool m_firstOption = false;
    bool m_secondOption = false;
    bool m_leaveOutFlagged = true;
};

/// Switches the user scalars of two definitions off (the first one's first) and clears their
/// dynamic names for its life; both come back afterwards, the second one's user scalars first.
class ProcessingScope
{
public:
    ProcessingScope(Kiv& first, Kiv& second, bool userScalarsOff = true);
    ~ProcessingScope();
    ProcessingScope(const ProcessingScope&) = delete;
    ProcessingScope& operator=(const ProcessingScope&) = delete;

private:
    Kiv& m_first;
    Kiv& m_second;
    bool m_userScalarsOff;
    bool m_firstDynamic;
    bool m_secondDynamic;
};

} // namespace orvocom
