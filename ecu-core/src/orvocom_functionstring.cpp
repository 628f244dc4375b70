#include "orvocom/orvocom_functionstring.h"

#include "orvo/orvo_archive.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_round.h"
#include "orvo/orvo_stringarg.h"
#include "orvocom_datafilevalue.h"
#include "orvocom_varorder.h"

#include <algorithm>
#include <limits>

namespace orvocom {

namespace {

constexpr std::uint16_t EntriesTid = 108;
constexpr std::uint16_t DefaultTextVid = 1027;
constexpr std::uint16_t WordVid = 1025;
constexpr std::uint16_t ValueVid = 1026;
constexpr std::uint16_t UpperVid = 1031;
constexpr std::uint16_t TextVid = 1027;

Var whole(const Var& v)
{
    return v.isFloating() ? Var::fromDouble(orvo::Round(v.toDouble())) : v;
}

void sortByValue(std::vector<FunctionString::Entry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const FunctionString::Entry& a, const FunctionString::Entry& b) { return sortsBefore(a.value, b.value); });
}

} // namespace

void FunctionString::setEntries(std::vector<Entry> entries)
{
    sortByValue(entries);
    m_entries = std::move(entries);
}

orvo::String FunctionString::lookupText(const Var& v) const
{
    if (ranged) {
        for (const Entry& e : m_entries) {
            if (e.value == e.upperValue && whole(v) == whole(e.value))
                return e.text;
            if (e.value <= v && v < e.upperValue)
                return e.text;
        }
        return defaultText;
    }
    if (m_entries.empty())
        return defaultText;
    if (m_entries.front().value == v)
        return m_entries.front().text;
    const double d = v.toDouble();
    for (std::size_t i = 1; i < m_entries.size(); ++i) {
        const Entry& previous = m_entries[i - 1];
        const Entry& next = m_entries[i];
        if (!(i == 1 && v < m_entries.front().value) && next.value.toDouble() < d)
            continue;
        const double p = previous.value.toDouble();
        return (d - p) / (next.value.toDouble() - p) <= 0.5 ? previous.text : next.text;
    }
    return defaultText;
}

void FunctionString::serialize(orvo::Archive& ar)
{
    if (!ar.isStructured()) {
        // Plain streams have no elements: the fields follow one another.
        ar.serialize(defaultText);
        std::uint32_t count = std::uint32_t(m_entries.size());
        ar.serialize(count);
        std::vector<Entry> read;
        for (std::uint32_t i = 0; i < count; ++i) {
            Entry e = ar.isLoading() ? Entry() : m_entries[i];
            e.value.serialize(ar, L"a", L"a_t");
            e.upperValue.serialize(ar, L"b", L"b_t");
            ar.serialize(e.text);
            read.push_back(e);
        }
        if (ar.isLoading())
            m_entries = std::move(read);
        return;
    }
    orvo::serializeChild(ar, L"error_text", defaultText);
    if (ar.isLoading()) {
        std::vector<Entry> read;
        orvo::ArchiveElementIterator it(ar, L"map");
        while (it.next()) {
            Entry e;
            e.value.serialize(ar, L"a", L"a_t", Var::Double);
            e.upperValue.serialize(ar, L"b", L"b_t", Var::Undefined);
            orvo::serializeAttribute(ar, L"text", e.text);
            read.push_back(e);
        }
        m_entries = std::move(read);
        return;
    }
    for (Entry& e : m_entries) {
        orvo::ArchiveElementScope scope(ar, L"map");
        if (!scope.isOpen())
            continue;
        e.value.serialize(ar, L"a", L"a_t");
        e.upperValue.serialize(ar, L"b", L"b_t");
        orvo::serializeAttribute(ar, L"text", e.text);
    }
}

bool FunctionString::readDataFile(CV5_Item* node)
{
    defaultText = Corvane5::getString(node, DefaultTextVid);
    const std::uint32_t count = CV5_getItemCount(node, EntriesTid);
    if (count == 0)
        return false;
    std::vector<Entry> read;
    read.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        CV5_Item* item = CV5_getItem(node, EntriesTid, std::int32_t(i));
        if (!item)
            continue;
        Entry e{Var::fromDouble(0.0), Var(), orvo::String()};
        if (const auto word = datafile::read<std::uint16_t>(item, WordVid))
            e.value = Var(*word, Var::UInt16);
        if (const auto d = datafile::read<double>(item, ValueVid))
            e.value = Var::fromDouble(*d);
        if (const auto upper = datafile::read<double>(item, UpperVid))
            e.upperValue = Var::fromDouble(*upper);
        e.text = Corvane5::getString(item, TextVid);
        read.push_back(e);
    }
    setEntries(std::move(read));
    return true;
}

void FunctionString::writeDataFile(CV5_Item* node) const
{
    // The list's count is 16 bits wide: a longer list would lose its last entries.
    if (m_entries.size() > std::numeric_limits<std::uint16_t>::max())
        throw orvo::Exception(orvo::translate("A list of more than 65535 value texts cannot be stored"));
    Corvane5::setUtf16(node, DefaultTextVid, defaultText);
    CV5_deleteItems(node, EntriesTid);
    if (m_entries.empty())
        return;
    CV5_appendItems(node, EntriesTid, std::uint16_t(m_entries.size()));
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        CV5_Item* item = CV5_getItem(node, EntriesTid, std::int32_t(i));
        if (!item)
            break;
        const Entry& e = m_entries[i];
        Corvane5::setValue16(item, WordVid, std::uint16_t(e.value.toInt()));
        Corvane5::setValueDouble(item, ValueVid, e.value.toDouble());
        if (e.upperValue.isUndefined())
            CV5_deleteValue(item, UpperVid);
        else
            Corvane5::setValueDouble(item, UpperVid, e.upperValue.toDouble());
        Corvane5::setUtf16(item, TextVid, e.text);
    }
}

} // namespace orvocom
