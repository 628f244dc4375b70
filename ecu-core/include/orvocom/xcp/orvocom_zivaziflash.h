#pragma once
// The binary interface of the external flash library: the library exports CreateZivaziFlash and
// DestroyZivaziFlash (C linkage) and talks to its client through these two virtual tables, whose
// order is fixed. No dependencies, so that a library can be built from this header alone.

#include <cstdint>

namespace Zivazi {

struct CanFrame
{
    /// Bit 29 set: extended identifier in bits 0-28.
    std::uint32_t id = 0;
    /// At most 8.
    std::uint8_t length = 0;
    std::uint8_t data[8] = {};
};

/// Called by the library on its own threads.
class IClient
{
public:
    virtual void sendFrame(const CanFrame& frame) = 0;
    /// Levels 0 and 1 are information, others errors.
    virtual void log(int level, const char* source, const char* text) = 0;
    virtual void reflashEvent(int state, int progress, int level, const wchar_t* eventName) = 0;
    virtual void debugText(const wchar_t* text) = 0;

protected:
    ~IClient() = default;
};

class IFlash
{
public:
    virtual void receiveFrame(const CanFrame& frame) = 0;
    /// Not called.
    virtual void reserved() = 0;
    virtual void cancel() = 0;
    /// Runs the whole flash; returns when it ends.
    virtual void reflash(std::uint32_t toolId, std::uint32_t ecuId, const wchar_t* firmwarePath) = 0;
    /// After reflash has returned.
    virtual void finish() = 0;

protected:
    ~IFlash() = default;
};

} // namespace Zivazi

extern "C" {
using CreateZivaziFlashFn = Zivazi::IFlash* (*)(Zivazi::IClient* client);
using DestroyZivaziFlashFn = void (*)(Zivazi::IFlash* flash);
}
