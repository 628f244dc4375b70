#pragma once
// Error codes of ECU operations; their numbers form the low byte of a port result word.

#include <cstdint>

#include "orvo/orvo_string.h"

namespace orvocom {

enum EcuError : std::uint8_t
{
    EcuErrorNone = 0,
    EcuErrorInvalidPort = 2,
    EcuErrorPortSettings = 3,
    EcuErrorPortInUse = 4,
    EcuErrorNothingToDownload = 12,
    EcuErrorException = 14,
    EcuErrorNotSupported = 16,
    EcuErrorOperationFailed = 17,
    EcuErrorWriteFailed = 18,
    EcuErrorInvalidResponse = 25,
    EcuErrorBusy = 28,
    EcuErrorSerialNumberSame = 29,
    EcuErrorSerialNumberExhausted = 30,
};

/// The shown text of a code; empty for codes the port layer does not produce.
orvo::String EcuErrorText(EcuError code);

} // namespace orvocom
