#include "orvocom/orvocom_pgmpackage.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_jsonvalue.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_zip.h"

namespace orvocom {

namespace {

constexpr std::uint64_t kTextLimit = 16u << 20;

/// The value in an unsigned field of this width; a JSON number must fit it exactly, a text keeps
/// only its low bits.
template <class T>
std::optional<T> readNumber(const orvo::JsonValue* v, const char* key)
{
    if (!v)
        return std::nullopt;
    switch (v->kind())
    {
    case orvo::JsonValue::Boolean: return T(v->boolValue() ? 1 : 0);
    case orvo::JsonValue::Number:
        switch (v->numberKind())
        {
        case orvo::JsonValue::Double:
        {
            const double d = v->doubleValue();
            if constexpr (sizeof(T) <= 2)
            {
                if (!(d >= 0.0) || d > double(std::numeric_limits<T>::max()) || std::floor(d) != d)
                    throw orvo::narrow_cast_error(std::string("narrow_cast: ") + key);
            }
            if (!(d >= 0.0) || d >= 18446744073709551616.0)
                return T(std::int64_t(d));
            return T(std::uint64_t(d));
        }
        case orvo::JsonValue::Signed:
        {
            const std::int64_t i = v->intValue();
            if constexpr (sizeof(T) <= 2)
                if (i < 0 || std::uint64_t(i) > std::numeric_limits<T>::max())
                    throw orvo::narrow_cast_error(std::string("narrow_cast: ") + key);
            return T(i);
        }
        case orvo::JsonValue::Unsigned:
        {
            const std::uint64_t u = v->uintValue();
            if constexpr (sizeof(T) <= 2)
                if (u > std::numeric_limits<T>::max())
                    throw orvo::narrow_cast_error(std::string("narrow_cast: ") + key);
            return T(u);
        }
        default: throw std::logic_error("JsonNumber: Unhandled type");
        }
    case orvo::JsonValue::String:
        if (const auto parsed = PgmPackage::parseIntegerText(v->stringValue()))
            return T(std::uint64_t(*parsed));
        return std::nullopt;
    case orvo::JsonValue::Null:
    case orvo::JsonValue::Array:
    case orvo::JsonValue::Object: return std::nullopt;
    default: throw orvo::JsonUnhandledType();
    }
}

orvo::String readText(const orvo::JsonValue* v)
{
    return v && v->kind() == orvo::JsonValue::String ? orvo::FromUtf8(std::string(v->stringValue())) : orvo::String();
}

bool readBool(const orvo::JsonValue* v, bool otherwise)
{
    return v && v->kind() == orvo::JsonValue::Boolean ? v->boolValue() : otherwise;
}

bool digitsFit(std::string_view digits, int base)
{
    if (digits.empty())
        return false;
    for (char c : digits)
    {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0 || d >= base)
            return false;
    }
    return true;
}

std::optional<std::int64_t> parseIn(std::string_view digits, int base, bool negative)
{
    if (!digitsFit(digits, base))
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits)
    {
        const int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        if (value > (std::numeric_limits<std::uint64_t>::max() - std::uint64_t(d)) / std::uint64_t(base))
            return std::nullopt;
        value = value * std::uint64_t(base) + std::uint64_t(d);
    }
    return negative ? -std::int64_t(value) : std::int64_t(value);
}

} // namespace

std::optional<std::int64_t> PgmPackage::parseIntegerText(std::string_view t)
{
    if (t.empty())
        return std::nullopt;
    auto bit = [](char c) { return c == '0' || c == '1'; };
    if ((t[0] == 'b' || t[0] == 'B') && t.size() > 1 && bit(t[1]))
        return parseIn(t.substr(1), 2, false);
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'b' || t[1] == 'B') && bit(t[2]))
        return parseIn(t.substr(2), 2, false);
    if (t[0] == '$')
        return parseIn(t.substr(1), 16, false);
    if (t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        return parseIn(t.substr(2), 16, false);
    if (t.back() == 'h')
        return parseIn(t.substr(0, t.size() - 1), 16, false);
    if (t[0] == '-')
        return parseIn(t.substr(1), 10, true);
    if (t[0] >= '0' && t[0] <= '9')
        return parseIn(t, 10, false);
    return std::nullopt;
}

PgmPackage::PgmPackage(const orvo::String& path) : m_zip(std::make_unique<orvo::ZipReader>())
{
    if (!m_zip->open(path))
        throw orvo::Exception(orvo::String(orvo::translate("Failed to open PGM file %0")).arg(path).str());
    std::string text;
    if (!extractText("firmware.json", text))
        throw orvo::Exception(
            orvo::String(orvo::translate("Failed to find firmware.json in PGM file %0")).arg(path).str());
    orvo::JsonValue root;
    std::string reason;
    try
    {
        const orvo::parsers::ErrorRecord error = root.parse(text);
        if (error)
            reason = error.message.empty() ? "error " + std::to_string(error.code) : error.message;
    }
    catch (const std::exception& e)
    {
        reason = e.what();
    }
    if (!reason.empty())
        throw orvo::Exception(orvo::String(orvo::translate("Failed to parse firmware.json in PGM file %0; %1"))
                                  .arg(path)
                                  .arg(orvo::FromUtf8(reason))
                                  .str());
    if (root.kind() != orvo::JsonValue::Object)
        return;
    const orvo::JsonObject& top = root.asObject();
    if (const orvo::JsonValue* list = top.find("firmware"); list && list->kind() == orvo::JsonValue::Array)
        for (const orvo::JsonValue& element : list->asArray())
            if (element.kind() == orvo::JsonValue::Object)
                m_firmware.push_back(readFileEntry(element));
    if (const orvo::JsonValue* loader = top.find("loader"); loader && loader->kind() == orvo::JsonValue::Object)
        m_loader.push_back(readFileEntry(*loader));
    if (const orvo::JsonValue* list = top.find("verify"); list && list->kind() == orvo::JsonValue::Array)
        for (const orvo::JsonValue& element : list->asArray())
            if (element.kind() == orvo::JsonValue::Object)
            {
                const orvo::JsonObject& o = element.asObject();
                PgmVerifyEntry entry;
                entry.name = readText(o.find("name"));
                entry.type = readNumber<std::uint16_t>(o.find("type"), "type");
                entry.verifyValue = readNumber<std::uint32_t>(o.find("verify_value"), "verify_value");
                m_verify.push_back(std::move(entry));
            }
    std::string identity;
    if (extractText("identity.json", identity) && !identity.empty())
    {
        try
        {
            m_identity.parseJson(identity);
        }
        catch (const std::exception&)
        {
            // A broken identity leaves the package without one.
            m_identity = EcuIdentity();
        }
    }
}

PgmPackage::~PgmPackage()
{
    if (m_zip)
        m_zip->close();
}

bool PgmPackage::extractText(const char* name, std::string& text)
{
    const orvo::String wanted(name);
    orvo::ZipEntryRecord record;
    const int index = m_zip->findEntry([&](const orvo::ZipEntryRecord& r) { return r.name == wanted; }, record);
    // Descriptions are small: a text entry claiming more is no description (and no zip bomb).
    if (index < 0 || record.uncompressedSize > kTextLimit)
        return false;
    std::ostringstream out;
    if (!m_zip->extractEntry(std::uint32_t(index), out))
        return false;
    text = out.str();
    return true;
}

PgmFileEntry PgmPackage::readFileEntry(const orvo::JsonValue& value)
{
    const orvo::JsonObject& o = value.asObject();
    PgmFileEntry e;
    e.name = readText(o.find("name"));
    e.file = readText(o.find("file"));
    e.ignore = readBool(o.find("ignore"), false);
    e.clearOnly = readBool(o.find("clear_only"), false);
    e.address = readNumber<std::uint64_t>(o.find("address"), "address");
    e.fileAddressOffset = readNumber<std::uint64_t>(o.find("file_address_offset"), "file_address_offset");
    e.sectorNumber = readNumber<std::uint16_t>(o.find("sector_number"), "sector_number");
    e.entryPoint = readNumber<std::uint64_t>(o.find("entry_point"), "entry_point");
    e.clearAddress = readNumber<std::uint64_t>(o.find("clear_address"), "clear_address");
    e.clearSize = readNumber<std::uint32_t>(o.find("clear_size"), "clear_size");
    e.compressionMethod = readNumber<std::uint8_t>(o.find("compression_method"), "compression_method");
    e.encryptionMethod = readNumber<std::uint8_t>(o.find("encryption_method"), "encryption_method");
    e.programMethod = readNumber<std::uint8_t>(o.find("program_method"), "program_method");
    e.clearSequence = readNumber<std::uint8_t>(o.find("clear_sequence"), "clear_sequence");
    e.programSequence = readNumber<std::uint8_t>(o.find("program_sequence"), "program_sequence");
    // Names inside the archive compare as UTF-8 bytes.
    const std::string utf8 = orvo::ToUtf8(e.file);
    orvo::ZipEntryRecord record;
    const int index =
        m_zip->findEntry([&](const orvo::ZipEntryRecord& r) { return orvo::ToUtf8(r.name) == utf8; }, record);
    if (index < 0)
        throw orvo::Exception(orvo::String(orvo::translate("Failed to find file %0 in PGM file")).arg(e.file).str());
    e.archiveIndex = index;
    e.size = std::uint32_t(std::min<std::uint64_t>(record.uncompressedSize, 0xFFFFFFFFu));
    return e;
}

void PgmPackage::extract(const PgmFileEntry& entry, std::uint8_t* buffer, std::uint32_t size)
{
    const orvo::String failed =
        orvo::String(orvo::translate("Failed to extract file %0 from PGM file (unzip failed)")).arg(entry.file).str();
    if (entry.archiveIndex < 0 || size == 0 || !buffer)
        throw orvo::Exception(failed);
    orvo::ZipEntryRecord record;
    if (!m_zip->goToEntry(std::uint32_t(entry.archiveIndex)) || !m_zip->entryInfo(record) ||
        record.uncompressedSize != size || !m_zip->readEntry(std::uint32_t(entry.archiveIndex), buffer, size))
        throw orvo::Exception(failed);
}

} // namespace orvocom
