#include "orvo/orvo_serialenum.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvo_test_tempfolder.h"

namespace {

namespace fs = std::filesystem;
using orvo::String;
using Entry = orvo::SerialEnum::PortEntry;

std::vector<std::pair<std::wstring, std::wstring>> flat(const std::vector<Entry>& entries)
{
    std::vector<std::pair<std::wstring, std::wstring>> out;
    for (const Entry& e : entries)
        out.emplace_back(e.path.toStdWString(), e.name.toStdWString());
    return out;
}

// A sysfs tty class folder as the kernel lays it out: class entries linking to device folders,
// USB devices with their product strings above the interfaces.
class SerialEnumSysfs : public orvo::test::TempFolderTest
{
protected:
    SerialEnumSysfs() : TempFolderTest("orvo-serialenum-") {}

    void SetUp() override
    {
        TempFolderTest::SetUp();
        devices = m_dir / "devices";
        classTty = m_dir / "class" / "tty";
        fs::create_directories(classTty);
    }
    static void write(const fs::path& file, const std::string& text)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    fs::path usbDevice(const std::string& port, const char* product)
    {
        const fs::path d = devices / "usb1" / port;
        write(d / "idVendor", "0403\n");
        if (product)
            write(d / "product", std::string(product) + "\n");
        return d / (port + ":1.0");
    }
    void tty(const std::string& name, const fs::path& device, const char* type = nullptr)
    {
        const fs::path entry = classTty / name;
        fs::create_directories(entry);
        if (!device.empty())
        {
            fs::create_directories(device);
            fs::create_directory_symlink(device, entry / "device");
        }
        if (type)
            write(entry / "type", type);
    }
    std::vector<Entry> list()
    {
        return orvo::SerialEnum::listPorts(classTty.string(), "/dev");
    }

    fs::path devices;
    fs::path classTty;
};

TEST_F(SerialEnumSysfs, ListsSerialHardwareOrderedByPath)
{
    tty("ttyUSB0", usbDevice("1-1", "FT232R USB UART") / "ttyUSB0");
    tty("ttyACM0", usbDevice("1-2", "Logger"));
    tty("ttyUSB1", usbDevice("1-3", nullptr) / "ttyUSB1");
    tty("ttyS0", devices / "pnp0" / "00:05", "4\n");
    tty("ttyS1", devices / "platform" / "serial8250", "0\n"); // no UART behind it
    tty("tty0", {});                                          // a virtual console
    tty("ttyprintk", devices / "virtual");
    tty("ttyUSBx", devices / "usb1" / "odd");
    tty("ttyS2", {}); // no device folder

    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"/dev/ttyACM0", L"ttyACM0 (Logger)"},
        {L"/dev/ttyS0", L"ttyS0"},
        {L"/dev/ttyUSB0", L"ttyUSB0 (FT232R USB UART)"},
        {L"/dev/ttyUSB1", L"ttyUSB1"},
    };
    EXPECT_EQ(expected, flat(list()));
}

TEST_F(SerialEnumSysfs, EmptyAndMissingFolders)
{
    EXPECT_TRUE(list().empty());
    try
    {
        orvo::SerialEnum::listPorts((m_dir / "none").string(), "/dev");
        ADD_FAILURE() << "no exception";
    }
    catch (const orvo::SerialEnumException& e)
    {
        EXPECT_EQ(String(L"Can't get create device information set."), e.message());
    }
}

TEST(SerialEnumInsert, ReplacesSamePathAndKeepsOrder)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> inserted;
        std::vector<std::pair<std::wstring, std::wstring>> expected;
    } cases[] = {
        {"ordered by path", {{L"/dev/ttyUSB1", L"b"}, {L"/dev/ttyS0", L"a"}, {L"/dev/ttyACM0", L"c"}},
         {{L"/dev/ttyACM0", L"c"}, {L"/dev/ttyS0", L"a"}, {L"/dev/ttyUSB1", L"b"}}},
        {"the later of two equal paths stays, case ignored",
         {{L"/dev/ttyUSB0", L"old"}, {L"/dev/ttyS0", L"s"}, {L"/DEV/TTYUSB0", L"new"}},
         {{L"/DEV/TTYUSB0", L"new"}, {L"/dev/ttyS0", L"s"}}},
        {"path order is case-sensitive", {{L"/dev/ttya", L"x"}, {L"/dev/ttyB", L"y"}},
         {{L"/dev/ttyB", L"y"}, {L"/dev/ttya", L"x"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Entry> entries;
        for (const auto& [path, name] : c.inserted)
            orvo::SerialEnum::insertEntry(entries, Entry{path, name});
        EXPECT_EQ(c.expected, flat(entries));
    }
}

// This machine's own ports: whatever is there is well formed and ordered.
TEST(SerialEnumSystem, ListsThisMachine)
{
    std::vector<Entry> entries;
    ASSERT_NO_THROW(entries = orvo::SerialEnum::listPorts());
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const std::wstring path = entries[i].path.toStdWString();
        const std::wstring name = entries[i].name.toStdWString();
        SCOPED_TRACE(path);
        ASSERT_EQ(0u, path.rfind(L"/dev/tty", 0));
        EXPECT_EQ(0u, name.rfind(path.substr(5), 0)) << "the name starts with the device's";
        if (i > 0)
        {
            EXPECT_LT(entries[i - 1].path.compare(entries[i].path), 0);
        }
    }
}

} // namespace
