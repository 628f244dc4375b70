#include "orvo/orvo_serialenum.h"

#include <algorithm>

#include "orvo/orvo_stringarg.h"
#include "orvo/platform/serialports.h"

namespace orvo {

std::vector<SerialEnum::PortEntry> SerialEnum::listPorts()
{
    return listPorts("/sys/class/tty", "/dev");
}

std::vector<SerialEnum::PortEntry> SerialEnum::listPorts(const std::string& ttyClassFolder,
                                                         const std::string& deviceFolder)
{
    std::vector<platform::SerialPortRecord> records;
    if (!platform::listSerialPorts(records, ttyClassFolder, deviceFolder))
        throw SerialEnumException(translate("Can't get create device information set."));
    std::vector<PortEntry> entries;
    for (const platform::SerialPortRecord& r : records)
    {
        PortEntry e{FromUtf8(r.path), FromUtf8(r.name)};
        if (!r.description.empty())
            e.name += String(" (") + FromUtf8(r.description) + String(")");
        insertEntry(entries, std::move(e));
    }
    return entries;
}

void SerialEnum::insertEntry(std::vector<PortEntry>& entries, PortEntry entry)
{
    const String path = ToLower(entry.path);
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const PortEntry& e) { return ToLower(e.path) == path; }),
                  entries.end());
    const auto after = std::upper_bound(entries.begin(), entries.end(), entry, [](const PortEntry& a, const PortEntry& b) {
        const int byPath = a.path.compare(b.path);
        return byPath != 0 ? byPath < 0 : a.name.compare(b.name) < 0;
    });
    entries.insert(after, std::move(entry));
}

} // namespace orvo
