#pragma once
// What the rest of the system holds to describe how the ECU is reached: it creates the
// communication engine of a connection. Always held through std::shared_ptr; every engine keeps
// the factory it was made by.

#include <memory>

#include "orvo/orvo_orvcap_sink.h"
#include "orvocom/orvocom_comms.h"
#include "orvocom/orvocom_commssettings.h"

namespace orvocom {

class DataListenerTable;
class IEcuMediator;

/// What the comms facade hands to a factory for each new engine.
struct CommsParameters
{
    IEcuMediator* mediator = nullptr;
    /// Null: the engine keeps no live-data request.
    DataListenerTable* dataListeners = nullptr;
    std::shared_ptr<orvo::orvcap::Sink> capture;
};

class CommsFactory : public std::enable_shared_from_this<CommsFactory>
{
public:
    explicit CommsFactory(const CommsSettings& settings) : m_settings(settings) {}
    CommsFactory(const CommsFactory&) = delete;
    CommsFactory& operator=(const CommsFactory&) = delete;
    virtual ~CommsFactory();

    /// A new engine, which keeps this factory alive.
    virtual std::unique_ptr<Comms> createComms(const CommsParameters& parameters) = 0;

    /// The name shown in texts about the port; the chosen name unless a factory knows better.
    virtual orvo::String portName() const { return m_settings.selectedName; }
    /// The "port/selected_type" code.
    int portKind() const noexcept { return m_settings.portType; }
    const CommsSettings& settings() const noexcept
    {
        return m_settings;
    }

private:
    CommsSettings m_settings;
};

} // namespace orvocom
