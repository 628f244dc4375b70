#pragma once
// The protocol record of a connection: the protocol variant with the largest data sizes of one
// read and one write command. Copied by value; the engine keeps one and hands it to every
// protocol operation.

#include <cstdint>

#include "orvocom/orvocom_iprotocol.h"

namespace orvocom {

class ProtocolSelection;

struct ProtocolInfo
{
    const IProtocol* protocol = &IProtocol::invalid();
    int readLength = 0;
    int writeLength = 0;
    /// Reads of 1 or 2 bytes at low addresses may use the 13-bit form (extended variant only).
    bool shortForm = true;

    /// The default record of a variant: 13-bit, extended and XCP {2, 1, true}, invalid {0, 0, true};
    /// throws InvalidProtocolException for an index other than -1 to 2.
    static const ProtocolInfo& defaultFor(std::int32_t index);
    static const ProtocolInfo& orvo13bit() { return defaultFor(0); }
    /// The definition's record: its protocol and lengths, the short form of the default.
    static ProtocolInfo fromSelection(const ProtocolSelection& selection);

    std::int32_t index() const { return protocol->index(); }
    bool isInvalid() const { return index() == -1; }

    friend bool operator==(const ProtocolInfo&, const ProtocolInfo&) = default;
};

} // namespace orvocom
