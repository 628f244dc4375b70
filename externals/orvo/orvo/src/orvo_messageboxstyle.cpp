#include "orvo/orvo_messageboxstyle.h"

#include <wx/defs.h>

namespace orvo::gui::wx::msgbox {

std::vector<StyleButton> StyleButtons(unsigned style)
{
    struct Row
    {
        unsigned bit;
        int id;
        unsigned defaultBit;
    };
    static constexpr Row rows[] = {
        {wxYES, wxID_YES, 0},
        {wxOK, wxID_OK, 0},
        {wxNO, wxID_NO, wxNO_DEFAULT},
        {wxCANCEL, wxID_CANCEL, unsigned(wxCANCEL_DEFAULT)},
        {wxAPPLY, wxID_APPLY, 0},
        {wxCLOSE, wxID_CLOSE, 0},
        {wxHELP, wxID_HELP, 0},
        {wxFORWARD, wxID_FORWARD, 0},
        {wxBACKWARD, wxID_BACKWARD, 0},
        {wxRESET, wxID_RESET, 0},
        {wxMORE, wxID_MORE, 0},
        {wxSETUP, wxID_SETUP, 0},
    };
    std::vector<StyleButton> buttons;
    for (const Row& row : rows)
        if (style & row.bit)
            buttons.push_back(StyleButton{row.id, row.defaultBit != 0 && (style & row.defaultBit) != 0});
    return buttons;
}

std::string StyleIconName(unsigned style)
{
    if (style & wxICON_WARNING)
        return "warning.48x48.png";
    if (style & wxICON_ERROR)
        return "error.48x48.png";
    if (style & wxICON_QUESTION)
        return "question.48x48.png";
    if (style & wxICON_INFORMATION)
        return "info.48x48.png";
    if (style & wxICON_AUTH_NEEDED)
        return "lock.48x48.png";
    if (style & wxICON_NONE)
        return std::string();
    if (style & wxYES)
        return "question.48x48.png";
    return "info.48x48.png";
}

StyleLogLine StyleLog(unsigned style)
{
    if (style & wxICON_ERROR)
        return {logging::Level::Error, L"AppMessageBox: Error: "};
    if (style & wxICON_WARNING)
        return {logging::Level::Warning, L"AppMessageBox: Warning: "};
    return {logging::Level::Info, L"AppMessageBox: Message: "};
}

String BoxCaption(const String& caption, const String& title)
{
    if (caption.empty())
        return title;
    if (caption.find(title) == String::npos)
        return caption + L" - " + title;
    return caption;
}

bool SplitHeading(const String& message, String& heading, String& body)
{
    const std::size_t first = message.find(L'\n');
    if (first != String::npos && first == message.find(L"\n\n"))
    {
        heading = message.mid(0, first);
        body = message.mid(first + 2);
        return true;
    }
    heading.clear();
    body = message;
    return false;
}

} // namespace orvo::gui::wx::msgbox
