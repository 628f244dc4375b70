#pragma once
// Stand-ins for the definition objects the tests need before their own classes give them:
// an axis of fixed breakpoints and a map laid out over such axes.

#include "orvocom/orvocom_axis.h"
#include "orvocom/orvocom_map.h"

#include <memory>
#include <vector>

namespace orvocom::test {

class FixedAxis : public Axis
{
public:
    explicit FixedAxis(std::vector<double> points = {}, MetaObject* channel = nullptr)
        : points(std::move(points)), channel(channel)
    {
    }

    FixedAxis* clone() const override { return new FixedAxis(*this); }
    orvo::String getText(std::int32_t, ICalibration* = nullptr) const override { return {}; }
    std::int32_t getAxisCount(ICalibration* = nullptr) const override { return 1; }
    std::int32_t getElementCount(ICalibration* = nullptr) const override { return std::int32_t(points.size()); }
    bool isWritable(ICalibration* = nullptr) const override { return false; }
    MetaObject* getAxis(std::int32_t, ICalibration* = nullptr) const override { return nullptr; }
    Var readRaw(const Axes& axes, std::int32_t*, ICalibration* = nullptr) const override
    {
        const std::size_t k = std::size_t(axes.index(0));
        return k < points.size() ? Var::fromDouble(points[k]) : Var();
    }
    Var readLoadedRaw(const Axes& axes, ICalibration* cal = nullptr) const override { return readRaw(axes, nullptr, cal); }
    bool writeRaw(const Var&, const Axes&, std::uint8_t, ICalibration* = nullptr) const override { return false; }
    Var stepRaw(const Var& raw, std::int32_t, const Axes&, ICalibration* = nullptr) const override { return raw; }
    Var rawToReal(const Var& raw, const Axes&, ICalibration* = nullptr) const override { return raw; }
    Var realToRaw(const Var& real, const Axes&, ICalibration* = nullptr) const override { return real; }
    orvo::String rawToText(const Var& raw, const Axes&, std::int32_t, ICalibration* = nullptr) const override
    {
        return raw.toString();
    }
    Var textToRaw(const orvo::String& text, const Axes&, bool* ok, ICalibration* = nullptr) const override
    {
        const Var v = Var::fromString(text);
        if (ok)
            *ok = !v.isUndefined();
        return v;
    }
    void getRawLimits(Var*, Var*, const Axes&, ICalibration* = nullptr) const override {}
    void getRealLimits(Var*, Var*, const Axes&, bool, ICalibration* = nullptr) const override {}
    std::int32_t getDependencyCount(ICalibration* = nullptr) const override { return 0; }
    MetaObject* getDependency(std::int32_t, ICalibration* = nullptr) const override { return nullptr; }
    MetaObject* getAxisChannel(std::int32_t, ICalibration* = nullptr) const override { return channel; }
    std::uint32_t getRawType(ICalibration* = nullptr) const override { return Var::Double; }
    orvo::String getDisplayName(ICalibration* = nullptr) const override { return L"axis"; }

    std::vector<double> points;
    MetaObject* channel = nullptr;
};

/// A map whose axes are given here; it keeps them alive.
class GridMap : public Map
{
public:
    using Map::Map;

    GridMap* clone() const override { return new GridMap(*this); }
    std::int32_t getAxisCount(ICalibration* = nullptr) const override { return std::int32_t(axes.size()); }
    MetaObject* getAxisByIndex(std::int32_t i, ICalibration* = nullptr) const override
    {
        return i >= 0 && std::size_t(i) < axes.size() ? axes[std::size_t(i)].get() : nullptr;
    }
    /// Axes of that many points each, the points 0, 1, 2, ...
    void setShape(std::initializer_list<std::int32_t> counts)
    {
        axes.clear();
        for (std::int32_t n : counts) {
            std::vector<double> p;
            for (std::int32_t i = 0; i < n; ++i)
                p.push_back(i);
            axes.push_back(std::make_shared<FixedAxis>(p));
        }
    }

    std::vector<std::shared_ptr<FixedAxis>> axes;
};

} // namespace orvocom::test
