#pragma once
// Stands in for Kvaser's CANlib: channel numbers, handles, calls, flags and status codes of the
// same shape, over a CAN backend. Channel n is the backend's n-th interface; its description is
// the interface's name and its card type 1 (virtual) for interfaces without hardware. The bit rate
// stays the interface's own (see can.h). The receive event handle of canIoCtl is a descriptor
// that is readable while frames wait.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "orvo/platform/can.h"

namespace orvo::platform {

using CanLibStatus = int;
using CanLibHandle = int;

enum CanLibStatusCode : CanLibStatus
{
    CanLibOk = 0,
    CanLibErrParam = -1,
    CanLibErrNoMsg = -2,
    CanLibErrNotFound = -3,
    CanLibErrNoChannels = -5,
    CanLibErrTimeout = -7,
    CanLibErrNotInitialized = -8,
    CanLibErrInvHandle = -10,
    CanLibErrTxBufOfl = -13,
    CanLibErrHardware = -15,
    CanLibErrNotSupported = -19,
    CanLibErrNoMem = -4,
};

enum CanLibMessageFlag : unsigned
{
    CanLibMsgRtr = 0x1,
    CanLibMsgStd = 0x2,
    CanLibMsgExt = 0x4,
    CanLibMsgErrorFrame = 0x20,
    CanLibMsgHwOverrun = 0x200,
    CanLibMsgSwOverrun = 0x400,
};

enum CanLibStatusFlag : unsigned
{
    CanLibStatErrorPassive = 0x1,
    CanLibStatBusOff = 0x2,
    CanLibStatErrorWarning = 0x4,
    CanLibStatErrorActive = 0x8,
    CanLibStatHwOverrun = 0x200,
    CanLibStatSwOverrun = 0x400,
};

/// Predefined bit rates of canSetBusParams.
enum CanLibBitRate : long
{
    CanLibBitRate1M = -1,
    CanLibBitRate500K = -2,
    CanLibBitRate250K = -3,
    CanLibBitRate125K = -4,
    CanLibBitRate100K = -5,
    CanLibBitRate62K = -6,
    CanLibBitRate50K = -7,
    CanLibBitRate83K = -8,
    CanLibBitRate10K = -9,
};

enum CanLibChannelData : int
{
    CanLibChannelCardType = 4,
    CanLibChannelDescription = 25,
};

inline constexpr int kCanLibIoCtlGetEventHandle = 14;
inline constexpr std::uint32_t kCanLibCardTypeVirtual = 1;

class CanLib
{
public:
    explicit CanLib(CanBackend& backend);
    ~CanLib();
    CanLib(const CanLib&) = delete;
    CanLib& operator=(const CanLib&) = delete;

    /// Over SocketCAN, for the whole process.
    static CanLib& instance();

    /// The loading of the library: whether the backend can be used here.
    bool load() const;
    /// Before every other call; a second call does nothing.
    void initializeLibrary();

    CanLibStatus getNumberOfChannels(int& count);
    /// Card type: a 4-byte word; description: UTF-16 text, zero-terminated, cut to the buffer.
    CanLibStatus getChannelData(int channel, int item, void* buffer, std::size_t size);
    /// A handle (>= 0) or a negative status.
    CanLibHandle openChannel(int channel, int flags);
    CanLibStatus close(CanLibHandle handle);
    CanLibStatus ioCtl(CanLibHandle handle, int function, void* buffer, std::uint32_t size);
    /// A predefined rate in `frequency`; the remaining timing fields are ignored.
    CanLibStatus setBusParams(CanLibHandle handle, long frequency, unsigned tseg1, unsigned tseg2, unsigned sjw,
                              unsigned samples, unsigned syncMode);
    CanLibStatus busOn(CanLibHandle handle);
    CanLibStatus busOff(CanLibHandle handle);
    CanLibStatus setAcceptanceFilter(CanLibHandle handle, unsigned code, unsigned mask, int isExtended);
    CanLibStatus write(CanLibHandle handle, long id, const void* data, unsigned length, unsigned flags);
    /// `time` in milliseconds of the monotonic clock.
    CanLibStatus read(CanLibHandle handle, long* id, void* data, unsigned* length, unsigned* flags,
                      unsigned long* time);
    CanLibStatus readWait(CanLibHandle handle, long* id, void* data, unsigned* length, unsigned* flags,
                          unsigned long* time, unsigned long timeoutMs);
    CanLibStatus readStatus(CanLibHandle handle, unsigned long* flags);
    CanLibStatus resetBus(CanLibHandle handle);
    CanLibStatus flushReceiveQueue(CanLibHandle handle);
    CanLibStatus flushTransmitQueue(CanLibHandle handle);

    /// Bits per second of a predefined rate; 0 for another value.
    static std::uint32_t predefinedBitRate(long frequency);

private:
    struct Open;
    Open* find(CanLibHandle handle);

    CanBackend& m_backend;
    std::mutex m_mutex;
    bool m_initialized = false;
    int m_nextHandle = 0;
    std::map<CanLibHandle, std::unique_ptr<Open>> m_open;
};

} // namespace orvo::platform
