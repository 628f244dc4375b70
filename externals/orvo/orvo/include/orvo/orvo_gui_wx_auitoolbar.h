#pragma once
// The program's tool bars: the toolkit's AUI tool bar painted through one shared buffer, and an
// art provider that draws backgrounds, buttons and drop-down buttons in the theme's colours.

#include <wx/aui/auibar.h>

namespace orvo::gui::wx {

class AuiToolBar : public wxAuiToolBar
{
public:
    AuiToolBar(wxWindow* parent, long style);
    ~AuiToolBar() override;

    void onPaint(wxPaintEvent& event);
    /// The painting of one frame into any device context (the paint handler's buffer, or a bitmap).
    void paintTo(wxDC& dc);

private:
    wxDECLARE_EVENT_TABLE();
};

class AuiToolbarArt : public wxAuiGenericToolBarArt
{
public:
    AuiToolbarArt();
    ~AuiToolbarArt() override;

    wxAuiToolBarArt* Clone() override;
    void DrawPlainBackground(wxDC& dc, wxWindow* window, const wxRect& rect) override;
    void DrawButton(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item, const wxRect& rect) override;
    void DrawDropDownButton(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item, const wxRect& rect) override;

    /// The fill of a button in the item's state (hover, pressed, disabled, checked, sticky).
    wxColour itemBackground(const wxAuiToolBarItem& item) const;

    int arrowDpiPercent() const
    {
        return m_arrowDpiPercent;
    }
    const wxColour& checkedColour() const
    {
        return m_checkedColour;
    }
    const wxColour& highlightColour() const
    {
        return m_highlightColour;
    }

private:
    void refreshArrows(wxWindow* window);
    void drawButtonBody(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item, const wxRect& rect);
    void drawDropDownBody(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item, const wxRect& rect);
    /// Height of a line and width of the item's label, both 0 without the text flag.
    wxSize textMetrics(wxDC& dc, const wxAuiToolBarItem& item) const;

    int m_arrowDpiPercent = 0;
    wxColour m_checkedColour;
};

} // namespace orvo::gui::wx
