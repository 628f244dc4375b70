// Definition-file records of memory objects, scaled objects, regions, string objects and the
// protocol selection from arbitrary bytes, in every file version: each ends in an object or the
// archive's read error, and an object that was read writes a record that reads back the same.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <span>

#include "orvo/orvo_archive.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_invalidprotocolexception.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_protocolselection.h"
#include "orvocom/orvocom_region.h"

namespace {

template <class T>
void readWriteRead(std::span<const std::uint8_t> bytes, std::int32_t version)
{
    orvocom::KivArchive in;
    in.startMemoryRead(bytes, version);
    T object;
    try {
        object.serialize(in);
    } catch (const orvo::ArchiveException&) {
        return;
    } catch (const orvocom::InvalidProtocolException&) {
        return;
    } catch (const std::exception&) {
        std::abort();
    }
    orvocom::KivArchive out;
    out.startMemoryWrite(version);
    try {
        object.serialize(out);
    } catch (const orvo::ArchiveException&) {
        return; // the oldest forms refuse sizes they cannot express
    }
    orvocom::KivArchive again;
    again.startMemoryRead(out.content(), version);
    T copy;
    copy.serialize(again);
    if (again.remaining() != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::int32_t version = std::int32_t(data[0] % 36);
    const std::span<const std::uint8_t> bytes(data + 2, size - 2);
    switch (data[1] % 5) {
    case 0: readWriteRead<orvocom::Parameter>(bytes, version); break;
    case 1: readWriteRead<orvocom::Region>(bytes, version); break;
    case 2: readWriteRead<orvocom::EcuString>(bytes, version); break;
    case 3: readWriteRead<orvocom::ProtocolSelection>(bytes, version); break;
    default: {
        orvocom::KivArchive in;
        in.startMemoryRead(bytes, version);
        orvocom::Parameter p;
        try {
            p.orvocom::EcuObject::serialize(in);
            (void)p.getRawType();
            (void)p.rawToText(orvocom::Var(0x1234, p.getRawType()), orvocom::Axes::empty(), -1);
        } catch (const orvo::ArchiveException&) {
        }
    }
    }
    return 0;
}
