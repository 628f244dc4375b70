// HID report descriptors come from the device: any bytes must give lengths, never a crash.
#include <cstddef>
#include <cstdint>

#include "orvo/platform/hid.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvo::platform::hidReportLengths(data, size);
    return 0;
}
