#include "orvo/platform/serialports.h"

#include <cctype>
#include <filesystem>
#include <fstream>

namespace orvo::platform {

namespace {

namespace fs = std::filesystem;

// "ttyS", "ttyUSB" or "ttyACM" and a number.
bool isSerialName(const std::string& name)
{
    for (const char* prefix : {"ttyS", "ttyUSB", "ttyACM"})
    {
        const std::string p(prefix);
        if (name.size() > p.size() && name.compare(0, p.size(), p) == 0)
        {
            bool digits = true;
            for (std::size_t i = p.size(); i < name.size(); ++i)
                digits = digits && std::isdigit(static_cast<unsigned char>(name[i]));
            if (digits)
                return true;
        }
    }
    return false;
}

std::string firstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    return line;
}

// The product string of the nearest USB device above the port's device folder.
std::string usbProduct(const fs::path& device)
{
    std::error_code ec;
    fs::path p = fs::canonical(device, ec);
    if (ec)
        return {};
    for (int depth = 0; depth < 8 && p.has_relative_path(); ++depth, p = p.parent_path())
        if (fs::exists(p / "idVendor", ec))
            return firstLine(p / "product");
    return {};
}

} // namespace

bool listSerialPorts(std::vector<SerialPortRecord>& ports, const std::string& ttyClassFolder,
                     const std::string& deviceFolder)
{
    ports.clear();
    std::error_code ec;
    fs::directory_iterator it(ttyClassFolder, ec);
    if (ec)
        return false;
    for (const fs::directory_entry& entry : it)
    {
        const std::string name = entry.path().filename().string();
        if (!isSerialName(name))
            continue;
        const fs::path device = entry.path() / "device";
        if (!fs::exists(device, ec))
            continue; // a terminal without hardware
        // The 8250 driver registers ports that have no UART; their type is 0.
        if (name.rfind("ttyS", 0) == 0 && fs::exists(entry.path() / "type", ec) && firstLine(entry.path() / "type") == "0")
            continue;
        ports.push_back({name, (fs::path(deviceFolder) / name).string(), usbProduct(device)});
    }
    return true;
}

} // namespace orvo::platform
