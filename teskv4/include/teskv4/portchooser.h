#pragma once
// Builds the comms factory of the port the user selected, from the "port/" user settings. The
// selected type is stored as text ("COM", "ORVSB", ...); an unknown text selects nothing.
// XCP links get a factory of their own, whose sessions load seed-and-key libraries only from the
// absolute folder the settings name.

#include <functional>
#include <memory>
#include <string>

#include "orvo/orvo_canport.h"
#include "orvo/orvo_canportid.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_isettings.h"
#include "orvocom/comms/orvocom_comms_canportfactory.h"
#include "orvocom/comms/orvocom_comms_canportmaker.h"
#include "orvocom/comms/orvocom_orvethernetsettings.h"
#include "orvocom/orvocom_commsfactory.h"

namespace orvocom {
struct XcpCanSettings;
struct XcpEthernetSettings;
} // namespace orvocom

class PortChooser
{
public:
    /// Makes the CAN port of an interface. Without one the ports of the class library are made,
    /// while "port/can/type" names a CAN interface.
    using CanPortMaker = std::function<orvo::RefCountedGuardedPtr<orvo::CanPort>(const orvo::CanPortID&)>;

    explicit PortChooser(const orvo::ISettings& settings, CanPortMaker canPortMaker = {});

    /// -1 for the empty text and any text not in the table; the match is case-sensitive.
    static int portTypeFromText(const orvo::String& text);
    /// The empty text for a value outside the table.
    static orvo::String portTypeText(int type);
    /// XCP on CAN, TCP or UDP.
    static bool isXcpType(int type);
    /// A port-type key ("port/selected_type", "port/can/type") as its code.
    int readPortType(const orvo::String& key) const;

    int selectedType() const;
    orvocom::CommsSettings commsSettings() const;
    orvocom::comms::CanPortSettings canSettings() const;
    /// From the process-wide defaults, each value replaced by its setting; an out-of-range
    /// port number keeps the default.
    orvocom::OrvEthernetSettings ethernetSettings() const;
    orvo::CanPortID canPortId() const;
    /// The CAN-over-UDP bridge; an out-of-range port number keeps the default.
    orvocom::comms::CanUdpEndpoint canUdpEndpoint() const;

    /// XCP on CAN: the "port/xcp/can/" keys; the channel from the key of "port/xcp/can/type".
    orvocom::XcpCanSettings xcpCanSettings() const;
    /// The CAN port XCP on CAN opens: the interface of "port/xcp/can/type".
    orvo::CanPortID xcpCanPortId() const;
    /// XCP on TCP and on UDP; an out-of-range port number gives 0.
    orvocom::XcpEthernetSettings xcpTcpSettings() const;
    orvocom::XcpEthernetSettings xcpUdpSettings() const;
    /// "port/xcp/seed_key_folder" when it names an absolute folder, else empty (nothing is loaded).
    std::string seedKeyFolder() const;

    /// A new factory for the selected type; empty when the type has no native port.
    std::shared_ptr<orvocom::CommsFactory> createFactory() const;
    /// A new XCP factory: TCP or UDP for those types, else XCP on the CAN interface of
    /// "port/xcp/can/type"; empty when that names none.
    std::shared_ptr<orvocom::CommsFactory> createXcpFactory() const;

private:
    orvo::String text(const char* key, const char* defaultValue) const;
    std::int32_t integer(const char* key, std::int32_t defaultValue) const;
    std::uint32_t unsignedInteger(const char* key, std::uint32_t defaultValue) const;
    bool boolean(const char* key, bool defaultValue) const;
    orvo::CanPortID canPortIdFor(const char* typeKey, const char* channelPrefix) const;
    orvocom::XcpEthernetSettings xcpIpSettings(const char* prefix, bool wholePortNumber) const;

    const orvo::ISettings& m_settings;
    CanPortMaker m_canPortMaker;
};

/// The connection's factory for the selected native port kind (serial, OrvSB, libusb, FTDI, HID,
/// CAN, OrvEthernet); other kinds make none.
std::shared_ptr<orvocom::CommsFactory> makeCommsFactory(const orvo::ISettings& settings,
                                                        PortChooser::CanPortMaker canPortMaker = {});
