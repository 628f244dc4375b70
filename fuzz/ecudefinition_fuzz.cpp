// Definition inputs from arbitrary bytes: an extension file, and the element encodings and
// security layout of the binary definition file. Every input ends in values or a reported
// error; a failed extension file leaves the extension exactly as it was.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <vector>

#include "orvo/orvo_archive.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_jsonvalue.h"
#include "orvocom/orvocom_ecudefextension.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"
#include "orvocom/orvocom_namepatternset.h"
#include "orvocom/orvocom_security.h"

namespace {

void fuzzExtension(std::string_view text)
{
    auto ext = orvocom::EcuDefExtension::create();
    ext->load(R"({"ecu_family": "base", "connectors": {"id": "J1"}})", L"base");
    try {
        ext->load(text, L"fuzz");
    } catch (const orvo::Exception&) {
    } catch (const orvo::narrow_cast_error&) {
    } catch (const orvo::JsonException&) {
    } catch (const std::exception&) {
        // Any other exception type would be a new failure path worth knowing about.
        std::abort();
    }
    if (ext->ecuFamily().empty() && ext->connectors().empty())
        std::abort();
    // Patterns from the file compile or throw; matching always ends.
    orvocom::NamePatternSet set;
    for (const auto& group : ext->content().optionGroups)
        for (const orvo::String& p : group.includePatterns) {
            try {
                set.add(p);
            } catch (const orvo::Exception&) {
            }
        }
    set.matches(orvo::FromUtf8(std::string(text.substr(0, 64))));
}

void fuzzElements(const std::uint8_t* data, std::size_t size)
{
    const std::int32_t version = size ? std::int32_t(data[0] % 36) : 35;
    orvocom::KivArchive ar;
    ar.startMemoryRead(std::span(data, size), version);
    try {
        std::vector<std::uint32_t> words;
        orvocom::StringPairs pairs;
        std::vector<std::uint8_t> bytes;
        orvo::String text;
        double f = 0;
        orvocom::serializeUInt32Vector(ar, words);
        orvocom::serializeStringPairs(ar, pairs);
        orvocom::serializeByteVector(ar, bytes);
        ar.moveText(text);
        ar.serializeFloat(f);
        orvocom::Security security;
        security.serialize(ar);
    } catch (const orvo::ArchiveException&) {
    }
    if (ar.position() > size)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzExtension(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzzElements(data, size);
    return 0;
}
