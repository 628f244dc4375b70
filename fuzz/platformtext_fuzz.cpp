// The text files the platform layer reads from the desktop and the kernel: user-dirs.dirs, the
// PRODUCT value of a USB uevent, and the sysfs attributes behind the serial port listing (a
// UART's type, a USB product string) and device paths. Any text gives a value or a fallback:
// user folders stay absolute, listed ports stay inside the folders they were listed from.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_scratch.h"
#include "orvo/platform/devicechange.h"
#include "orvo/platform/folders.h"
#include "orvo/platform/hid.h"
#include "orvo/platform/serialports.h"

namespace fs = std::filesystem;

namespace {

// A tty class folder with a UART port, a USB port under a USB device and a terminal without
// hardware; made once, its attribute files rewritten per input.
struct FakeSysfs
{
    fs::path tty;
    fs::path uartType;
    fs::path usbProduct;

    explicit FakeSysfs(const fs::path& root)
    {
        tty = root / "class" / "tty";
        const fs::path usb = root / "devices" / "usb1" / "1-1";
        const fs::path port = usb / "1-1:1.0" / "ttyUSB0";
        fs::create_directories(port);
        fs::create_directories(tty / "ttyS0" / "device");
        fs::create_directories(tty / "ttyUSB0");
        fs::create_directories(tty / "tty1");
        fs::create_directory_symlink(port, tty / "ttyUSB0" / "device");
        uartType = tty / "ttyS0" / "type";
        usbProduct = usb / "product";
        const char* vendor = "3a5c\n";
        fuzz::ScratchFolder::writeTo(usb / "idVendor", vendor, 5);
    }
};

void checkUserDirs(const fuzz::ScratchFolder& scratch, const std::uint8_t* data, std::size_t size)
{
    scratch.write("user-dirs.dirs", data, size);
    for (const char* name : {"DOCUMENTS", "DOWNLOAD", "DESKTOP"}) {
        const std::string dir = orvo::platform::userDir(name, "Fallback");
        if (dir.empty() || dir[0] != '/' || (dir.size() > 1 && dir.back() == '/'))
            std::abort();
    }
}

void checkSerialPorts(const FakeSysfs& sysfs, const std::uint8_t* data, std::size_t size)
{
    fuzz::ScratchFolder::writeTo(sysfs.uartType, data, size);
    fuzz::ScratchFolder::writeTo(sysfs.usbProduct, data, size);
    std::vector<orvo::platform::SerialPortRecord> ports;
    if (!orvo::platform::listSerialPorts(ports, sysfs.tty.string(), "/dev"))
        std::abort();
    for (const auto& p : ports)
        if (p.path != "/dev/" + p.name || p.name == "tty1" || p.description.find('\n') != std::string::npos)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // user-dirs.dirs is read from $XDG_CONFIG_HOME, set once to a folder of our own.
    static const fuzz::ScratchFolder scratch;
    static const FakeSysfs sysfs = [] {
        ::setenv("XDG_CONFIG_HOME", scratch.path().c_str(), 1);
        return FakeSysfs(scratch.path() / "sys");
    }();

    checkUserDirs(scratch, data, size);
    checkSerialPorts(sysfs, data, size);

    const std::string text(reinterpret_cast<const char*>(data), size);
    std::uint16_t vendor = 0, product = 0;
    orvo::platform::parseUsbProduct(text.c_str(), vendor, product);
    const std::string token = orvo::platform::usbPortPath(text);
    if (token.find(':') != std::string::npos || token.find('/') != std::string::npos)
        std::abort();
    return 0;
}
