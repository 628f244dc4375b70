#pragma once
// A failed system call inside the class library, with its Windows-style error code.

#include <cstdint>

#include "orvo/orvo_exception.h"

namespace orvo {

class WinApiException : public Exception
{
public:
    /// The message is the system text of the code.
    explicit WinApiException(std::uint32_t code);
    /// The message is the text, "\r\n\r\n" and the system text of the code.
    WinApiException(const String& message, std::uint32_t code);

    std::uint32_t code() const
    {
        return m_code;
    }

    static String systemText(std::uint32_t code);

private:
    std::uint32_t m_code;
};

} // namespace orvo
