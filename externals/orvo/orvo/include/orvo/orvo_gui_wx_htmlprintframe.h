#pragma once
// A small top-level window that shows one HTML report and offers page setup, print preview,
// printing, copying and saving of it. Every frame prints through one shared printing object,
// so page-setup choices hold for the next report while the program runs.

#include "orvo/orvo_gui_wx_frame.h"
#include "orvo/orvo_string.h"

class wxBoxSizer;
class wxHtmlEasyPrinting;
class wxHtmlPrintout;
class wxMouseEvent;
class wxContextMenuEvent;
class wxCloseEvent;

namespace orvo::gui::wx {

class HtmlView;

class HtmlPrintFrame : public Frame
{
public:
    HtmlPrintFrame(wxWindow* parent, const String& title);
    ~HtmlPrintFrame() override;

    /// An empty printHtml prints what is shown.
    void setContent(const String& pageHtml, const String& printHtml = String());

    /// The process-wide printing object, made on first use.
    static wxHtmlEasyPrinting& printing();
    /// A printout of the print HTML with the shared page setup, for layout without a printer;
    /// owned by the caller.
    wxHtmlPrintout* createPrintout();

    void pageSetup();
    bool preview();
    bool print();
    void copySelection();
    /// The print HTML as the clipboard's HTML.
    bool copyHtml();
    /// Asks for a file name and writes the print HTML there.
    void saveHtml();
    /// Replaces the file's content as a whole; false, and the old content kept, on failure.
    bool saveHtmlTo(const String& path) const;

    HtmlView* htmlView() const
    {
        return m_htmlView;
    }
    const String& pageHtml() const
    {
        return m_pageHtml;
    }
    const String& printHtml() const
    {
        return m_printHtml;
    }
    const String& basePath() const
    {
        return m_basePath;
    }

private:
    void buildContent();
    void onViewRightUp(wxMouseEvent& event);
    void onContextMenu(wxContextMenuEvent& event);
    void onClose(wxCloseEvent& event);

    HtmlView* m_htmlView = nullptr;
    wxBoxSizer* m_contentSizer = nullptr;
    String m_pageHtml;
    String m_basePath;
    String m_printHtml;
};

} // namespace orvo::gui::wx
