#pragma once
// What the rest of the system holds to describe how the ECU is reached: it creates the
// communication engine. Always held through std::shared_ptr.

#include <memory>

#include "orvocom/orvocom_comms.h"
#include "orvocom/orvocom_commssettings.h"

namespace orvocom {

class CommsFactory : public std::enable_shared_from_this<CommsFactory>
{
public:
    explicit CommsFactory(const CommsSettings& settings) : m_settings(settings) {}
    CommsFactory(const CommsFactory&) = delete;
    CommsFactory& operator=(const CommsFactory&) = delete;
    virtual ~CommsFactory();

    /// A new engine, which keeps this factory alive.
    virtual std::unique_ptr<Comms> createComms(const CommsSettings& settings) = 0;

    const CommsSettings& settings() const noexcept
    {
        return m_settings;
    }

private:
    CommsSettings m_settings;
};

} // namespace orvocom
