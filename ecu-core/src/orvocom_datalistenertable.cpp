#include "orvocom/orvocom_datalistenertable.h"

#include <algorithm>
#include <tuple>

namespace orvocom {

DuplicateDataListenerException::DuplicateDataListenerException()
    : orvo::Exception(orvo::String("Data listener already registered"))
{
}

DataListener::~DataListener() = default;

void DataListenerTable::add(DataListener* listener)
{
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
        throw DuplicateDataListenerException();
    m_listeners.push_back(listener);
    ++m_changes;
}

void DataListenerTable::remove(DataListener* listener)
{
    const auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it == m_listeners.end())
        return;
    m_listeners.erase(it);
    ++m_changes;
}

void DataListenerTable::clear()
{
    if (m_listeners.empty())
        return;
    m_listeners.clear();
    ++m_changes;
}

void DataListenerTable::addHandler(Handler handler, void* context, bool flag)
{
    for (const HandlerEntry& h : m_handlers)
        if (h.handler == handler && h.context == context && h.flag == flag)
            return;
    m_handlers.push_back({handler, context, flag});
}

bool DataListenerTable::contains(const EcuDataRef& range) const
{
    return std::any_of(m_listeners.begin(), m_listeners.end(), [&](const DataListener* l) {
        const EcuDataRef r = l->listenedRange();
        return r.addressExtension == range.addressExtension && range.address >= r.address &&
               std::uint64_t(range.address) + range.size <= std::uint64_t(r.address) + r.size;
    });
}

std::vector<DataListenerTable::Entry> DataListenerTable::entries(bool, int readOptimisation) const
{
    std::vector<Entry> out;
    for (const DataListener* l : m_listeners)
    {
        const EcuDataRef code = l->listenedRange();
        if (!code.hasAddress() || code.size == 0)
            continue;
        const int exponent = std::max(0, l->rateExponent());
        if (readOptimisation != 0)
        {
            auto same = std::find_if(out.begin(), out.end(), [&](const Entry& e) { return e.code == code; });
            if (same != out.end())
            {
                same->rateExponent = std::min(same->rateExponent, exponent);
                continue;
            }
        }
        out.push_back({code, exponent});
    }
    std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.code.addressExtension, a.code.address) < std::tie(b.code.addressExtension, b.code.address);
    });
    return out;
}

void DataListenerTable::deliver(const EcuDataRef& range, const std::uint8_t* bytes, std::uint64_t time) const
{
    // A listener may remove itself while it is told.
    const std::vector<DataListener*> listeners = m_listeners;
    for (DataListener* l : listeners)
        if (l->listenedRange() == range && std::find(m_listeners.begin(), m_listeners.end(), l) != m_listeners.end())
            l->onData(range, bytes, time);
    const std::vector<HandlerEntry> handlers = m_handlers;
    for (const HandlerEntry& h : handlers)
        h.handler(h.context, range, bytes, time);
}

} // namespace orvocom
