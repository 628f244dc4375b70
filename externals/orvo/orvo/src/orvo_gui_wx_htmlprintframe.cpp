#include "orvo/orvo_gui_wx_htmlprintframe.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/filesys.h>
#include <wx/html/htmprint.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/wupdlock.h>

#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_htmlview.h"
#include "orvo/orvo_gui_wx_messagebox.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {

constexpr long kFrameStyle = wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT;

// Opens the printing object's own printout factory to the frames.
class Printing : public wxHtmlEasyPrinting
{
public:
    Printing() : wxHtmlEasyPrinting(L"Printing")
    {
        wxPageSetupDialogData* setup = GetPageSetupData();
        setup->SetMarginTopLeft(wxPoint(10, 10));
        setup->SetMarginBottomRight(wxPoint(10, 10));
    }
    wxHtmlPrintout* printout()
    {
        return CreatePrintout();
    }
};

Printing& sharedPrinting()
{
    static Printing* printing = new Printing();
    return *printing;
}

} // namespace

wxHtmlEasyPrinting& HtmlPrintFrame::printing()
{
    return sharedPrinting();
}

HtmlPrintFrame::HtmlPrintFrame(wxWindow* parent, const String& title)
    : Frame(parent, title, kFrameStyle, String(L"frame"), ScaleSize(parent, 800, 600))
{
    SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_BTNFACE));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_contentSizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_contentSizer, 1, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* setup = new Button(this, translate(String("Page &Setup...")));
    auto* previewButton = new Button(this, translate(String("Print Pre&view...")));
    auto* printButton = new Button(this, translate(String("&Print...")));
    auto* close = new Button(this, translate(String("&Close")));
    buttons->Add(setup, 0, wxEXPAND | wxRIGHT, 5);
    buttons->Add(previewButton, 0, wxEXPAND | wxRIGHT, 5);
    buttons->Add(printButton, 0, wxEXPAND | wxRIGHT, 5);
    buttons->AddStretchSpacer();
    buttons->Add(close, 0, wxEXPAND);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizer(sizer);

    setup->clicked.connect(this, &HtmlPrintFrame::pageSetup);
    previewButton->clicked.connect([this] { preview(); });
    printButton->clicked.connect([this] { print(); });
    close->clicked.connect([this] { Close(); });

    buildContent();
    Bind(wxEVT_CONTEXT_MENU, &HtmlPrintFrame::onContextMenu, this);
    Bind(wxEVT_CLOSE_WINDOW, &HtmlPrintFrame::onClose, this);
}

HtmlPrintFrame::~HtmlPrintFrame()
{
    // The shared printing object must not keep a window that is gone as its parent.
    if (sharedPrinting().GetParentWindow() == this)
        sharedPrinting().SetParentWindow(nullptr);
}

void HtmlPrintFrame::buildContent()
{
    wxWindowUpdateLocker frozen(this);
    m_contentSizer->Clear(false);
    m_htmlView = new HtmlView(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO | wxBORDER_THEME,
                              L"htmlWindow");
    m_htmlView->SetPage(m_pageHtml);
    m_htmlView->Show();
    m_contentSizer->Add(m_htmlView, 1, wxEXPAND);
    Layout();
    Centre(wxBOTH);
    m_htmlView->Bind(wxEVT_RIGHT_UP, &HtmlPrintFrame::onViewRightUp, this);
}

void HtmlPrintFrame::setContent(const String& pageHtml, const String& printHtml)
{
    m_pageHtml = pageHtml;
    m_printHtml = printHtml.empty() ? pageHtml : printHtml;
    m_basePath.clear();
    if (wxFileSystem* fs = m_htmlView->GetParser()->GetFS())
        fs->ChangePathTo(wxString(), true);
    m_htmlView->SetPage(m_pageHtml);
}

wxHtmlPrintout* HtmlPrintFrame::createPrintout()
{
    wxHtmlPrintout* printout = sharedPrinting().printout();
    printout->SetHtmlText(m_printHtml, m_basePath, true);
    return printout;
}

void HtmlPrintFrame::pageSetup()
{
    sharedPrinting().SetParentWindow(this);
    sharedPrinting().PageSetup();
}

bool HtmlPrintFrame::preview()
{
    sharedPrinting().SetParentWindow(this);
    return sharedPrinting().PreviewText(m_printHtml, m_basePath);
}

bool HtmlPrintFrame::print()
{
    sharedPrinting().SetParentWindow(this);
    return sharedPrinting().PrintText(m_printHtml, m_basePath);
}

void HtmlPrintFrame::copySelection()
{
    wxCommandEvent copy(wxEVT_MENU, wxID_COPY);
    copy.SetEventObject(m_htmlView);
    m_htmlView->GetEventHandler()->ProcessEvent(copy);
}

bool HtmlPrintFrame::copyHtml()
{
    wxClipboardLocker locker;
    if (!locker)
        return false;
    return wxTheClipboard->SetData(new wxHTMLDataObject(m_printHtml));
}

void HtmlPrintFrame::saveHtml()
{
    const wxString path = wxFileSelector(translate(String("Save HTML")), wxString(), wxString(), L".html",
                                         L"*.html|*.html", wxFD_SAVE | wxFD_OVERWRITE_PROMPT, GetParent());
    if (path.empty())
        return;
    if (!saveHtmlTo(String(path)))
        msgbox::AppErrorBox(translate(String("The file could not be written:")) + L"\n" + String(path), wxOK, this);
}

bool HtmlPrintFrame::saveHtmlTo(const String& path) const
{
    const std::string bytes = ToUtf8(m_printHtml);
    return WriteFileBytes(path, bytes.data(), bytes.size());
}

void HtmlPrintFrame::onViewRightUp(wxMouseEvent& event)
{
    wxMenu menu;
    const int copy = wxWindow::NewControlId();
    const int copyHtmlId = wxWindow::NewControlId();
    const int save = wxWindow::NewControlId();
    menu.Append(copy, translate(String("Copy")));
    menu.Append(copyHtmlId, translate(String("Copy HTML")));
    menu.Append(save, translate(String("Save HTML")));
    const int chosen = m_htmlView->GetPopupMenuSelectionFromUser(menu, event.GetPosition());
    wxWindow::UnreserveControlId(copy);
    wxWindow::UnreserveControlId(copyHtmlId);
    wxWindow::UnreserveControlId(save);
    if (chosen == copy)
        copySelection();
    else if (chosen == copyHtmlId)
        copyHtml();
    else if (chosen == save)
        saveHtml();
}

void HtmlPrintFrame::onContextMenu(wxContextMenuEvent&)
{
    wxMenu menu;
    const int copy = wxWindow::NewControlId();
    menu.Append(copy, translate(String("Copy")));
    const int chosen = GetPopupMenuSelectionFromUser(menu);
    wxWindow::UnreserveControlId(copy);
    if (chosen == copy)
        copySelection();
}

void HtmlPrintFrame::onClose(wxCloseEvent& event)
{
    Destroy();
    event.Skip();
}

} // namespace orvo::gui::wx
