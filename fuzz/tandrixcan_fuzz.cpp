// The byte stream of the CAN interface on an FTDI link, as the adapter delivers it: any bytes
// give frames or refusals, never a crash, and every frame taken has a classic length.
#include <cstdint>
#include <cstdlib>

#include "orvo/orvo_tandrixcanport.h"
#include "orvo_test_fakeftdidevice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvo::test::FakeFtdiDeviceLibrary library;
    orvo::TandrixCanPort port(0, library);
    if (port.open(500000) != 0)
        std::abort();
    port.setDrainOnBusOff(size > 0 && (data[0] & 1));
    library.device.queue(data, size);
    // Every pass takes at least one byte, so the stream runs dry.
    for (std::size_t pass = 0; pass <= size && !library.device.rx.empty(); ++pass) {
        orvo::CanFrame frame;
        std::uint64_t stamp = 0;
        if (port.readFrame(&frame, &stamp, 0) == 0 && frame.length > 8)
            std::abort();
    }
    if (!library.device.rx.empty())
        std::abort();
    return 0;
}
