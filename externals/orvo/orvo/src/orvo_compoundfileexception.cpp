#include "orvo/orvo_compoundfileexception.h"

#include <string>

#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_winapiexception.h"

namespace orvo {

namespace {

class WindowsErrorCategory : public std::error_category
{
public:
    const char* name() const noexcept override
    {
        return "windows";
    }
    // The system's texts come in the ANSI code page, as FormatMessageA gives them.
    std::string message(int code) const override
    {
        return ToAnsi(WinApiException::systemText(static_cast<std::uint32_t>(code)));
    }
};

String messageFor(std::uint32_t code, const std::error_code& systemError)
{
    String text = CompoundFileException::errorText(code);
    if (code != 0) {
        const std::string system = systemError.message();
        text += String(".  System error: ") + String(FromAnsi(system.c_str(), system.size()));
    }
    return text;
}

} // namespace

CompoundFileException::CompoundFileException(std::uint32_t code, std::error_code systemError)
    : Exception(messageFor(code, systemError)), m_code(code), m_systemError(systemError)
{
}

String CompoundFileException::errorText(std::uint32_t code)
{
    const char* text = "Unknown Error";
    switch (code) {
    case 0:
        text = "No error";
        break;
    case 2:
        text = "Failed to seek to specified file offset";
        break;
    case 3:
        text = "Failed to obtain current file offset";
        break;
    case 4:
        text = "Failed to flush file buffers";
        break;
    case 5:
        text = "Read failure";
        break;
    case 6:
        text = "Write failure";
        break;
    case 7:
        text = "Failed to find stream";
        break;
    default:
        break;
    }
    return translate(String(text));
}

const std::error_category& CompoundFileException::systemCategory()
{
    static const WindowsErrorCategory category;
    return category;
}

} // namespace orvo
