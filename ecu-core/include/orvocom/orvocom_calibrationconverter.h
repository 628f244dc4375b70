#pragma once
// Converting a calibration of one definition into a calibration of another (after a firmware
// upgrade, when a tune moves to a newer definition): notes and properties follow, the security
// code is reset when the destination has one and the source has none, and every option, table,
// map and the data stream is paired by name and converted with a site converter. What could not
// be paired stays in the processor's lists for the user to assign by hand.

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_string.h"
#include "orvocom/orvocom_calibrationprocessor.h"

namespace orvocom {

class Calibration;
class EcuIdentity;
class EcuObject;

class CalibrationConverter : public CalibrationProcessor
{
public:
    /// Converts everything of the source into the destination; its checksums are fixed after.
    void convert(ICalibration& destination, ICalibration& source);
    /// The part of convert after the security reset.
    void convertPairs(ICalibration& destination, ICalibration& source, const KivItemMatcher& matcher);

    /// One destination object assigned by hand after a run: from a chosen source object, or a
    /// value typed for every element.
    struct Assignment
    {
        EcuObject* destination = nullptr;
        bool useSourceObject = false;
        /// A row of the source list is chosen; `source` is what it leads to (null: nothing).
        bool sourceSelected = false;
        EcuObject* source = nullptr;
        orvo::String value;
    };
    struct AssignmentResult
    {
        bool assigned = false;
        /// Translated; to be shown as a warning when not empty.
        orvo::String warning;
    };
    /// The checksums are left as they are.
    AssignmentResult assign(ICalibration& destination, ICalibration& source, const Assignment& assignment);

    /// Which controls of the assignment page are enabled.
    struct AssignmentControls
    {
        bool valueField = false;
        bool assignButton = false;
        bool sourceList = false;
    };
    static AssignmentControls assignmentControls(bool valueChecked, bool useSourceObject, bool sourceSelected,
                                                 bool destinationSelected, bool valuePresent);

    /// After a firmware upgrade: a calibration of the definition the loader finds for the new
    /// identity, holding its default values and then the previous calibration converted into it;
    /// null when no definition is found.
    orvo::RefCountedGuardedPtr<Calibration> convertForIdentity(const EcuIdentity& identity, ICalibration& previous);
};

} // namespace orvocom
