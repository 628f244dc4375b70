#pragma once
// Result words of ECU operations: 0 success, an error kind in the low byte, link flags in bits 8
// to 15 and general flags in bits 24 to 28. Port results, engine requests and transactions all
// finish with such a word.

#include <cstdint>

#include "orvo/orvo_string.h"

namespace orvocom {

/// A result word; the kinds below fill its low byte.
using EcuError = std::uint32_t;

enum EcuErrorCode : std::uint32_t
{
    EcuErrorNone = 0,
    EcuErrorNoCommand = 1,
    EcuErrorInvalidPort = 2,
    EcuErrorPortSettings = 3,
    EcuErrorPortInUse = 4,
    EcuErrorDefinitionFile = 5,
    EcuErrorIncorrectEcuType = 6,
    EcuErrorAbortedByEcu = 7,
    EcuErrorAbortedByUser = 8,
    EcuErrorSecured = 9,
    EcuErrorAlreadyInProgress = 10,
    EcuErrorNotRunningFlag = 11,
    EcuErrorNothingToDownload = 12,
    EcuErrorWritingFile = 13,
    EcuErrorException = 14,
    EcuErrorRequestNotCreated = 15,
    EcuErrorNotSupported = 16,
    EcuErrorOperationFailed = 17,
    EcuErrorWriteFailed = 18,
    EcuErrorVerificationFailed = 19,
    EcuErrorChecksumVerificationFailed = 20,
    EcuErrorDisconnected = 21,
    EcuErrorEcuPointer = 22,
    EcuErrorReadFailed = 23,
    EcuErrorIspRestricted = 24,
    EcuErrorInvalidResponse = 25,
    EcuErrorFileRead = 26,
    EcuErrorEraseFailed = 27,
    EcuErrorBusy = 28,
    EcuErrorSerialNumberSame = 29,
    EcuErrorSerialNumberExhausted = 30,
    EcuErrorPortChanged = 31,
    EcuErrorClosedConnection = 55,

    /// General flags.
    EcuErrorCancelled = 0x1000000,
    EcuErrorTx = 0x2000000,
    EcuErrorRx = 0x4000000,
    EcuErrorVerify = 0x8000000,
    EcuErrorUnspecified = 0x10000000,
    /// A request that has not finished yet.
    EcuErrorRunning = 1,
};

/// The text of an error kind (the low byte of the word); empty for 0 and unknown kinds.
orvo::String EcuErrorText(std::uint32_t code);
/// The whole word as shown to users: "Successful" for 0, else the general flags, the link
/// flags and the kind's text, joined by ": ", empty parts left out.
orvo::String ecuErrorDescription(EcuError code);

} // namespace orvocom
