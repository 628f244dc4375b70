// Binary definition files from arbitrary bytes: the header, the verification code, package data
// and the whole body at the file's version. Every input ends in a definition or a reading error;
// nothing else may escape, and no read allocates more than the input can hold.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <span>
#include <vector>

#include "orvo/orvo_archive.h"
#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_invalidprotocolexception.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"

namespace {

void load(orvocom::KivArchive& ar)
{
    try {
        orvocom::Kiv kiv;
        kiv.serialize(ar);
        // What was read writes again.
        orvocom::KivArchive out;
        out.startMemoryWrite(ar.version());
        kiv.serialize(out);
    } catch (const orvo::ArchiveException&) {
    } catch (const orvocom::InvalidProtocolException&) {
    } catch (const orvo::Exception&) {
        // The records' own errors ("Enumeration: Invalid length value", ...).
    } catch (const std::exception&) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    {
        orvocom::KivArchive ar;
        ar.startMemoryRead(bytes);
        load(ar);
    }
    // Seal the input so that the body behind a verified header is reached as well.
    if (bytes.size() >= 96) {
        const auto code = orvocom::kivVerificationCode(bytes);
        std::memcpy(bytes.data() + 64, code.data(), code.size());
        orvocom::KivArchive ar;
        ar.startMemoryRead(bytes);
        load(ar);
    }
    try {
        static const std::uint8_t key[] = {'f', 'u', 'z', 'z'};
        orvocom::KivArchive ar;
        ar.fromPackageData(key, std::span(data, size));
        load(ar);
    } catch (const orvo::ArchiveException&) {
    } catch (const std::exception&) {
        std::abort();
    }
    return 0;
}
