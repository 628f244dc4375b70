#pragma once
// Exceptions of failed system calls. Each carries the Windows error code that caused it; the
// platform layer reports its failures with the same codes.

#include <cstdint>

#include "orvo/orvo_exception.h"

namespace orvo {

/// The system's text of a code (with its line end), or "WinApi Error: <code>" when it has none
/// ("WinHTTP Error: <code>" for 12000 to 12500).
String SystemErrorText(std::uint32_t code);

/// The calling thread's last Windows error code.
std::uint32_t LastErrorCode();

class WinApiException : public Exception
{
public:
    /// The message is the system text of the code.
    explicit WinApiException(std::uint32_t code);
    /// The message, a blank line and the system text of the code.
    WinApiException(const String& message, std::uint32_t code);

    std::uint32_t code() const
    {
        return m_code;
    }

    /// Same as SystemErrorText.
    static String systemText(std::uint32_t code)
    {
        return SystemErrorText(code);
    }

private:
    std::uint32_t m_code;
};

class RegistryException : public WinApiException
{
public:
    /// With the calling thread's last error code.
    explicit RegistryException(const String& message);
    explicit RegistryException(std::uint32_t code) : WinApiException(code) {}
    RegistryException(const String& message, std::uint32_t code) : WinApiException(message, code) {}
};

} // namespace orvo
