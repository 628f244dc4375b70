#include "orvocom/orvocom_protocolselection.h"

#include "orvocom/orvocom_invalidprotocolexception.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"

namespace orvocom {

namespace {

template <std::int32_t Index>
class Protocol : public IProtocol
{
public:
    std::int32_t index() const override { return Index; }
};

} // namespace

const IProtocol& IProtocol::invalid()
{
    static const Protocol<-1> p;
    return p;
}

const IProtocol& IProtocol::orvo13bit()
{
    static const Protocol<0> p;
    return p;
}

const IProtocol& IProtocol::orvoExtended()
{
    static const Protocol<1> p;
    return p;
}

const IProtocol& IProtocol::xcp()
{
    static const Protocol<2> p;
    return p;
}

ProtocolSelection::ProtocolSelection() : m_protocol(&IProtocol::invalid())
{
}

ProtocolSelection ProtocolSelection::fromIndex(std::int32_t index)
{
    ProtocolSelection s;
    switch (index) {
    case -1: return s;
    case 0: s.m_protocol = &IProtocol::orvo13bit(); break;
    case 1: s.m_protocol = &IProtocol::orvoExtended(); break;
    case 2: s.m_protocol = &IProtocol::xcp(); break;
    default: throw InvalidProtocolException();
    }
    s.maxReadLength = 2;
    s.maxWriteLength = 1;
    return s;
}

const ProtocolSelection& ProtocolSelection::definitionDefault()
{
    static const ProtocolSelection s = fromIndex(0);
    return s;
}

const ProtocolSelection& ProtocolSelection::recordDefault()
{
    static const ProtocolSelection s = fromIndex(0);
    return s;
}

std::int32_t ProtocolSelection::index() const
{
    for (const IProtocol* p : {&IProtocol::invalid(), &IProtocol::orvo13bit(), &IProtocol::orvoExtended(),
                               &IProtocol::xcp()}) {
        if (p == m_protocol)
            return p->index();
    }
    return -1;
}

void ProtocolSelection::serialize(KivArchive& ar)
{
    std::int32_t protocolIndex = index();
    serializeInt32(ar, protocolIndex);
    std::int32_t read = maxReadLength;
    std::int32_t write = maxWriteLength;
    if (ar.isLoading())
        *this = fromIndex(protocolIndex);
    serializeInt32(ar, read);
    serializeInt32(ar, write);
    if (ar.isLoading()) {
        maxReadLength = read;
        maxWriteLength = write;
    }
}

bool operator==(const ProtocolSelection& a, const ProtocolSelection& b)
{
    return a.m_protocol == b.m_protocol && a.maxReadLength == b.maxReadLength && a.maxWriteLength == b.maxWriteLength;
}

} // namespace orvocom
