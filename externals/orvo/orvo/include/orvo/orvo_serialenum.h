#pragma once
// The machine's serial ports for the port pickers: one entry per port, ordered by device path.

#include <string>
#include <vector>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_string.h"

namespace orvo {

ORVO_DECLARE_EXCEPTION(SerialEnumException, Exception);

class SerialEnum
{
public:
    struct PortEntry
    {
        String path; ///< what SerialPort::open takes
        String name; ///< the port name, with " (description)" when there is one
    };

    /// Throws SerialEnumException when the system's port list cannot be read.
    static std::vector<PortEntry> listPorts();
    /// From another tty class folder, naming the devices under another device folder.
    static std::vector<PortEntry> listPorts(const std::string& ttyClassFolder, const std::string& deviceFolder);

    /// Replaces any entry with the same path (ignoring case) and keeps the list ordered by path,
    /// then name; the new entry goes after its equals.
    static void insertEntry(std::vector<PortEntry>& entries, PortEntry entry);
};

} // namespace orvo
