#pragma once
// The live-data listeners of one ECU object: the ranges whose values the engine keeps reading,
// each with its users, and the handlers that see every block of bytes read. GUI thread only.

#include <cstdint>
#include <vector>

#include "orvo/orvo_exception.h"
#include "orvo/orvocom_ecudataref.h"

namespace orvocom {

class DuplicateDataListenerException : public orvo::Exception
{
public:
    DuplicateDataListenerException();
};

class DataListener
{
public:
    virtual ~DataListener();
    virtual EcuDataRef listenedRange() const = 0;
    /// Read every basePeriod x 2^exponent milliseconds.
    virtual int rateExponent() const { return 0; }
    /// Time in microseconds of the engine clock.
    virtual void onData(const EcuDataRef& range, const std::uint8_t* bytes, std::uint64_t time) = 0;
};

class DataListenerTable
{
public:
    using Handler = void (*)(void* context, const EcuDataRef& range, const std::uint8_t* bytes, std::uint64_t time);

    /// One range for the engine to read.
    struct Entry
    {
        EcuDataRef code;
        int rateExponent = 0;
    };

    /// Throws DuplicateDataListenerException for a listener already present.
    void add(DataListener* listener);
    void remove(DataListener* listener);
    /// Drops the listeners; the handlers stay.
    void clear();
    /// Ignored when an equal handler is present.
    void addHandler(Handler handler, void* context, bool flag);
    /// Some listener's range covers the range.
    bool contains(const EcuDataRef& range) const;
    bool empty() const { return m_listeners.empty(); }
    std::size_t listenerCount() const { return m_listeners.size(); }
    std::size_t handlerCount() const { return m_handlers.size(); }
    /// Grows with every change of the listener set.
    std::uint32_t changeCounter() const { return m_changes; }

    /// The ranges to read, sorted by address; with read optimisation (non-zero) listeners of one
    /// range share one entry at the fastest rate, without it every listener has its own.
    std::vector<Entry> entries(bool shortForm, int readOptimisation) const;
    /// Hands the bytes to the listeners of exactly that range and to every handler.
    void deliver(const EcuDataRef& range, const std::uint8_t* bytes, std::uint64_t time) const;

private:
    struct HandlerEntry
    {
        Handler handler;
        void* context;
        bool flag;
    };
    std::vector<DataListener*> m_listeners;
    std::vector<HandlerEntry> m_handlers;
    std::uint32_t m_changes = 0;
};

} // namespace orvocom
