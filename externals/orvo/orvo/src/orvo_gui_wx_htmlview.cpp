#include "orvo/orvo_gui_wx_htmlview.h"

#include <wx/utils.h>

#include "orvo/orvo_colourrgba.h"
#include "orvo/orvo_gui_wx_smartcolour.h"

namespace orvo::gui::wx {

namespace {
bool openWithDesktop(const String& address)
{
    // An argument vector: the address never passes through a shell.
    const wchar_t* argv[] = {L"xdg-open", address.wc_str(), nullptr};
    return wxExecute(const_cast<wchar_t**>(argv), wxEXEC_ASYNC) > 0;
}

HtmlView::ExternalOpener& opener()
{
    static HtmlView::ExternalOpener value = &openWithDesktop;
    return value;
}

String attribute(const wxColour& colour)
{
    return L"\"" + FormatHtmlColour(ToRgba(colour)) + L"\"";
}
} // namespace

HtmlView::HtmlView(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                   const wxString& name)
    : wxHtmlWindow(parent, id, position, size, style, name)
{
}

HtmlView::~HtmlView() = default;

void HtmlView::setExternalOpener(ExternalOpener value)
{
    opener() = value ? value : &openWithDesktop;
}

HtmlView::ExternalOpener HtmlView::externalOpener()
{
    return opener();
}

void HtmlView::OnLinkClicked(const wxHtmlLinkInfo& link)
{
    const String href(link.GetHref());
    if (href.StartsWith(L"http") || href.StartsWith(L"mailto"))
    {
        opener()(href);
        return;
    }
    wxHtmlWindow::OnLinkClicked(link);
}

String ThemedHtmlPage(const String& body, const wxColour& background, const wxColour& text, const wxColour& link)
{
    return L"<html><body bgcolor=" + attribute(background) + L" text=" + attribute(text) + L" link=" + attribute(link) +
           L">\n" + body + L"\n</body>\n</html>\n";
}

String ThemedHtmlPage(const String& body)
{
    return ThemedHtmlPage(body, GetSystemColour(wxSYS_COLOUR_WINDOW), GetSystemColour(wxSYS_COLOUR_WINDOWTEXT),
                          GetSystemColour(wxSYS_COLOUR_HIGHLIGHT));
}

} // namespace orvo::gui::wx
