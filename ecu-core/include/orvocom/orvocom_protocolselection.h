#pragma once
// Which protocol description a definition asks for, with its two transfer lengths.

#include <cstdint>

namespace orvocom {

class KivArchive;

/// A protocol description of the communication engine; one shared instance per protocol.
class IProtocol
{
public:
    virtual ~IProtocol() = default;
    /// -1 invalid, 0 the native 13-bit protocol, 1 the native extended protocol, 2 XCP.
    virtual std::int32_t index() const = 0;

    static const IProtocol& invalid();
    static const IProtocol& orvo13bit();
    static const IProtocol& orvoExtended();
    static const IProtocol& xcp();
};

class ProtocolSelection
{
public:
    /// The invalid protocol with no lengths.
    ProtocolSelection();

    /// Throws InvalidProtocolException for an index other than -1 to 2.
    static ProtocolSelection fromIndex(std::int32_t index);
    /// The selection a new definition copies as its default protocol.
    static const ProtocolSelection& definitionDefault();
    /// The selection the connection-record reader starts each record from.
    static const ProtocolSelection& recordDefault();

    const IProtocol& protocol() const { return *m_protocol; }
    /// -1 when the description is none of the four.
    std::int32_t index() const;
    bool isInvalid() const { return index() == -1; }

    std::int32_t maxReadLength = 0;
    std::int32_t maxWriteLength = 0;
    /// Not stored.
    std::int32_t furtherWord = 1;

    /// The protocol index, the read length and the write length; reading sets the selection from
    /// the index first.
    void serialize(KivArchive& ar);

    friend bool operator==(const ProtocolSelection& a, const ProtocolSelection& b);

private:
    const IProtocol* m_protocol;
};

} // namespace orvocom
