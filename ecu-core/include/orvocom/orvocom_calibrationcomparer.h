#pragma once
// Comparing two calibrations, possibly of different definitions: which paired objects hold
// different values (element by element, by a rule chosen from the two objects' kinds) and which
// calibration regions have different checksums. Calibration A is the one under comparison,
// B the reference; the processor's destination lists hold A's objects, its source lists B's.

#include <utility>
#include <vector>

#include "orvocom/orvocom_calibrationprocessor.h"
#include "orvocom/orvocom_kivitemmatcher.h"

namespace orvocom {

class Axes;
class Region;
struct ItemConversion;

struct ComparisonResult
{
    /// (object of A, object of B) whose values differ.
    std::vector<std::pair<const EcuObject*, const EcuObject*>> objects;
    /// (region of A, region of B) whose checksums differ.
    std::vector<std::pair<const Region*, const Region*>> regions;
};

class CalibrationComparer : public CalibrationProcessor
{
public:
    /// Pairs by name; returns the region check's result.
    bool compareByName(ICalibration& a, ICalibration& b, ComparisonResult& results, bool userScalarsOff);
    /// Pairs by name inside the two selections' profiles; no region check.
    void compareByProfiles(ICalibration& a, ICalibration& b, ComparisonResult& results, const KivSelection& selectionA,
                           const KivSelection& selectionB, bool userScalarsOff);
    /// Pairs by index and compares raw values; returns the region check's result.
    bool compareByIndex(ICalibration& a, ICalibration& b, ComparisonResult& results);

    /// True when equal; a differing pair is added to the results.
    bool compareItem(ItemConversion& context, ComparisonResult& results);

    using ElementComparator = bool (*)(ItemConversion& context, const Axes& positionA, const Axes& positionB);
    static bool compareRaw(ItemConversion& context, const Axes& positionA, const Axes& positionB);
    /// With the context's first-scaling flag, B's value goes through A's raw value first, so that
    /// differences smaller than one step of A vanish.
    static bool compareReal(ItemConversion& context, const Axes& positionA, const Axes& positionB);
    /// Channel addresses compare by the channels they point at.
    static bool compareComCode(ItemConversion& context, const Axes& positionA, const Axes& positionB);
    /// Enumerated values compare by their texts, letter case included.
    static bool compareEnumeration(ItemConversion& context, const Axes& positionA, const Axes& positionB);

    /// Only for two calibrations of one definition name and version with as many regions: the
    /// regions whose stored checksums differ are added. False when not compared.
    static bool compareRegions(ICalibration& a, ICalibration& b, ComparisonResult& results);

private:
    /// Equal axis counts and point counts, then every position of A against the same one of B.
    bool compareWith(ItemConversion& context, ElementComparator comparator, ComparisonResult& results);
    void runPasses(ICalibration& a, ICalibration& b, const KivItemMatcher& matcher, ComparisonResult& results,
                   bool userScalarsOff, bool rawOnly, bool takeSecondOption);
};

} // namespace orvocom
