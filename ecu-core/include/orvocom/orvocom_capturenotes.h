#pragma once
// Notes of the ECU core in the comms capture: status texts and the failure codes of exchanges.

#include <cstdint>
#include <memory>

#include "orvo/orvo_orvcap_sink.h"
#include "orvocom/orvocom_commsmsglevel.h"

namespace orvo {
class String;
}

namespace orvocom {

/// A UTF-8 text record of the kind; nothing without a sink.
void writeCaptureNote(const std::shared_ptr<orvo::orvcap::Sink>& sink, orvo::orvcap::RecordKind kind,
                      const orvo::String& text);
/// Level 0 as an information note, 2 as a warning, 3 as an error; level 1 is not recorded.
void writeCaptureNote(const std::shared_ptr<orvo::orvcap::Sink>& sink, CommsMsgLevel level, const orvo::String& text);
/// A record of the kind (write or read failure) carrying the 4-byte code.
void writeCaptureCode(const std::shared_ptr<orvo::orvcap::Sink>& sink, orvo::orvcap::RecordKind kind,
                      std::uint32_t code);

} // namespace orvocom
