#include "orvocom/orvocom_ecuerror.h"

namespace orvocom {

orvo::String EcuErrorText(EcuError code)
{
    switch (code)
    {
    case EcuErrorInvalidPort: return "Invalid port";
    case EcuErrorPortSettings: return "Port settings error";
    case EcuErrorPortInUse: return "Port in use";
    case EcuErrorNothingToDownload: return "Nothing to download";
    case EcuErrorException: return "An exception occurred";
    case EcuErrorNotSupported: return "Operation not supported";
    case EcuErrorOperationFailed: return "Operation failed";
    case EcuErrorWriteFailed: return "Write failed";
    case EcuErrorInvalidResponse: return "Invalid response from ECU";
    case EcuErrorBusy: return "Busy";
    case EcuErrorSerialNumberSame: return "Serial number already set to the same value.";
    case EcuErrorSerialNumberExhausted:
        return "Serial number has been programmed too many times.  The processor must be replaced.";
    default: return orvo::String();
    }
}

} // namespace orvocom
