#include "teskcore/canbitrates.h"

#include <algorithm>

#include "orvo/orvo_gui_wx_bitratecombo.h"

namespace teskcore {

namespace {

struct Row
{
    const char* label;
    std::uint32_t rate;
};

constexpr Row kLongTable[] = {
    {"1 MBit/s", 1000000},     {"800 kBit/s", 800000},    {"500 kBit/s", 500000},    {"250 kBit/s", 250000},
    {"125 kBit/s", 125000},    {"100 kBit/s", 100000},    {"95.238 kBit/s", 95238},  {"83.333 kBit/s", 83333},
    {"50 kBit/s", 50000},      {"47.619 kBit/s", 47619},  {"33.333 kBit/s", 33333},  {"20 kBit/s", 20000},
    {"10 kBit/s", 10000},      {"5 kBit/s", 5000},
};
constexpr Row kShortTable[] = {
    {"1 MBit/s", 1000000}, {"500 kBit/s", 500000}, {"250 kBit/s", 250000}, {"125 kBit/s", 125000},
    {"100 kBit/s", 100000}, {"83 kBit/s", 83000},   {"62 kBit/s", 62000},   {"50 kBit/s", 50000},
    {"10 kBit/s", 10000},
};

constexpr int kPCan = 6;
constexpr int kKvaser = 11;

void add(std::vector<CanBitRateEntry>& list, const Row& row)
{
    const auto at = std::lower_bound(list.begin(), list.end(), row.rate,
                                     [](const CanBitRateEntry& e, std::uint32_t rate) { return e.rate < rate; });
    if (at == list.end() || at->rate != row.rate)
        list.insert(at, CanBitRateEntry{row.label, row.rate});
}

} // namespace

std::vector<CanBitRateEntry> canBitRateList(int portType)
{
    std::vector<CanBitRateEntry> list;
    if (portType != kKvaser)
        for (const Row& r : kLongTable)
            add(list, r);
    if (portType != kPCan)
        for (const Row& r : kShortTable)
            add(list, r);
    return list;
}

void fillCanBitRateCombo(int portType, wxItemContainer& combo, std::optional<std::uint64_t> rate)
{
    std::vector<orvo::gui::wx::BitRateEntry> entries;
    for (const CanBitRateEntry& e : canBitRateList(portType))
        entries.push_back(orvo::gui::wx::BitRateEntry{e.label, e.rate});
    orvo::gui::wx::fillBitRateCombo(entries, combo, rate);
}

} // namespace teskcore
