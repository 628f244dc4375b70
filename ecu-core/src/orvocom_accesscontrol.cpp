#include "orvocom/orvocom_accesscontrol.h"

#include "orvo/orvo_archive.h"
#include "orvo/orvo_jsonvalue.h"
#include "orvo/orvo_uuid.h"
#include "orvocom/orvocom_kivarchive.h"

#include <charconv>
#include <exception>

namespace orvocom {

namespace {

constexpr std::uint32_t MaxEntries = 0x100000;

[[noreturn]] void corrupted()
{
    throw orvo::ArchiveException(orvo::String("Corrupted access control list"));
}

// A counted UTF-8 text, as the verified versions that carry the lists store their texts.
void moveNarrow(KivArchive& ar, std::string& text)
{
    std::uint32_t n = std::uint32_t(text.size());
    ar.moveCount(n);
    if (ar.isLoading()) {
        if (!ar.canRead(n, 1))
            throw orvo::ArchiveReadFailException();
        text.assign(n, '\0');
    }
    ar.moveBytes(text.data(), text.size());
}

} // namespace

std::string toJson(const AccessControlEntry& entry)
{
    orvo::JsonValue root;
    orvo::JsonObject& o = root.makeObject();
    o["ts"].setString(std::to_string(entry.timeStamp));
    o["cid"].setInt(entry.accountNumber);
    o["staff"].setBool(entry.staff);
    o["lk"].setString(entry.text);
    return root.toString();
}

bool fromJson(const std::string& text, AccessControlEntry& entry)
{
    orvo::JsonValue root;
    try {
        if (root.parseObject(text))
            return false;
        const orvo::JsonObject& o = root.asObject();
        const orvo::JsonValue* ts = o.find("ts");
        const orvo::JsonValue* cid = o.find("cid");
        const orvo::JsonValue* staff = o.find("staff");
        const orvo::JsonValue* lk = o.find("lk");
        if (!ts || ts->kind() != orvo::JsonValue::String || !cid || cid->kind() != orvo::JsonValue::Number || !staff ||
            staff->kind() != orvo::JsonValue::Boolean || !lk || lk->kind() != orvo::JsonValue::String)
            return false;
        const std::string_view stamp = ts->stringValue();
        std::int64_t t = 0;
        const auto [end, ec] = std::from_chars(stamp.data(), stamp.data() + stamp.size(), t);
        if (ec != std::errc() || end != stamp.data() + stamp.size())
            return false;
        std::int32_t account = 0;
        switch (cid->numberKind()) {
        case orvo::JsonValue::Signed: account = std::int32_t(cid->intValue()); break;
        case orvo::JsonValue::Unsigned: account = std::int32_t(cid->uintValue()); break;
        default: account = std::int32_t(cid->doubleValue()); break;
        }
        entry.timeStamp = t;
        entry.accountNumber = account;
        entry.staff = staff->boolValue();
        entry.text = std::string(lk->stringValue());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void serializeAccessList(KivArchive& ar, std::vector<AccessControlEntry>& list)
{
    std::uint32_t count = std::uint32_t(list.size());
    ar.moveCount(count);
    if (count > MaxEntries)
        corrupted();
    if (!ar.isLoading()) {
        for (const AccessControlEntry& entry : list) {
            std::string id = orvo::Uuid(orvo::Uuid::Generate).toPackedString();
            std::string json = toJson(entry);
            json.append((16 - json.size() % 16) % 16, ' ');
            moveNarrow(ar, id);
            moveNarrow(ar, json);
        }
        return;
    }
    // Each entry holds at least its two counts.
    if (!ar.canRead(count, 8))
        throw orvo::ArchiveReadFailException();
    std::vector<AccessControlEntry> read;
    read.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string id, json;
        moveNarrow(ar, id);
        moveNarrow(ar, json);
        if (json.size() % 16 == 0)
            (void)orvo::Uuid::fromPackedString(id);
        AccessControlEntry entry;
        if (!fromJson(json, entry))
            corrupted();
        read.push_back(std::move(entry));
    }
    list = std::move(read);
}

} // namespace orvocom
