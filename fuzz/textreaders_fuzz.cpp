// The small text readers take texts from files and settings: none may crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "orvo/orvo_bytepack.h"
#include "orvo/orvo_byteswizzle.h"
#include "orvo/orvo_colourrgba.h"
#include "orvo/orvo_entities.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_geodesy.h"
#include "orvo/orvo_urlparts.h"
#include "orvo/orvo_uuid.h"
#include "orvo/orvo_versioncode.h"
#include "orvo/orvo_versiontext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string narrow(reinterpret_cast<const char*>(data), size);
    const orvo::String text = orvo::FromUtf8(narrow);

    orvo::UnescapeEntities(text);
    orvo::EscapeEntities(text);
    orvo::ColourRgba colour;
    orvo::ParseColour(text, colour);
    orvo::BytePack pack(0, std::uint8_t(size % 9));
    pack.fromString(text);
    pack.toString();
    orvo::VersionCode code(narrow);
    orvo::VersionText version(text);
    (void)(version < orvo::VersionText(orvo::String(L"1.0")));
    orvo::UrlParts url(narrow);
    double radians = 0;
    try {
        orvo::parseLatitude(text, radians);
        orvo::parseLongitude(text, radians);
    } catch (const orvo::Exception&) {
    }
    try {
        orvo::ByteSwizzle::parse(narrow).toSpacedText();
    } catch (const orvo::Exception&) {
    }
    try {
        orvo::Uuid::fromPackedString(narrow);
    } catch (const orvo::Exception&) {
    }
    try {
        orvo::Uuid::fromString(narrow);
    } catch (const orvo::Exception&) {
    }
    return 0;
}
