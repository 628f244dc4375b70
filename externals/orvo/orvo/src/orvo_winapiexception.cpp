#include "orvo/orvo_winapiexception.h"

#include "orvo/orvo_stringarg.h"

namespace orvo {

String WinApiException::systemText(std::uint32_t code)
{
    const wchar_t* text = nullptr;
    switch (code) {
    case 0:
        text = L"The operation completed successfully.\r\n";
        break;
    case 2:
        text = L"The system cannot find the file specified.\r\n";
        break;
    case 3:
        text = L"The system cannot find the path specified.\r\n";
        break;
    case 5:
        text = L"Access is denied.\r\n";
        break;
    case 6:
        text = L"The handle is invalid.\r\n";
        break;
    case 8:
        text = L"Not enough memory resources are available to process this command.\r\n";
        break;
    case 13:
        text = L"The data is invalid.\r\n";
        break;
    case 32:
        text = L"The process cannot access the file because it is being used by another process.\r\n";
        break;
    case 38:
        text = L"Reached the end of the file.\r\n";
        break;
    case 80:
        text = L"The file exists.\r\n";
        break;
    case 87:
        text = L"The parameter is incorrect.\r\n";
        break;
    case 112:
        text = L"There is not enough space on the disk.\r\n";
        break;
    default:
        break;
    }
    if (text)
        return String(text);
    if (code >= 12000 && code <= 12500)
        return String(translate(String("WinHTTP Error: %0")).arg(code));
    return String(translate(String("WinApi Error: %0")).arg(code));
}

WinApiException::WinApiException(std::uint32_t code) : Exception(systemText(code)), m_code(code) {}

WinApiException::WinApiException(const String& message, std::uint32_t code)
    : Exception(message + String("\r\n\r\n") + systemText(code)), m_code(code)
{
}

} // namespace orvo
