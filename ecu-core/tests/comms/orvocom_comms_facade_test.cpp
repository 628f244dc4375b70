#include "orvocom/orvocom_commsapi.h"

#include <gtest/gtest.h>

#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_protocolselection.h"
#include "orvocom_test_nativeecu.h"

namespace {

using namespace orvocom;
using namespace orvocom::test;

class RangeListener : public orvo::GuardedObject
{
public:
    DataListener record()
    {
        DataListener l;
        l.receiver = static_cast<orvo::GuardedObject*>(this);
        l.function = [](orvo::GuardedObject& self, const DataListenerSample& sample) {
            auto& me = static_cast<RangeListener&>(self);
            me.last = Bytes(sample.bytes(), sample.bytes() + sample.range.size);
            ++me.calls;
        };
        l.range = EcuDataRef{0x0500, 2, 0};
        return l;
    }
    Bytes last;
    int calls = 0;
};

// The facade creates the engine through the port's factory, streams live values to its
// listeners and lets the engine thread end on a plain disconnect.
TEST(CommsFacade, ConnectsStreamsLiveValuesAndDisconnects)
{
    struct RestoreDispatch
    {
        bool was = CommsApi::isDirectDispatch();
        ~RestoreDispatch() { CommsApi::setDirectDispatch(was); }
    } restore;
    CommsApi::setDirectDispatch(true);
    NativeEcu ecu;
    ecu.poke(0x0500, 0x12);
    ecu.poke(0x0501, 0x34);
    auto factory = std::make_shared<SimulatedFactory>(ecu);
    RecordingMediator mediator;
    orvo::RefCountedGuardedPtr<Kiv> definition(new Kiv);
    definition->defaultProtocol() = ProtocolSelection::fromIndex(0);
    definition->defaultProtocol().maxReadLength = 2;
    definition->defaultProtocol().maxWriteLength = 2;

    CommsApi api;
    EXPECT_THROW(api.identify(), orvo::InternalException);
    EXPECT_FALSE(api.isConnected());
    RangeListener listener;
    api.addDataListener(listener.record());
    ASSERT_EQ(0u, api.connect(&mediator, factory));
    ASSERT_NE(nullptr, api.engine());
    Comms& engine = *api.engine();
    EXPECT_TRUE(pumpUntil(engine, [&] { return api.isConnected(); }));
    EXPECT_FALSE(api.isOnline()) << "no definition yet";

    const std::uint64_t id = api.identify();
    ASSERT_TRUE(pumpUntil(engine, [&] { return mediator.finished.count(id) != 0; }));
    EXPECT_EQ(orvo::String("TESTECU1"), api.getIdentity().getName());
    api.onEcuDefinitionLoaded(definition.get());
    EXPECT_TRUE(api.isOnline());

    ASSERT_TRUE(pumpUntil(engine, [&] { return listener.calls > 0; }));
    EXPECT_EQ((Bytes{0x12, 0x34}), listener.last);
    ecu.poke(0x0501, 0x35);
    EXPECT_TRUE(pumpUntil(engine, [&] { return listener.last == Bytes{0x12, 0x35}; }));

    auto* native = dynamic_cast<comms::OrvoComms*>(api.engine());
    ASSERT_NE(nullptr, native);
    api.disconnect();
    EXPECT_TRUE(pumpUntil(engine, [&] { return !api.isConnected(); }));
    EXPECT_TRUE(pumpUntil(engine, [&] { return !native->hasWorkerThread(); }));
    EXPECT_TRUE(mediator.hasText("Disconnected"));
    api.removeDataListener(listener.record());
}

} // namespace
