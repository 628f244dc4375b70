#include "orvocom/orvocom_firmwarefileinfo.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "orvo/orvo_stringarg.h"
#include "orvocom/orvocom_bytesequencematcher.h"
#include "orvocom/orvocom_firmwareidentityscan.h"

namespace orvocom {

namespace {

constexpr std::size_t kLegacyLength = 13;
constexpr std::uint32_t kWellKnownOffsets[] = {0, 0x200, 0x4000, 0x5000};
constexpr char kDefinitionMagic[] = "ORVO INI File";
constexpr char kDataMagic[] = "CORVANE";

[[noreturn]] void cannotOpen(const orvo::String& path)
{
    throw orvo::Exception(orvo::String(orvo::translate("Cannot open \"%1\"")).arg(path).str());
}

std::vector<std::uint8_t> readAll(const orvo::String& path)
{
    std::ifstream in(std::filesystem::path(orvo::ToUtf8(path)), std::ios::binary);
    if (!in)
        cannotOpen(path);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool fitsAny(const DefinitionFits& fits, const EcuIdentity& identity)
{
    return fits && fits(identity);
}

bool startsWith(const std::vector<std::uint8_t>& bytes, const char* magic)
{
    const std::size_t n = std::strlen(magic);
    return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
}

std::string lowerExtension(const orvo::String& path)
{
    std::string ext = std::filesystem::path(orvo::ToUtf8(path)).extension().string();
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool isPrintable(std::uint8_t c)
{
    return c >= 0x20 && c <= 0x7E;
}

} // namespace

// --- versions ---

bool FirmwareVersion::tryParse(const std::string& t, FirmwareVersion& v)
{
    v = FirmwareVersion();
    auto digit = [&](std::size_t i) { return t[i] >= '0' && t[i] <= '9'; };
    if (t.size() != 5 || !digit(0) || !digit(1) || !digit(3) || !digit(4))
        return false;
    v.major = (t[0] - '0') * 10 + (t[1] - '0');
    v.letter = t[2];
    v.minor = (t[3] - '0') * 10 + (t[4] - '0');
    return true;
}

FirmwareVersion FirmwareVersion::parse(const std::string& text)
{
    FirmwareVersion v;
    if (!tryParse(text, v))
        throw OrvoVersionParseException();
    return v;
}

EcuIdentity makeLegacyIdentity(const std::string& name, const std::string& version)
{
    EcuIdentity identity;
    identity.setString("Name", orvo::FromUtf8(name));
    identity.setString("Version", orvo::FromUtf8(version));
    identity.setString("DefinitionType", orvo::String("kiv"));
    return identity;
}

// --- the searches ---

bool readJsonIdentity(const std::uint8_t* begin, const std::uint8_t* end, EcuIdentity& identity)
{
    static const char kKey[] = "\"Name\":";
    const std::size_t keyLength = sizeof kKey - 1;
    const std::uint8_t* at = begin;
    while (at < end)
    {
        const std::uint8_t* hit = std::search(at, end, kKey, kKey + keyLength);
        if (hit == end)
            return false;
        const std::uint8_t* start = hit;
        while (start > begin && *start != '{')
            --start;
        if (*start == '{')
        {
            const auto [first, last] = scanJsonObjectExtent(start, end);
            if (last != first)
            {
                identity.parseJson(std::string_view(reinterpret_cast<const char*>(first), std::size_t(last - first)));
                return true;
            }
        }
        at = hit + 1;
    }
    return false;
}

std::vector<FirmwareCandidate> scanLegacyIdentityCandidates(const std::vector<std::uint8_t>& bytes)
{
    std::vector<FirmwareCandidate> out;
    std::string window;
    std::uint32_t windowStart = 0;
    auto test = [&] {
        if (window.size() != kLegacyLength)
            return;
        const int digits = int(std::count_if(window.begin() + 9, window.end(), [](char c) { return c >= '0' && c <= '9'; }));
        if (digits >= 2)
            out.push_back({window, windowStart});
    };
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        const std::uint8_t c = bytes[i];
        if (!isPrintable(c))
        {
            test();
            window.clear();
            continue;
        }
        if (window.empty())
            windowStart = std::uint32_t(i);
        window.push_back(char(c));
        if (window.size() == kLegacyLength)
        {
            test();
            window.erase(window.begin());
            ++windowStart;
        }
    }
    test();
    // The window is tested once it is full and again at its end: keep each candidate once.
    std::sort(out.begin(), out.end(), [](const FirmwareCandidate& a, const FirmwareCandidate& b) {
        return a.position != b.position ? a.position < b.position : a.text < b.text;
    });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const FirmwareCandidate& a, const FirmwareCandidate& b) {
                              return a.position == b.position && a.text == b.text;
                          }),
              out.end());
    return out;
}

bool readLegacyIdentity(const orvo::String& path, const std::vector<std::uint8_t>& bytes, std::string& name,
                        std::string& version, const DefinitionFits& fits)
{
    name.clear();
    version.clear();
    std::vector<FirmwareCandidate> candidates = scanLegacyIdentityCandidates(bytes);
    if (candidates.empty())
        return false;
    const std::string stem = std::filesystem::path(orvo::ToUtf8(path)).stem().string();
    std::sort(candidates.begin(), candidates.end(),
              [&](const FirmwareCandidate& a, const FirmwareCandidate& b) { return FirmwareCandidate::lessByName(a, b, stem); });
    std::vector<FirmwareCandidate> chosen;
    for (const FirmwareCandidate& c : candidates)
        if (fitsAny(fits, makeLegacyIdentity(c.name(), c.version())))
            chosen.push_back(c);
    chosen.push_back(candidates.front());
    std::stable_sort(chosen.begin(), chosen.end(), FirmwareCandidate::lessByPosition);
    name = chosen.front().name();
    version = chosen.front().version();
    return true;
}

// --- the entry points ---

bool isDefinitionOrDataFile(const orvo::String& path)
{
    std::ifstream in(std::filesystem::path(orvo::ToUtf8(path)), std::ios::binary);
    if (!in)
        cannotOpen(path);
    const std::size_t a = sizeof kDefinitionMagic - 1, b = sizeof kDataMagic - 1;
    bool maybeA = true, maybeB = true;
    for (std::size_t i = 0; maybeA || maybeB; ++i)
    {
        const int c = in.get();
        if (c == EOF)
            return false;
        maybeA = maybeA && i < a && c == static_cast<unsigned char>(kDefinitionMagic[i]);
        maybeB = maybeB && i < b && c == static_cast<unsigned char>(kDataMagic[i]);
        if ((maybeA && i + 1 == a) || (maybeB && i + 1 == b))
            return true;
    }
    return false;
}

bool readFirmwareIdentity(const orvo::String& path, EcuIdentity& identity, const DefinitionFits& fits)
{
    const std::string ext = lowerExtension(path);
    if (ext == ".finx")
        return probeFirmwarePackage(path, &identity, [&](const EcuIdentity& id) { return fitsAny(fits, id); });
    const std::vector<std::uint8_t> bytes = readAll(path);
    const std::uint8_t* begin = bytes.data();
    const std::uint8_t* end = begin + bytes.size();
    EcuIdentity found;
    if (readJsonIdentity(begin, end, found))
    {
        identity = found;
        return fitsAny(fits, identity);
    }
    if (ext == ".bin")
        return false;
    if (startsWith(bytes, kDefinitionMagic) || startsWith(bytes, kDataMagic))
        return false;
    for (std::uint32_t offset : kWellKnownOffsets)
    {
        if (bytes.size() < std::size_t(offset) + kLegacyLength)
            continue;
        const std::string nameText(reinterpret_cast<const char*>(begin + offset), 8);
        const std::string versionText(reinterpret_cast<const char*>(begin + offset + 8), 5);
        const EcuIdentity legacy = makeLegacyIdentity(nameText, versionText);
        if (fitsAny(fits, legacy))
        {
            identity = legacy;
            return true;
        }
    }
    std::string name, version;
    if (!readLegacyIdentity(path, bytes, name, version, fits))
        return false;
    identity = makeLegacyIdentity(name, version);
    return fitsAny(fits, identity);
}

FirmwareImageHeader FirmwareImageHeader::read(const orvo::String& path, const DefinitionFits& fits)
{
    FirmwareImageHeader h;
    std::vector<std::uint8_t> bytes;
    try
    {
        bytes = readAll(path);
    }
    catch (const orvo::Exception&)
    {
        return h;
    }
    // The two markers are fed side by side; the description follows the first one completed.
    std::size_t descriptionAt = std::string::npos;
    ByteSequenceMatcher longMarker("ORVO FIRMWARE");
    ByteSequenceMatcher shortMarker("ORVO FW");
    for (std::size_t i = 0; i < bytes.size() && descriptionAt == std::string::npos; ++i)
    {
        const bool longDone = longMarker.feed(bytes[i]);
        const bool shortDone = shortMarker.feed(bytes[i]);
        if (longDone || shortDone)
            descriptionAt = i + 1;
    }
    if (descriptionAt == std::string::npos)
        return h; // no marker: not an image this reader knows, the header stays empty
    ByteSequenceMatcher coPro("CoPro");
    h.isCoProcessor = std::any_of(bytes.begin(), bytes.end(), [&](std::uint8_t b) { return coPro.feed(b); });
    std::string d;
    for (std::size_t i = descriptionAt; i < bytes.size() && d.size() < 64 && bytes[i] != 0; ++i)
        d.push_back(char(bytes[i]));
    const auto notSpace = [](char c) { return !std::isspace(static_cast<unsigned char>(c)); };
    d.erase(d.begin(), std::find_if(d.begin(), d.end(), notSpace));
    d.erase(std::find_if(d.rbegin(), d.rend(), notSpace).base(), d.end());
    h.description = d;
    if (d.size() >= 5)
    {
        h.version = d.substr(d.size() - 5);
        if (!FirmwareVersion::tryParse(h.version, h.parsedVersion))
            h.version.clear();
    }
    if (readJsonIdentity(bytes.data(), bytes.data() + bytes.size(), h.identity))
        h.definitionInstalled = fitsAny(fits, h.identity);
    if (h.identity.size() != 0)
        h.description = orvo::ToUtf8(h.identity.getDescription()) + " (" + h.description + ")";
    return h;
}

void firmwareFileInfo(const orvo::String& path, FirmwareFileInfo& info, const DefinitionFits& fits)
{
    info = FirmwareFileInfo();
    info.path = path;
    if (isDefinitionOrDataFile(path))
        return;
    const std::string ext = lowerExtension(path);
    if (ext == ".fin" || ext == ".finx")
    {
        info.kind = ext == ".fin" ? FirmwareFileInfo::Fin : FirmwareFileInfo::Finx;
        info.hasIdentity = true;
        info.definitionInstalled = readFirmwareIdentity(path, info.identity, fits);
        info.name = orvo::ToUtf8(info.identity.getDescription());
        info.recognised = info.identity.size() != 0;
        info.version = orvo::ToUtf8(info.identity.getVersion());
        FirmwareVersion::tryParse(info.version, info.parsedVersion);
        info.isCoProcessor = false;
    }
    else if (ext == ".bin")
    {
        info.kind = FirmwareFileInfo::Bin;
        const FirmwareImageHeader h = FirmwareImageHeader::read(path, fits);
        info.name = h.description;
        info.version = h.version;
        info.parsedVersion = h.parsedVersion;
        info.identity = h.identity;
        info.recognised = !h.description.empty();
        info.hasIdentity = h.identity.size() != 0;
        info.definitionInstalled = h.definitionInstalled;
        info.isCoProcessor = h.isCoProcessor;
    }
}

} // namespace orvocom
