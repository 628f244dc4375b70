#pragma once
// The library's HTML pane: the toolkit's HTML window, except that web and mail links open in
// the desktop's programs instead of inside the pane. Also the themed page that tool tips and
// notifications put their text in.

#include <wx/html/htmlwin.h>

#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

class HtmlView : public wxHtmlWindow
{
public:
    HtmlView(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& position = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = wxHW_DEFAULT_STYLE, const wxString& name = L"htmlWindow");
    ~HtmlView() override;

    /// Opens an address outside the program; false when it could not be started.
    using ExternalOpener = bool (*)(const String& address);
    /// The opener of web and mail links (the desktop's default programs unless replaced).
    static void setExternalOpener(ExternalOpener opener);
    static ExternalOpener externalOpener();

protected:
    void OnLinkClicked(const wxHtmlLinkInfo& link) override;
};

/// "<html><body" with bgcolor, text and link, ">\n", the body, "\n</body>\n" and "</html>\n".
String ThemedHtmlPage(const String& body, const wxColour& background, const wxColour& text, const wxColour& link);
/// The same with the theme's window, window-text and highlight colours.
String ThemedHtmlPage(const String& body);

} // namespace orvo::gui::wx
