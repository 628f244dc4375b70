#pragma once
// The two access-control lists a definition carries: entries naming an account, kept and
// written back with the definition, never evaluated here.

#include <cstdint>
#include <string>
#include <vector>

namespace orvocom {

class KivArchive;

struct AccessControlEntry
{
    std::int64_t timeStamp = 0;
    std::int32_t accountNumber = -1;
    bool staff = false;
    /// UTF-8.
    std::string text;

    friend bool operator==(const AccessControlEntry&, const AccessControlEntry&) = default;
};

/// The compact JSON object {"ts": "<time stamp>", "cid": <account>, "staff": <bool>, "lk": "<text>"}.
std::string toJson(const AccessControlEntry& entry);
/// False, with the entry unchanged, for a text that is not such an object.
bool fromJson(const std::string& text, AccessControlEntry& entry);
/// One list in the definition file: a count, then per entry a fresh random identifier and the
/// JSON text padded with spaces to whole 16-byte blocks. A bad count or entry is
/// orvo::ArchiveException "Corrupted access control list".
void serializeAccessList(KivArchive& ar, std::vector<AccessControlEntry>& list);

} // namespace orvocom
