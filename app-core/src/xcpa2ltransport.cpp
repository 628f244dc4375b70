#include "teskcore/xcpa2ltransport.h"

#include <exception>

#include "a2l/a2l_errors.h"
#include "a2l/a2l_file.h"
#include "a2l/a2l_loader.h"
#include "orvo/orvo_gui_wx_filedialog.h"
#include "orvo/orvo_gui_wx_messagebox.h"
#include "orvo/orvo_settings.h"

namespace teskcore {

namespace {

/// Keeps the parse going through errors: the result code says whether it failed.
class QuietA2lReporter final : public A2L::Reporter
{
public:
    void report(const A2L::Message&) override {}
};

bool parseFailed(int code)
{
    return code >= 1 && code <= 3999;
}

} // namespace

const char* xcpTransportBlockName(XcpTransportKind kind)
{
    switch (kind) {
    case XcpTransportKind::Can: return "XCP_ON_CAN";
    case XcpTransportKind::Tcp: return "XCP_ON_TCP_IP";
    case XcpTransportKind::Udp: return "XCP_ON_UDP_IP";
    }
    return "";
}

XcpA2lTransport readXcpTransportFromA2L(const orvo::String& path, XcpTransportKind kind)
{
    XcpA2lTransport result;
    QuietA2lReporter reporter;
    A2L::File file;
    file.setReporter(&reporter);
    try {
        if (parseFailed(file.parseFile(orvo::ToUtf8(path))))
            return result;
        bool found = false;
        switch (kind) {
        case XcpTransportKind::Can: found = orvocom::readXcpOnCan(file, result.can); break;
        case XcpTransportKind::Tcp: found = orvocom::readXcpOnTcpIp(file, result.ip); break;
        case XcpTransportKind::Udp: found = orvocom::readXcpOnUdpIp(file, result.ip); break;
        }
        result.status = found ? XcpA2lTransport::Loaded : XcpA2lTransport::NotFound;
    } catch (const std::exception&) {
        // A description without a project or module, or a number too large for its field.
        result.status = XcpA2lTransport::ParseFailed;
    }
    return result;
}

orvo::CanId canIdFromA2L(std::uint32_t value)
{
    if (value & 0x80000000u)
        return orvo::CanId(value, true);
    return orvo::CanId(value, value > orvo::CanId::kStandardMask);
}

XcpTransportFields::~XcpTransportFields() = default;
void XcpTransportFields::setCanId(CanIdField, orvo::CanId) {}
void XcpTransportFields::setBaudRate(std::uint32_t) {}
void XcpTransportFields::setHostAddress(const orvo::String&) {}
void XcpTransportFields::setPort(std::uint16_t) {}

void applyXcpTransport(const XcpA2lTransport& t, XcpTransportKind kind, XcpTransportFields& fields)
{
    if (t.status != XcpA2lTransport::Loaded)
        return;
    if (kind == XcpTransportKind::Can) {
        const std::pair<const std::optional<std::uint32_t>*, XcpTransportFields::CanIdField> ids[] = {
            {&t.can.canIdMaster, XcpTransportFields::Master},
            {&t.can.canIdSlave, XcpTransportFields::Slave},
            {&t.can.canIdBroadcast, XcpTransportFields::Broadcast}};
        for (const auto& [value, field] : ids)
            if (*value)
                fields.setCanId(field, canIdFromA2L(**value));
        if (t.can.baudRate)
            fields.setBaudRate(*t.can.baudRate);
        return;
    }
    // ADDRESS is the host address; a description that names the host only gives its name.
    if (t.ip.address)
        fields.setHostAddress(orvo::FromUtf8(t.ip.address->c_str()));
    else if (t.ip.hostName)
        fields.setHostAddress(orvo::FromUtf8(t.ip.hostName->c_str()));
    fields.setPort(t.ip.port);
}

std::optional<A2lFileChoice> showA2lFileDialog(wxWindow* parent, const A2lFileRequest& request)
{
    orvo::gui::wx::FileDialog dialog(parent, request.title, request.folder, request.name, request.wildcard,
                                     request.style, wxDefaultPosition, wxDefaultSize, L"filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return A2lFileChoice{orvo::String(dialog.GetPath()), orvo::String(dialog.GetDirectory())};
}

void showA2lError(wxWindow* parent, const orvo::String& message)
{
    orvo::gui::wx::msgbox::AppErrorBox(message, wxOK, parent);
}

bool loadXcpTransportFromA2L(wxWindow* parent, XcpTransportKind kind, XcpTransportFields& fields,
                             orvo::Settings& settings, const A2lFileChooser& chooser, const A2lErrorReporter& errors)
{
    A2lFileRequest request;
    request.title = orvo::translate(orvo::String(L"Open A2L file"));
    request.folder = settings.getLastFolder(orvo::String(L"a2l"));
    request.wildcard = orvo::translate(orvo::String(L"A2L Files *.a2l|*.a2l"));
    request.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    const std::optional<A2lFileChoice> choice = chooser(parent, request);
    if (!choice)
        return false;
    settings.setLastFolder(orvo::String(L"a2l"), choice->folder);
    settings.save();

    const XcpA2lTransport transport = readXcpTransportFromA2L(choice->path, kind);
    if (transport.status == XcpA2lTransport::ParseFailed) {
        errors(parent, orvo::translate(orvo::String(L"Load failed")));
        return false;
    }
    if (transport.status == XcpA2lTransport::NotFound) {
        errors(parent, orvo::translate(orvo::String(xcpTransportBlockName(kind)) + L" information not found"));
        return false;
    }
    applyXcpTransport(transport, kind, fields);
    return true;
}

} // namespace teskcore
