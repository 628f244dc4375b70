#pragma once
// Copying the values of one object of a source calibration into the paired object of a
// destination calibration site by site (a site is one element, addressed by its axes
// position), translating between the two objects' scalings, enumerations, communication codes
// and shapes. The processors call convertItem once per pair; the pair comes from a matcher.

#include <cstdint>
#include <vector>

#include "orvo/orvo_string.h"
#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_axes.h"

namespace orvocom {

class CalibrationProcessor;
class EcuObject;
class ICalibration;
class Kiv;
class KivItemMatcher;
class MetaObject;

/// The kind's display name, a blank and the display name in double quotes: Map "fuel".
orvo::String itemLabel(const MetaObject& object);

struct ConversionOptions
{
    bool rawOnly = false;
    /// Empty for automatic conversion; every identifier in it stands for the value.
    orvo::String expression;
};

/// One pair of objects of a conversion (destination, source) or a comparison (A, B).
struct ItemConversion
{
    ItemConversion(CalibrationProcessor& processor, ICalibration& destination, ICalibration& source,
                   const KivItemMatcher& matcher);

    void report(const orvo::String& text) const;

    CalibrationProcessor& processor;
    ICalibration& destinationCal;
    ICalibration& sourceCal;
    Kiv* destinationKiv;
    Kiv* sourceKiv;
    const EcuObject* destinationItem = nullptr;
    const EcuObject* sourceItem = nullptr;
    const KivItemMatcher& matcher;
    std::uint8_t writeState = 0x3F;
    bool writeFlag = false;
    bool compareThroughFirstScaling = false;
    bool checkAliasConflicts = true;
    bool identitiesMatch = false;
};

/// For each destination axis, the source axis that corresponds to it, or -1.
struct AxisMapping
{
    Axes templatePosition;
    Axes work;
    std::vector<std::int32_t> counterpart;
};

/// Every position of an object, the last axis innermost; an object without axes gives the
/// empty position once, an axis of no points gives none.
class SitePositionIterator
{
public:
    void start(const MetaObject& item, ICalibration* calibration);
    /// Limits given directly (at most three).
    void start(const std::vector<std::int32_t>& limits);
    void next();
    bool done() const { return m_done; }
    const Axes& position() const { return m_position; }

private:
    Axes m_position;
    std::int32_t m_limits[Axes::Capacity] = {};
    bool m_done = true;
};

class BasicSiteConverter
{
public:
    /// The destination's axis count is read here.
    explicit BasicSiteConverter(ItemConversion& context);
    virtual ~BasicSiteConverter();
    BasicSiteConverter(const BasicSiteConverter&) = delete;
    BasicSiteConverter& operator=(const BasicSiteConverter&) = delete;

    virtual void convertSite(const Axes& destination, const Axes& source) = 0;
    virtual void convertAll(AxisMapping& mapping) = 0;
    /// Pairs the axes (by their tables, through the context's matcher) and converts every site.
    void run();

protected:
    /// Through the destination calibration, encoded in the destination's raw type; an empty
    /// value is written as 0.
    bool write(const Var& raw, const Axes& destination);
    /// The source position names an element of the source object.
    bool hasSourceSite(const Axes& source) const;
    Var readSourceRaw(const Axes& source) const;
    Var sourceReal(const Var& raw) const;
    /// The real value through the expression (0 for a malformed one); unchanged without one.
    static Var applyExpression(const Var& real, const orvo::String& expression);
    orvo::String destinationText(const Axes& destination) const;

    ItemConversion& m_context;
    std::int32_t m_destinationAxisCount;
    std::int32_t m_sourceAxisCount = 0;
    Axes m_destination;
    Axes m_source;
};

class NonInterpolatedSiteConverter : public BasicSiteConverter
{
public:
    using BasicSiteConverter::BasicSiteConverter;
    void convertAll(AxisMapping& mapping) override;
};

/// Copies the raw number, not the bytes.
class RawSiteConverter : public NonInterpolatedSiteConverter
{
public:
    using NonInterpolatedSiteConverter::NonInterpolatedSiteConverter;
    void convertSite(const Axes& destination, const Axes& source) override;
};

/// Points at the destination's channel of the same name as the source's.
class CommCodeSiteConverter : public NonInterpolatedSiteConverter
{
public:
    using NonInterpolatedSiteConverter::NonInterpolatedSiteConverter;
    void convertSite(const Axes& destination, const Axes& source) override;
};

/// By value for a plain source, by text for an enumerated one.
class EnumerationSiteConverter : public NonInterpolatedSiteConverter
{
public:
    using NonInterpolatedSiteConverter::NonInterpolatedSiteConverter;
    void convertSite(const Axes& destination, const Axes& source) override;

private:
    void writeFirstItem(const Axes& destination);
};

/// Through both scalings, site by site at the same indexes.
class StaticRealSiteConverter : public NonInterpolatedSiteConverter
{
public:
    StaticRealSiteConverter(ItemConversion& context, const orvo::String& expression)
        : NonInterpolatedSiteConverter(context), m_expression(expression)
    {
    }
    void convertSite(const Axes& destination, const Axes& source) override;

private:
    orvo::String m_expression;
};

/// Resamples the source by index position (not by breakpoint values) onto the destination's
/// point counts, linearly along every paired axis.
class InterpolatedSiteConverter : public BasicSiteConverter
{
public:
    InterpolatedSiteConverter(ItemConversion& context, const orvo::String& expression)
        : BasicSiteConverter(context), m_expression(expression)
    {
    }
    void convertSite(const Axes& destination, const Axes& source) override;
    void convertAll(AxisMapping& mapping) override;

private:
    Var interpolate(std::size_t axis, AxisMapping& mapping) const;

    std::vector<double> m_position;
    std::vector<std::int32_t> m_lower;
    std::vector<std::int32_t> m_upper;
    std::vector<double> m_fraction;
    orvo::String m_expression;
};

/// Picks the converter for the context's pair and runs it; false when none applies.
bool convertItemValues(const ConversionOptions& options, ItemConversion& context);
/// convertItemValues, else the raw converter (reported).
bool convertItem(const ConversionOptions& options, ItemConversion& context);
void convertItemRaw(ItemConversion& context);
/// Reports a changed axis count or changed point counts; changes nothing.
void checkItemShapes(ItemConversion& context);
/// One raw value into every element of the item, with state 0x3F and flag set.
void fillItem(ICalibration& calibration, const EcuObject& item, const Var& raw);

} // namespace orvocom
