#pragma once
// Options, tables, maps, channels, enumerations and a data stream added to a calibrated
// definition in one line each, with the scalings the conversion and comparison tests need, and
// two versions of a definition for a processor.

#include "orvocom/orvocom_datastream.h"
#include "orvocom/orvocom_enumeration.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_table.h"
#include "orvocom_test_calibrated.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace orvocom::test {

struct Scaling
{
    double multiplier = 1.0;
    double offset = 0.0;
    bool fractional = false;
    /// 0: none.
    double denominator = 0.0;
};

template <class T>
T* scaled(Calibrated& c, std::unique_ptr<T> item, const Scaling& s)
{
    item->setMultiplier(Var::fromDouble(s.multiplier));
    item->setOffset(Var::fromDouble(s.offset));
    item->setFractional(s.fractional);
    if (s.denominator != 0.0)
        item->setDenominator(Var::fromDouble(s.denominator));
    return c.add(std::move(item));
}

inline Option* addOption(Calibrated& c, const wchar_t* name, std::uint32_t address, std::uint32_t size = 1,
                         const Scaling& s = {})
{
    return scaled(c, std::make_unique<Option>(nullptr, name, EcuDataRef{address, size, 0}), s);
}

inline Parameter* addChannel(Calibrated& c, const wchar_t* name, std::uint32_t address, std::uint32_t size = 2)
{
    return c.add(std::make_unique<Parameter>(nullptr, name, EcuDataRef{address, size, 0}));
}

inline Table* addTable(Calibrated& c, const wchar_t* name, std::uint32_t address, std::int32_t points,
                       std::uint32_t size = 1, const Scaling& s = {})
{
    auto t = std::make_unique<Table>(nullptr, name, EcuDataRef{address, size, 0});
    t->setPointCount(std::uint16_t(points));
    return scaled(c, std::move(t), s);
}

inline Map* addMap(Calibrated& c, const wchar_t* name, std::uint32_t address, std::int32_t x, std::int32_t y,
                   std::uint32_t size = 1, const Scaling& s = {})
{
    auto m = std::make_unique<Map>(nullptr, name, EcuDataRef{address, size, 0});
    m->setXPointCount(std::uint16_t(x));
    m->setYPointCount(std::uint16_t(y));
    return scaled(c, std::move(m), s);
}

/// The axis takes its points from the table.
inline void sourceAxis(Axis& axis, const Table& table)
{
    axis.setSourceMode(Axis::TableMode);
    axis.setSourceIndex(table.getIndex());
}

inline Enumeration* addEnumeration(Calibrated& c, const wchar_t* name,
                                   std::initializer_list<std::pair<const wchar_t*, std::int32_t>> items)
{
    auto e = std::make_unique<Enumeration>(nullptr, name);
    for (const auto& [text, value] : items)
        e->addItem(text, Var::fromInt32(value));
    return c.add(std::move(e));
}

inline DataStream* addDataStream(Calibrated& c, std::uint32_t address, std::int32_t entries, std::uint32_t size = 2)
{
    auto stream = std::make_unique<DataStream>(c.kiv.get());
    stream->setDataRef(EcuDataRef{address, size, 0});
    stream->setEntryCount(std::uint32_t(entries));
    DataStream* raw = stream.get();
    c.kiv->setDataStream(std::move(stream));
    c.bind();
    return raw;
}

inline double real(const MetaObject& object, const Axes& at = Axes::empty())
{
    return object.readReal(at, nullptr, nullptr).toDouble();
}

inline void setReal(const MetaObject& object, double value, const Axes& at = Axes::empty())
{
    object.writeReal(Var::fromDouble(value), at, 2, nullptr);
}

/// Two calibrated definitions of one name in two versions, and every report of a processor.
template <class Processor>
struct TwoVersions
{
    TwoVersions(const wchar_t* firstVersion, const wchar_t* secondVersion)
    {
        first.kiv->setEcuName(L"SPRINT");
        first.kiv->setEcuVersion(firstVersion);
        second.kiv->setEcuName(L"SPRINT");
        second.kiv->setEcuVersion(secondVersion);
        processor.message.connect([this](const orvo::String& text) { messages.push_back(text.ToStdWstring()); });
    }
    /// A report holds the text.
    bool reported(const std::wstring& part) const
    {
        for (const std::wstring& m : messages)
            if (m.find(part) != std::wstring::npos)
                return true;
        return false;
    }

    Calibrated first{0x1000, 0x2000};
    Calibrated second{0x1000, 0x2000};
    Processor processor;
    std::vector<std::wstring> messages;
};

} // namespace orvocom::test
