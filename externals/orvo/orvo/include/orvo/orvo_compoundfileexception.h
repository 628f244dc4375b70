#pragma once
// The failure of a compound file operation: the container's error code and the system error
// (a Windows-style code in its own category) that came with it.

#include <cstdint>
#include <system_error>

#include "orvo/orvo_exception.h"

namespace orvo {

class CompoundFileException : public Exception
{
public:
    /// The message is errorText(code), followed for a non-zero code by ".  System error: " and
    /// the system error's own text.
    CompoundFileException(std::uint32_t code, std::error_code systemError);
    CompoundFileException(const CompoundFileException&) = default;

    std::uint32_t code() const
    {
        return m_code;
    }
    std::error_code systemError() const
    {
        return m_systemError;
    }

    /// The text of a container error code; "Unknown Error" for codes it does not know.
    static String errorText(std::uint32_t code);
    /// The category of Windows-style system error codes (orvo::platform::lastError()).
    static const std::error_category& systemCategory();

private:
    std::uint32_t m_code;
    std::error_code m_systemError;
};

} // namespace orvo
