#include "orvo/orvo_winapiexception.h"

#include "orvo/platform/winerror.h"

namespace orvo {

String SystemErrorText(std::uint32_t code)
{
    const std::string text = platform::systemErrorText(code);
    if (!text.empty())
        return FromUtf8(text);
    if (code >= 12000 && code <= 12500)
        return translate(String("WinHTTP Error: %0")).arg(code);
    return translate(String("WinApi Error: %0")).arg(code);
}

std::uint32_t LastErrorCode()
{
    return platform::lastError();
}

WinApiException::WinApiException(std::uint32_t code) : Exception(SystemErrorText(code)), m_code(code)
{
}

WinApiException::WinApiException(const String& message, std::uint32_t code)
    : Exception(message + L"\r\n\r\n" + SystemErrorText(code)), m_code(code)
{
}

RegistryException::RegistryException(const String& message) : WinApiException(message, platform::lastError())
{
}

} // namespace orvo
