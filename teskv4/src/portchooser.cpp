#include "teskv4/portchooser.h"

#include <filesystem>
#include <iterator>

#include "orvocom/comms/orvocom_comms_ftdiportfactory.h"
#include "orvocom/comms/orvocom_comms_hidportfactory.h"
#include "orvocom/comms/orvocom_comms_libusbportfactory.h"
#include "orvocom/comms/orvocom_comms_orvsbportfactory.h"
#include "orvocom/comms/orvocom_comms_serialportfactory.h"
#include "orvocom/comms/orvocom_orvethernetportfactory.h"
#include "orvocom/xcp/orvocom_xcpcommsfactory.h"
#include "orvocom/xcp/orvocom_xcpsettings.h"
#include "teskcore/portinfo.h"

namespace {

constexpr int kTypeSerial = 0;
constexpr int kTypeOrvSB = 1;
constexpr int kTypeLibUsb = 2;
constexpr int kTypeFtdi = 4;
constexpr int kTypeHid = 5;
constexpr int kTypePCan = 6;
constexpr int kTypeEthernet = 7;
constexpr int kTypeTandrixCan = 8;
constexpr int kTypeKvaserCan = 11;
constexpr int kTypeXcpCan = 10;
constexpr int kTypeCanUdp = 12;
constexpr int kTypeXcpTcp = 13;
constexpr int kTypeXcpUdp = 14;

bool isCanType(int type)
{
    return type == kTypePCan || type == kTypeTandrixCan || type == kTypeKvaserCan || type == kTypeCanUdp;
}

} // namespace

PortChooser::PortChooser(const orvo::ISettings& settings, CanPortMaker canPortMaker)
    : m_settings(settings), m_canPortMaker(std::move(canPortMaker))
{
}

int PortChooser::portTypeFromText(const orvo::String& text)
{
    return teskcore::portTypeFromText(text);
}

orvo::String PortChooser::portTypeText(int type)
{
    return teskcore::portTypeText(type);
}

bool PortChooser::isXcpType(int type)
{
    return type == kTypeXcpCan || type == kTypeXcpTcp || type == kTypeXcpUdp;
}

int PortChooser::readPortType(const orvo::String& key) const
{
    const orvo::Variant value = m_settings.valueForKey(key, orvo::Variant());
    if (value.type() != orvo::Variant::Type::String && value.type() != orvo::Variant::Type::Utf8)
        return -1;
    return portTypeFromText(value.toString());
}

orvo::String PortChooser::text(const char* key, const char* defaultValue) const
{
    return m_settings.valueForKey(key, orvo::Variant(defaultValue)).toString();
}

std::int32_t PortChooser::integer(const char* key, std::int32_t defaultValue) const
{
    bool ok = false;
    const std::int32_t value = m_settings.valueForKey(key, orvo::Variant(defaultValue)).toInt(&ok);
    return ok ? value : defaultValue;
}

std::uint32_t PortChooser::unsignedInteger(const char* key, std::uint32_t defaultValue) const
{
    bool ok = false;
    const std::uint32_t value = m_settings.valueForKey(key, orvo::Variant(defaultValue)).toUInt(&ok);
    return ok ? value : defaultValue;
}

bool PortChooser::boolean(const char* key, bool defaultValue) const
{
    bool ok = false;
    const bool value = m_settings.valueForKey(key, orvo::Variant(defaultValue)).toBool(&ok);
    return ok ? value : defaultValue;
}

int PortChooser::selectedType() const
{
    return readPortType("port/selected_type");
}

orvocom::CommsSettings PortChooser::commsSettings() const
{
    orvocom::CommsSettings s;
    s.selectedName = text("port/selected_name", "");
    s.portType = selectedType();
    if (boolean("port/timeout_multiplier_enable", false))
    {
        bool ok = false;
        const double m = m_settings.valueForKey("port/timeout_multiplier", orvo::Variant(1.0)).toDouble(&ok);
        s.timeoutMultiplier = ok ? m : 1.0;
    }
    switch (s.portType)
    {
    case kTypeSerial: s.baudRate = unsignedInteger("port/com/baud", 0); break;
    case kTypeOrvSB: s.baudRate = unsignedInteger("port/orvsb/baud", 0); break;
    // The HID link takes the FTDI adapter's rate.
    case kTypeFtdi:
    case kTypeHid: s.baudRate = unsignedInteger("port/ftdi/baud", 0); break;
    case kTypeEthernet: s.serialNumber = integer("port/orvethernet/serial", 0); break;
    default: break;
    }
    return s;
}

orvocom::OrvEthernetSettings PortChooser::ethernetSettings() const
{
    orvocom::OrvEthernetSettings e = orvocom::OrvEthernetSettings::defaults();
    e.host = orvo::ToUtf8(text("port/orvethernet/host", e.host.c_str()));
    const std::uint32_t port = unsignedInteger("port/orvethernet/port", e.port);
    if (port <= 0xFFFF)
        e.port = static_cast<std::uint16_t>(port);
    e.serial = static_cast<std::uint32_t>(integer("port/orvethernet/serial", std::int32_t(e.serial)));
    e.timeoutAdjust = integer("port/orvethernet/timeout_adjust", e.timeoutAdjust);
    return e;
}

orvocom::comms::CanPortSettings PortChooser::canSettings() const
{
    orvocom::comms::CanPortSettings defaults;
    orvocom::comms::CanPortSettings s;
    s.bitRate = unsignedInteger("port/can/bitrate", defaults.bitRate);
    s.rxId = orvo::CanId(unsignedInteger("port/can/rxid", defaults.rxId.value()));
    s.txId = orvo::CanId(unsignedInteger("port/can/txid", defaults.txId.value()));
    return s;
}

orvo::CanPortID PortChooser::canPortIdFor(const char* typeKey, const char* channelPrefix) const
{
    orvo::CanPortType type = orvo::CanPortType::PCan;
    const char* channelKey = nullptr;
    switch (readPortType(typeKey))
    {
    case kTypePCan: channelKey = "pcan_id"; break;
    case kTypeTandrixCan:
        type = orvo::CanPortType::Tandrix;
        channelKey = "tandrix_id";
        break;
    case kTypeKvaserCan:
        type = orvo::CanPortType::Kvaser;
        channelKey = "kvaser_id";
        break;
    case kTypeCanUdp:
        type = orvo::CanPortType::Udp;
        channelKey = "orvcanudp_id";
        break;
    default: break;
    }
    const std::int32_t channel =
        channelKey ? integer((std::string(channelPrefix) + channelKey).c_str(), 0) : 0;
    return orvo::CanPortID(text("port/selected_name", ""), type, channel);
}

orvo::CanPortID PortChooser::canPortId() const
{
    return canPortIdFor("port/can/type", "port/can/");
}

orvo::CanPortID PortChooser::xcpCanPortId() const
{
    return canPortIdFor("port/xcp/can/type", "port/xcp/can/");
}

orvocom::XcpCanSettings PortChooser::xcpCanSettings() const
{
    const orvocom::XcpCanSettings defaults;
    orvocom::XcpCanSettings s;
    s.bitRate = unsignedInteger("port/xcp/can/bitrate", std::uint32_t(defaults.bitRate));
    s.hostId = orvo::CanId(unsignedInteger("port/xcp/can/host_id", defaults.hostId.value()));
    s.clientId = orvo::CanId(unsignedInteger("port/xcp/can/client_id", defaults.clientId.value()));
    s.broadcastId = orvo::CanId(unsignedInteger("port/xcp/can/broadcast_id", defaults.broadcastId.value()));
    s.padFrames = true;
    s.clientBlockMode = boolean("port/xcp/can/client_block_mode", false);
    s.incrementalCanId = boolean("port/xcp/can/block_mode_incremental_can_id", false);
    s.channel = xcpCanPortId().dev;
    return s;
}

orvocom::XcpEthernetSettings PortChooser::xcpIpSettings(const char* prefix, bool wholePortNumber) const
{
    const std::string p(prefix);
    orvocom::XcpEthernetSettings s;
    s.clientBlockMode = boolean((p + "client_block_mode").c_str(), false);
    s.host = orvo::ToUtf8(text((p + "host").c_str(), ""));
    const std::int64_t port = wholePortNumber ? std::int64_t(integer((p + "port").c_str(), 0))
                                              : std::int64_t(unsignedInteger((p + "port").c_str(), 0));
    s.remotePort = port >= 0 && port <= 0xFFFF ? std::uint16_t(port) : 0;
    s.localPort = 0;
    return s;
}

orvocom::XcpEthernetSettings PortChooser::xcpTcpSettings() const
{
    return xcpIpSettings("port/xcp/tcp/", true);
}

orvocom::XcpEthernetSettings PortChooser::xcpUdpSettings() const
{
    return xcpIpSettings("port/xcp/udp/", false);
}

std::string PortChooser::seedKeyFolder() const
{
    const std::string folder = orvo::ToUtf8(text("port/xcp/seed_key_folder", ""));
    // A relative folder would depend on the working directory of the moment.
    return std::filesystem::path(folder).is_absolute() ? folder : std::string();
}

orvocom::comms::CanUdpEndpoint PortChooser::canUdpEndpoint() const
{
    orvocom::comms::CanUdpEndpoint e;
    e.remoteHost = orvo::ToUtf8(text("port/orvcanudp/remote_host", e.remoteHost.c_str()));
    const std::uint32_t remote = unsignedInteger("port/orvcanudp/remote_port", e.remotePort);
    if (remote <= 0xFFFF)
        e.remotePort = static_cast<std::uint16_t>(remote);
    const std::uint32_t local = unsignedInteger("port/orvcanudp/local_port", e.localPort);
    if (local <= 0xFFFF)
        e.localPort = static_cast<std::uint16_t>(local);
    return e;
}

std::shared_ptr<orvocom::CommsFactory> PortChooser::createFactory() const
{
    using namespace orvocom::comms;
    const orvocom::CommsSettings s = commsSettings();
    switch (s.portType)
    {
    case kTypeSerial:
    {
        auto factory = std::make_shared<SerialPortFactory>(s, text("port/com/name", "COM1"));
        factory->setPulseRts(boolean("port/pulse_rts", true));
        return factory;
    }
    case kTypeOrvSB: return std::make_shared<OrvSBPortFactory>(s, text("port/orvsb/serial", "99999"));
    case kTypeLibUsb: return std::make_shared<LibUsbPortFactory>(s, text("port/libusb/name", ""));
    case kTypeFtdi: return std::make_shared<FtdiPortFactory>(s, text("port/ftdi/serial", ""));
    case kTypeHid: return std::make_shared<HIDPortFactory>(s, text("port/hidusb/path", ""));
    case kTypeEthernet: return std::make_shared<orvocom::OrvEthernetPortFactory>(s, ethernetSettings());
    default: break;
    }
    if (!isCanType(s.portType))
        return nullptr;
    CanPortFactory::PortMaker maker;
    if (m_canPortMaker)
        maker = [make = m_canPortMaker, id = canPortId()] { return make(id); };
    else if (isCanType(readPortType("port/can/type")))
        maker = [id = canPortId(), udp = canUdpEndpoint()] { return makeCanPort(id, udp); };
    return std::make_shared<CanPortFactory>(s, std::move(maker), canSettings());
}

std::shared_ptr<orvocom::CommsFactory> PortChooser::createXcpFactory() const
{
    using orvocom::XcpCommsFactory;
    const orvocom::CommsSettings s = commsSettings();
    XcpCommsFactory::SettingsMaker session = [folder = seedKeyFolder()](orvocom::Kiv* definition) {
        return orvocom::XcpSettings::fromDefinition(definition, folder);
    };
    if (s.portType == kTypeXcpTcp)
        return XcpCommsFactory::tcp(s, xcpTcpSettings(), std::move(session));
    if (s.portType == kTypeXcpUdp)
        return XcpCommsFactory::udp(s, xcpUdpSettings(), std::move(session));
    if (!isCanType(readPortType("port/xcp/can/type")))
        return nullptr;
    std::function<orvo::RefCountedGuardedPtr<orvo::CanPort>()> port;
    if (m_canPortMaker)
        port = [make = m_canPortMaker, id = xcpCanPortId()] { return make(id); };
    else
        port = [id = xcpCanPortId(), udp = canUdpEndpoint()] { return orvocom::comms::makeCanPort(id, udp); };
    return XcpCommsFactory::can(s, std::move(port), xcpCanSettings(), std::move(session));
}

std::shared_ptr<orvocom::CommsFactory> makeCommsFactory(const orvo::ISettings& settings,
                                                        PortChooser::CanPortMaker canPortMaker)
{
    return PortChooser(settings, std::move(canPortMaker)).createFactory();
}
