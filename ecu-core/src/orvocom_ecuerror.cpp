#include "orvocom/orvocom_ecuerror.h"

#include <array>

namespace orvocom {

namespace {

constexpr std::array<const char*, 59> kKindTexts = {
    nullptr,
    "No command executed",
    "Invalid port",
    "Port settings error",
    "Port in use",
    "ECU definition file error",
    "Incorrect ECU type",
    "Aborted by ECU",
    "Aborted by user",
    "ECU is secured",
    "Already in progress",
    "'Not Running Flag' is set",
    "Nothing to download",
    "Failed writing file",
    "An exception occurred",
    "Request could not be created",
    "Operation not supported",
    "Operation failed",
    "Write failed",
    "Calibration verification failed",
    "Calibration checksum verification failed",
    "Disconnected",
    "ECU pointer error",
    "Read Failed",
    "ECU is ISP restricted",
    "Invalid response from ECU",
    "File read",
    "Erase failed",
    "Busy",
    "Serial number already set to the same value.",
    "Serial number has been programmed too many times.  The processor must be replaced.",
    "Port changed.",
    "Command processor synchronization",
    "Command rejected because DAQ is running",
    "Command rejected because PGM is running",
    "Command syntax invalid",
    "Command syntax valid but command parameter(s) out of range",
    "The memory location is write protected",
    "The memory location is not accessible",
    "Selected page not available",
    "Selected page mode not available",
    "Selected segment not valid",
    "Sequence error",
    "DAQ configuration not valid",
    "Memory overflow error",
    "Generic error",
    "The slave internal program verify routine detected an error",
    "Access to the requested resource is temporarily not possible",
    "Unknown sub command or not implemented optional sub command",
    "There was a change of the synchronization status inbetween the last upload of clock information and start "
    "of measurement",
    "Debugger",
    "EPK verification failed",
    "Base ECU version mismatch",
    "Unit Not Commissioned",
    "Failed to verify serial number after programming",
    "Closed connection",
    "Requested write exceeds transport layer limits",
    "Unsupported file type",
    "File access",
};

struct FlagText
{
    std::uint32_t bit;
    const char* text;
};

constexpr FlagText kGeneralFlags[] = {
    {EcuErrorCancelled, "Aborted"},
    {EcuErrorTx, "TX"},
    {EcuErrorRx, "RX"},
    {EcuErrorVerify, "Verify"},
};

constexpr FlagText kLinkFlags[] = {
    {0x100, "Parity"}, {0x200, "Framing"},  {0x400, "Break"},        {0x800, "IO"},
    {0x1000, "Overrun"}, {0x2000, "Timeout"}, {0x4000, "Partial read"}, {0x8000, "Mode"},
};

void joinPart(orvo::String& out, const orvo::String& part)
{
    if (part.empty())
        return;
    if (!out.empty())
        out += ": ";
    out += part;
}

} // namespace

orvo::String EcuErrorText(std::uint32_t code)
{
    const std::uint32_t kind = code & 0xFF;
    if (kind >= kKindTexts.size() || kKindTexts[kind] == nullptr)
        return orvo::String();
    return orvo::String(kKindTexts[kind]);
}

orvo::String ecuErrorDescription(EcuError code)
{
    if (code == 0)
        return orvo::String("Successful");
    orvo::String general;
    for (const FlagText& f : kGeneralFlags)
        if (code & f.bit)
        {
            if (!general.empty())
                general += " ";
            general += f.text;
        }
    if (general.empty() && (code & EcuErrorUnspecified))
        general = "Unspecified";
    orvo::String link;
    for (const FlagText& f : kLinkFlags)
        if (code & f.bit)
        {
            if (!link.empty())
                link += ", ";
            link += f.text;
        }
    orvo::String out;
    joinPart(out, general);
    joinPart(out, link);
    joinPart(out, EcuErrorText(code));
    return out;
}

} // namespace orvocom
