#include "orvo/orvo_devicenotifier.h"

#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "orvo/orvo_logging.h"

namespace {

using orvo::DeviceNotifier;
using orvo::String;
using orvo::platform::DeviceBroadcastType;
using orvo::platform::DeviceChange;
using orvo::platform::DeviceChangeEvent;

const char kName[] = "\\\\?\\USB#VID_04d8&PID_0006#AB12#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";
const char kClass[] = "a5dcbf10-6530-11d2-901f-00c04fb951ed";

TEST(DeviceNotifier, ParsesUsbInterfaceNames)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool ok;
        std::uint16_t vendorId;
        std::uint16_t productId;
        const char* instance;
    };
    const Case cases[] = {
        {"full name", kName, true, 0x04d8, 6, "USB\\VID_04d8&PID_0006\\AB12"},
        {"lower case", "\\\\?\\usb#vid_abcd&pid_ef01#x#{c}", true, 0xabcd, 0xef01, "usb\\vid_abcd&pid_ef01\\x"},
        {"too few parts", "\\\\?\\USB#VID_1234&PID_5678", true, 0x1234, 0x5678, ""},
        {"HID interface", "\\\\?\\HID#VID_04D8&PID_0006#7&1#{4d1e55b2-f16f-11cf-88cb-001111000030}", false, 0,
         0, ""},
        {"VID_ too close to the end", "\\USB#PID_1234#VID_123", false, 0, 0, ""},
        {"PID_ too close to the end", "\\USB#VID_1234&PID_12", false, 0, 0, ""},
        {"not hexadecimal", "\\\\?\\USB#VID_12G4&PID_5678#a#b", false, 0, 0, ""},
        {"no VID_", "\\\\?\\USB#PID_5678#a#b", false, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DeviceNotifier::UsbInterface parsed;
        parsed.vendorId = 0x7777;
        ASSERT_EQ(c.ok, DeviceNotifier::parseInterfaceName(String(c.text), parsed));
        if (!c.ok)
        {
            EXPECT_EQ(0x7777, parsed.vendorId); // untouched
            continue;
        }
        EXPECT_EQ(c.vendorId, parsed.vendorId);
        EXPECT_EQ(c.productId, parsed.productId);
        EXPECT_EQ(String(c.instance), parsed.instanceId);
    }
}

// Every signal appends one line, so a case shows what was emitted and in which order.
class DeviceNotifierDispatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto usb = [this](const char* what) {
            return [this, what](std::uint16_t v, std::uint16_t p, const String& id, const orvo::Uuid& cls) {
                emitted.push_back(std::string(what) + " " + std::to_string(v) + " " + std::to_string(p) + " " +
                                  orvo::ToUtf8(id) + " " + cls.toNarrowString());
            };
        };
        notifier.devicesChanged.connect([this] { emitted.push_back("devicesChanged"); });
        notifier.deviceArrived.connect([this] { emitted.push_back("deviceArrived"); });
        notifier.usbInterfaceArrived.connect(usb("usbArrived"));
        notifier.removePending.connect([this] { emitted.push_back("removePending"); });
        notifier.handleRemoved.connect([this](int h) { emitted.push_back("handleRemoved " + std::to_string(h)); });
        notifier.usbInterfaceRemoved.connect(usb("usbRemoved"));
        notifier.volumeArrived.connect([this](char d) { emitted.push_back(std::string("volumeArrived ") + d); });
        notifier.volumeRemoved.connect([this](char d) { emitted.push_back(std::string("volumeRemoved ") + d); });
    }

    DeviceNotifier notifier;
    std::vector<std::string> emitted;
};

TEST_F(DeviceNotifierDispatch, EachBroadcastEmitsItsSignals)
{
    auto change = [](DeviceChangeEvent e, DeviceBroadcastType t) {
        DeviceChange c;
        c.event = e;
        c.type = t;
        return c;
    };
    DeviceChange usbArrival = change(DeviceChangeEvent::Arrival, DeviceBroadcastType::Interface);
    usbArrival.name = kName;
    usbArrival.interfaceClass = kClass;
    DeviceChange usbRemoval = usbArrival;
    usbRemoval.event = DeviceChangeEvent::RemoveComplete;
    DeviceChange badName = usbRemoval;
    badName.name = "\\\\?\\USB#VID_12";
    DeviceChange volume = change(DeviceChangeEvent::Arrival, DeviceBroadcastType::Volume);
    volume.unitMask = 0x14; // C and E
    DeviceChange volumeGone = volume;
    volumeGone.event = DeviceChangeEvent::RemoveComplete;
    DeviceChange networkGone = volumeGone;
    networkGone.networkVolume = true;
    DeviceChange handle = change(DeviceChangeEvent::RemoveComplete, DeviceBroadcastType::Handle);
    handle.handle = 17;
    const std::string usbText = std::string(" 1240 6 USB\\VID_04d8&PID_0006\\AB12 ") + kClass;

    struct Case
    {
        const char* name;
        DeviceChange change;
        std::vector<std::string> emitted;
    };
    const Case cases[] = {
        {"nodes changed", change(DeviceChangeEvent::NodesChanged, DeviceBroadcastType::None), {"devicesChanged"}},
        {"usb arrival", usbArrival, {"usbArrived" + usbText, "deviceArrived"}},
        {"usb removal", usbRemoval, {"usbRemoved" + usbText, "handleRemoved -1"}},
        {"malformed name", badName, {"handleRemoved -1"}},
        {"volume arrival", volume, {"volumeArrived C", "deviceArrived"}},
        {"volume removal", volumeGone, {"volumeRemoved C", "handleRemoved -1"}},
        {"network volume removal", networkGone, {"handleRemoved -1"}},
        {"handle removal", handle, {"handleRemoved 17"}},
        {"remove pending", change(DeviceChangeEvent::RemovePending, DeviceBroadcastType::Handle), {"removePending"}},
        {"other events", change(DeviceChangeEvent::Other, DeviceBroadcastType::Interface), {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        emitted.clear();
        notifier.handleDeviceChange(c.change);
        EXPECT_EQ(c.emitted, emitted);
    }
}

struct LogLines : orvo::logging::LoggerPolicy
{
    explicit LogLines(std::vector<std::string>* l) : lines(l) {}
    void write(const std::string& line) override
    {
        lines->push_back(line);
    }
    void flush() override {}
    std::vector<std::string>* lines;
};

// Over the real udev monitor: no device changes happen here, so it must register, wait and
// stop without any.
TEST(DeviceNotifier, RegistersOnceAndStopsCleanlyWithoutEvents)
{
    std::vector<std::string> log;
    orvo::logging::Logger::install(
        std::make_unique<orvo::logging::Logger>(std::make_unique<LogLines>(&log)));

    DeviceNotifier notifier;
    EXPECT_FALSE(notifier.registerHandle(0));
    EXPECT_FALSE(notifier.pumpMessages());
    notifier.create();
    ASSERT_TRUE(notifier.isCreated());
    EXPECT_GE(notifier.fd(), 0);

    const int node = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(node, 0);
    EXPECT_TRUE(notifier.registerHandle(node));
    EXPECT_FALSE(notifier.registerHandle(node));
    notifier.unregisterHandle();
    EXPECT_TRUE(notifier.registerHandle(node));
    EXPECT_TRUE(notifier.registerAllInterfaces());
    EXPECT_FALSE(notifier.registerAllInterfaces());
    EXPECT_FALSE(notifier.pumpMessages());
    EXPECT_TRUE(log.empty());

    notifier.unregisterHandle();
    const int file = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    EXPECT_FALSE(notifier.registerHandle(file));
    ASSERT_EQ(1u, log.size());
    EXPECT_NE(std::string::npos,
              log[0].find("<Error> :registerNotifyHandle: RegisterDeviceNotification failed: The handle is invalid."))
        << log[0];

    notifier.create(); // again: a fresh start without the old registrations
    EXPECT_TRUE(notifier.registerAllInterfaces());
    notifier.destroy();
    EXPECT_FALSE(notifier.isCreated());
    EXPECT_EQ(-1, notifier.fd());
    EXPECT_FALSE(notifier.registerHandle(node));
    ::close(file);
    ::close(node);
    orvo::logging::Logger::uninstall();
}

} // namespace
