#include "orvocom/comms/orvocom_comms_canportmaker.h"

#include <gtest/gtest.h>

#include "orvo/orvo_canportudp.h"
#include "orvo/orvo_kvasercanport.h"
#include "orvo/orvo_pcanport.h"
#include "orvo/orvo_tandrixcanport.h"

namespace {

using orvo::CanPortType;
using orvocom::comms::makeCanPort;

TEST(CanPortMaker, EachKindGetsItsDriverClosed)
{
    const orvocom::comms::CanUdpEndpoint udp;
    auto pcan = makeCanPort(orvo::CanPortID("PCAN-USB", CanPortType::PCan, 0x51), udp);
    ASSERT_NE(nullptr, dynamic_cast<orvo::PCanPort*>(pcan.get()));
    EXPECT_EQ(0x51, static_cast<orvo::PCanPort*>(pcan.get())->channel());
    EXPECT_NE(nullptr, dynamic_cast<orvo::KvaserCanPort*>(makeCanPort(orvo::CanPortID("", CanPortType::Kvaser, 1), udp).get()));
    EXPECT_NE(nullptr, dynamic_cast<orvo::TandrixCanPort*>(makeCanPort(orvo::CanPortID("", CanPortType::Tandrix, 0), udp).get()));
    auto bridge = makeCanPort(orvo::CanPortID("", CanPortType::Udp, 0), udp);
    ASSERT_NE(nullptr, dynamic_cast<orvo::CanPortUDP*>(bridge.get()));
    EXPECT_FALSE(bridge->isOpen());
    EXPECT_EQ(nullptr, makeCanPort(orvo::CanPortID("", CanPortType(9), 0), udp).get());
}

} // namespace
