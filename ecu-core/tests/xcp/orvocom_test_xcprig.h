#pragma once
// Test fixture: the XCP engine on one loopback link (TCP, UDP or CAN over UDP) to the test slave,
// with a recording mediator, a catch-all data listener and the GUI thread's pump.

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "../comms/orvocom_test_nativeecu.h"
#include "orvo/orvo_canportudp.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_datalistenertable.h"
#include "orvocom/orvocom_ecuoperation.h"
#include "orvocom/orvocom_transactionoptions.h"
#include "orvocom/xcp/orvocom_xcpcomms.h"
#include "orvocom/xcp/orvocom_xcpcommsfactory.h"
#include "orvocom/xcp/orvocom_xcpsettings.h"
#include "orvocom_test_xcpslave.h"

namespace orvocom::test {

using Kind = XcpSlaveServer::Kind;

inline const char* kindName(Kind k)
{
    return k == Kind::Tcp ? "TCP" : k == Kind::Udp ? "UDP" : "CAN over UDP";
}

// The engine on one loopback link to the test slave.
class Rig : public orvo::GuardedObject
{
public:
    explicit Rig(Kind kind, bool clientBlockMode = false, XcpSettings settings = XcpSettings()) : kind(kind)
    {
        m_directDispatch = CommsApi::isDirectDispatch();
        CommsApi::setDirectDispatch(true);
        m_settings = settings;
        server = std::make_unique<XcpSlaveServer>(slave, kind);
        const XcpEthernetSettings link{clientBlockMode, "127.0.0.1", server->port(), 0};
        auto sessionSettings = [this](Kiv*) { return m_settings; };
        if (kind == Kind::Tcp)
            factory = XcpCommsFactory::tcp(CommsSettings(), link, sessionSettings);
        else if (kind == Kind::Udp)
            factory = XcpCommsFactory::udp(CommsSettings(), link, sessionSettings);
        else
        {
            XcpCanSettings can;
            can.hostId = orvo::CanId(XcpSlaveServer::kHostId, false);
            can.clientId = orvo::CanId(XcpSlaveServer::kClientId, false);
            can.clientBlockMode = clientBlockMode;
            const std::uint16_t port = server->port();
            factory = XcpCommsFactory::can(
                CommsSettings(),
                [port] { return orvo::RefCountedGuardedPtr<orvo::CanPort>(new orvo::CanPortUDP("127.0.0.1", port, 0)); },
                can, sessionSettings);
        }
        CommsParameters p;
        p.mediator = &mediator;
        p.dataListeners = &listeners;
        DataListener all;
        all.receiver = static_cast<orvo::GuardedObject*>(this);
        all.function = [](orvo::GuardedObject& self, const DataListenerSample& sample) {
            static_cast<Rig&>(self).delivered.emplace_back(
                sample.range, Bytes(sample.bytes(), sample.bytes() + sample.range.size));
        };
        listeners.addCatchAll(all);
        engine = std::make_unique<XcpComms>(p, factory);
    }
    ~Rig()
    {
        engine.reset();
        CommsApi::setDirectDispatch(m_directDispatch);
    }

    bool connect()
    {
        if (engine->connect() != 0)
            return false;
        // The connect request takes the last id the connect drew.
        const std::uint64_t id = mediator.sequence;
        return wait(id) && mediator.finished[id] == 0;
    }
    /// A listener of the range in the table, so that blocks read there are handed out.
    void listen(const EcuDataRef& range)
    {
        DataListener l;
        l.receiver = static_cast<orvo::GuardedObject*>(this);
        l.function = [](orvo::GuardedObject&, const DataListenerSample&) {};
        l.range = range;
        listeners.add(l);
    }
    /// Settings reach a session only through a definition load made while connected.
    void applySettings() { engine->onEcuDefinitionLoaded(nullptr); }

    bool wait(std::uint64_t id, std::chrono::milliseconds bound = std::chrono::seconds(10))
    {
        return pumpUntil(*engine, [&] { return mediator.finished.count(id) != 0; }, bound);
    }
    /// Runs one request and keeps what its operation signal delivered.
    EcuError run(std::uint64_t id, EcuOperation* data = nullptr)
    {
        TransactionOptions options;
        int operations = 0;
        options.operation().connect([&](const EcuOperation& op, int) {
            ++operations;
            if (data)
                *data = op;
        });
        engine->connectRequest(id, options);
        if (!wait(id))
            return 0xFFFFFFFF;
        lastOperations = operations;
        return mediator.finished[id];
    }
    std::uint64_t read(std::uint32_t address, std::uint32_t size, int retries = 0)
    {
        return engine->readWrite(comms::Command(EcuDataRef{address, size, 0}, comms::CommandRead), retries, 0);
    }
    std::uint64_t write(std::uint32_t address, const Bytes& bytes, int retries = 0)
    {
        comms::Command c(EcuDataRef{address, std::uint32_t(bytes.size()), 0}, comms::CommandWrite);
        c.data = SmallBuffer(bytes);
        return engine->readWrite(c, retries, 0);
    }

    Kind kind;
    XcpSlave slave;
    std::unique_ptr<XcpSlaveServer> server;
    RecordingMediator mediator;
    DataListenerTable listeners;
    std::vector<std::pair<EcuDataRef, Bytes>> delivered;
    std::shared_ptr<XcpCommsFactory> factory;
    std::unique_ptr<XcpComms> engine;
    int lastOperations = 0;

private:
    XcpSettings m_settings;
    bool m_directDispatch = false;
};

inline std::vector<Bytes> commandsWith(const XcpSlave& slave, std::uint8_t code)
{
    std::vector<Bytes> out;
    for (const Bytes& b : slave.received())
        if (!b.empty() && b[0] == code)
            out.push_back(b);
    return out;
}

} // namespace orvocom::test
