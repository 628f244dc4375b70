#pragma once
// The machine's serial ports, in place of the setup API's "Ports" device class: the terminal
// devices in sysfs that stand for serial hardware (ttyS* with a UART behind them, ttyUSB*,
// ttyACM*), with the USB product string as their description where there is one.

#include <string>
#include <vector>

namespace orvo::platform {

struct SerialPortRecord
{
    std::string name;        ///< "ttyUSB0"
    std::string path;        ///< "/dev/ttyUSB0"
    std::string description; ///< empty when unknown
};

/// Lists the ports under a tty class folder in directory order; false when it cannot be read.
bool listSerialPorts(std::vector<SerialPortRecord>& ports, const std::string& ttyClassFolder = "/sys/class/tty",
                     const std::string& deviceFolder = "/dev");

} // namespace orvo::platform
