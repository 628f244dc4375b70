#pragma once
// The "Load from A2L" command of the XCP port settings: the transport block of a description
// (XCP_ON_CAN, XCP_ON_TCP_IP or XCP_ON_UDP_IP) read into the panel's fields, with the file
// chooser, the remembered "a2l" folder and the failure messages.

#include <cstdint>
#include <functional>
#include <optional>

#include "orvo/orvo_canid.h"
#include "orvo/orvo_string.h"
#include "orvocom/orvocom_kivxcpsettings.h"

class wxWindow;

namespace orvo {
class Settings;
}

namespace teskcore {

enum class XcpTransportKind { Can, Tcp, Udp };

/// "XCP_ON_CAN", "XCP_ON_TCP_IP" or "XCP_ON_UDP_IP".
const char* xcpTransportBlockName(XcpTransportKind kind);

struct XcpA2lTransport
{
    enum Status { Loaded, ParseFailed, NotFound };
    Status status = ParseFailed;
    orvocom::XcpOnCanSettings can;
    orvocom::XcpOnIpSettings ip;
};

/// Parses the description (errors are reported, never thrown) and reads the block of the kind.
XcpA2lTransport readXcpTransportFromA2L(const orvo::String& path, XcpTransportKind kind);

/// An identifier of an XCP_ON_CAN block as a CAN identifier: bit 31 marks an extended one.
orvo::CanId canIdFromA2L(std::uint32_t value);

/// What a settings panel's fields take; a value the block does not give is not set.
class XcpTransportFields
{
public:
    virtual ~XcpTransportFields();
    enum CanIdField { Master, Slave, Broadcast };
    virtual void setCanId(CanIdField field, orvo::CanId id);
    virtual void setBaudRate(std::uint32_t rate);
    virtual void setHostAddress(const orvo::String& address);
    virtual void setPort(std::uint16_t port);
};

/// Hands what the block gives to the fields.
void applyXcpTransport(const XcpA2lTransport& transport, XcpTransportKind kind, XcpTransportFields& fields);

/// The file dialog of the command: title "Open A2L file", the wildcard, open and must exist.
struct A2lFileRequest
{
    orvo::String title;
    orvo::String folder;
    orvo::String wildcard;
    long style = 0;
    orvo::String name;
};
struct A2lFileChoice
{
    orvo::String path;
    orvo::String folder;
};
using A2lFileChooser = std::function<std::optional<A2lFileChoice>(wxWindow* parent, const A2lFileRequest& request)>;
using A2lErrorReporter = std::function<void(wxWindow* parent, const orvo::String& message)>;

/// The toolkit's file dialog, and the application's error box.
std::optional<A2lFileChoice> showA2lFileDialog(wxWindow* parent, const A2lFileRequest& request);
void showA2lError(wxWindow* parent, const orvo::String& message);

/// The whole command: true when the fields were filled. A chosen file's folder is stored as
/// the "a2l" last folder and the settings saved at once, also when the file then fails.
bool loadXcpTransportFromA2L(wxWindow* parent, XcpTransportKind kind, XcpTransportFields& fields,
                             orvo::Settings& settings, const A2lFileChooser& chooser = showA2lFileDialog,
                             const A2lErrorReporter& errors = showA2lError);

} // namespace teskcore
