#include "orvo/orvo_gui_wx_gradienteditor.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cmath>

#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_colourpicker.h"
#include "orvo/orvo_gui_wx_knobedit.h"
#include "orvo/orvo_gui_wx_label.h"
#include "orvo/orvo_gui_wx_spinbox.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_stringarg.h"

namespace orvo::gui::wx {

namespace {

constexpr int kHandleId = 0xFFFFFE;

wxColour idColour(int id)
{
    return wxColour((id >> 16) & 255, (id >> 8) & 255, id & 255);
}

/// A value in [0, 1] shown with two decimals, stepped by hundredths.
class UnitFraction : public EditValue
{
public:
    void setText(const String& text) override
    {
        double v = 0;
        if (wxString(text).ToCDouble(&v) && std::isfinite(v))
            m_value = std::clamp(v, 0.0, 1.0);
    }
    void setKnobPosition(double position) override
    {
        m_value = std::clamp(position, 0.0, 1.0);
    }
    void setValue(double value) override
    {
        if (std::isfinite(value))
            m_value = std::clamp(value, 0.0, 1.0);
    }
    String text() const override
    {
        return String(wxString::FromCDouble(m_value, 2));
    }
    double knobPosition() const override
    {
        return m_value;
    }
    double value() const override
    {
        return m_value;
    }
    void step(int delta) override
    {
        m_value = std::clamp(std::round(m_value * 100 + delta) / 100, 0.0, 1.0);
    }
    BuddyRange range() const override
    {
        return BuddyRange{0.0, 1.0, 0.01};
    }

private:
    double m_value = 0;
};

} // namespace

// ---- the bar -------------------------------------------------------------------------------

GradientEditor::GradientEditor(wxWindow* parent, GradientEditorPanel* owner) : Panel(parent, 0), m_owner(owner)
{
    setBackground(SmartColour(wxSYS_COLOUR_WINDOW));
    setPaintHandler(&GradientEditor::paintThunk, this);
    SetMinSize(wxSize(u(64), u(24)));
    Bind(wxEVT_LEFT_DOWN, &GradientEditor::onMouse, this);
    Bind(wxEVT_LEFT_UP, &GradientEditor::onMouse, this);
    Bind(wxEVT_MOTION, &GradientEditor::onMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &GradientEditor::onCaptureLost, this);
}

GradientEditor::~GradientEditor()
{
    if (HasCapture())
        ReleaseMouse();
}

int GradientEditor::u(int n) const
{
    return WindowScalePercent(this) * n / 100;
}

void GradientEditor::setGradient(const Gradient& gradient)
{
    m_gradient = gradient;
    if (m_selection >= m_gradient.count())
        m_selection = 0;
    repaint();
}

void GradientEditor::select(int index)
{
    if (index >= 0 && index < m_gradient.count() && index != m_selection)
    {
        m_selection = index;
        if (m_owner)
            m_owner->refreshControls();
    }
    repaint();
}

bool GradientEditor::isMovable(int index) const
{
    return index > 0 && index < m_gradient.count() - 1;
}

void GradientEditor::repaint()
{
    m_hitStale = true;
    Refresh();
}

void GradientEditor::paintThunk(void* self, wxDC& dc)
{
    auto* editor = static_cast<GradientEditor*>(self);
    editor->paint(dc, editor->GetClientSize());
}

void GradientEditor::drawMarkers(wxDC& dc, const wxRect& r, bool forHitTest)
{
    const wxColour ink = GetSystemColour(wxSYS_COLOUR_BTNTEXT);
    const int u3 = u(3), u7 = u(7);
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (int i = 0; i < m_gradient.count(); ++i)
    {
        const int x = r.x + int(r.width * m_gradient.position(i));
        const wxColour id = idColour(i + 1);
        const wxPoint triangle[] = {{x, r.y}, {x - u3, r.y + u3 + 1}, {x - u3 + u7, r.y + u3 + 1}};
        dc.SetPen(forHitTest ? wxPen(id) : *wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(forHitTest ? id : ink));
        dc.DrawPolygon(3, triangle);
        const wxRect box(x - u3, r.y + u3 + 1, u7, r.height - (u3 + 1));
        if (forHitTest)
        {
            dc.SetPen(wxPen(id));
            dc.SetBrush(wxBrush(id));
        }
        else
        {
            dc.SetPen(wxPen(GetSystemColour(i == m_selection ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNTEXT)));
            dc.SetBrush(wxBrush(m_gradient.stop(i).colour.toWxColour()));
        }
        dc.DrawRectangle(box);
    }
    const int i = m_selection;
    if (i >= 0 && i + 1 < m_gradient.count())
    {
        const double p0 = m_gradient.position(i), p1 = m_gradient.position(i + 1);
        const int x = r.x + int(r.width * (p0 + (1 - m_gradient.stop(i).midpoint) * (p1 - p0)));
        const wxPoint diamond[] = {{x, r.y}, {x + u3, r.y + u3}, {x, r.y + u(6)}, {x - u3, r.y + u3}};
        if (forHitTest)
        {
            dc.SetPen(wxPen(idColour(kHandleId)));
            dc.SetBrush(wxBrush(idColour(kHandleId)));
        }
        else
        {
            dc.SetPen(wxPen(ink));
            dc.SetBrush(wxBrush(backgroundColour()));
        }
        dc.DrawPolygon(4, diamond);
    }
}

void GradientEditor::paint(wxDC& dc, const wxSize& size)
{
    const int W = size.x, H = size.y;
    const int u3 = u(3), u16 = u(16);
    dc.SetBackground(wxBrush(backgroundColour()));
    dc.Clear();
    m_gradient.drawSwatch(dc, wxRect(u3, 0, W - 2 * u3, H - u16), GetSystemColour(wxSYS_COLOUR_BTNTEXT));

    const wxRect strip(0, H - u16, W, u16);
    const wxRect bar(u3 + 1, strip.y + 1, W - 2 * (u3 + 1), u16 - 2);
    drawMarkers(dc, bar, false);

    // The hit-test picture covers the whole strip: the first marker reaches left of the bar.
    if (strip.width <= 0 || strip.height <= 0)
        return;
    if (!m_hitBitmap.IsOk() || m_hitBitmap.GetSize() != strip.GetSize())
        m_hitBitmap = wxBitmap(strip.width, strip.height, 24);
    m_hitArea = strip;
    m_hitStale = false;
    wxMemoryDC hit(m_hitBitmap);
    hit.SetBackground(*wxBLACK_BRUSH);
    hit.Clear();
    drawMarkers(hit, wxRect(bar.x, bar.y - strip.y, bar.width, bar.height), true);
}

int GradientEditor::hitTest(const wxPoint& point)
{
    const wxSize size = GetClientSize();
    if (m_hitStale || !m_hitBitmap.IsOk() || m_hitArea != wxRect(0, size.y - u(16), size.x, u(16)))
    {
        // Changed since the last paint, or not painted at this size: draw once off screen.
        wxBitmap scratch(std::max(GetClientSize().x, 1), std::max(GetClientSize().y, 1), 24);
        wxMemoryDC dc(scratch);
        paint(dc, GetClientSize());
    }
    if (!m_hitArea.Contains(point))
        return -1;
    wxMemoryDC dc(m_hitBitmap);
    wxColour c;
    if (!dc.GetPixel(point.x - m_hitArea.x, point.y - m_hitArea.y, &c))
        return -1;
    const int id = (c.Red() << 16) | (c.Green() << 8) | c.Blue();
    if (id >= 1 && id <= m_gradient.count())
        return id - 1;
    if (id == kHandleId)
        return MidpointHandle;
    return -1;
}

void GradientEditor::changed()
{
    repaint();
    if (m_owner)
        m_owner->refreshControls();
}

void GradientEditor::onMouse(wxMouseEvent& event)
{
    const wxPoint at = event.GetPosition();
    if (!HasCapture())
    {
        const int hit = hitTest(at);
        SetCursor(hit < 0 ? wxCursor(wxCURSOR_ARROW) : wxCursor(wxCURSOR_HAND));
        if (event.LeftDown() && hit >= 0)
        {
            CaptureMouse();
            m_dragged = hit;
            m_dragStart = at;
            if (hit != MidpointHandle)
                select(hit);
            repaint();
        }
        return;
    }
    if (event.LeftUp())
    {
        ReleaseMouse();
        m_dragged = -1;
        return;
    }
    if (!event.Dragging() && !event.Moving())
        return;
    const int w = GetClientSize().x - 2 * u(3) - 2;
    if (w <= 0)
        return;
    if (m_dragged == MidpointHandle)
    {
        const int i = m_selection;
        if (i < 0 || i + 1 >= m_gradient.count())
            return;
        const double p0 = m_gradient.position(i), p1 = m_gradient.position(i + 1);
        const double span = w * p1 - w * p0;
        if (span <= 0)
            return;
        const double f = std::clamp((at.x - 3 - w * p0) / span, 0.0, 1.0);
        m_gradient.stopAt(i).setMidpoint(1 - f);
        changed();
    }
    else if (isMovable(m_dragged))
    {
        const double position = std::clamp(double(at.x) / w, 0.0, 1.0);
        m_dragged = m_gradient.setStopPosition(m_dragged, position);
        m_selection = m_dragged;
        changed();
    }
}

void GradientEditor::onCaptureLost(wxMouseCaptureLostEvent&)
{
    m_dragged = -1;
}

// ---- the panel -----------------------------------------------------------------------------

GradientEditorPanel::GradientEditorPanel(wxWindow* parent) : Panel(parent)
{
    m_editor = new GradientEditor(this, this);
    m_index = new SpinBox(this, 0, 1, 0);
    m_colour = new ColourPicker(this);
    m_position = new SpinKnobEdit(this);
    m_position->setAdapter(RCPtr<EditValue>(new UnitFraction));
    m_midpoint = new SpinKnobEdit(this);
    m_midpoint->setAdapter(RCPtr<EditValue>(new UnitFraction));
    m_add = new Button(this, translate(String(L"&Add Node")));
    m_delete = new Button(this, translate(String(L"&Delete Node")));

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_editor, 1, wxEXPAND);
    auto* fields = new wxFlexGridSizer(2, 5, 5);
    fields->AddGrowableCol(1);
    const std::pair<const wchar_t*, wxWindow*> rows[] = {
        {L"Node Index", m_index}, {L"Node Colour", m_colour}, {L"Position", m_position}, {L"Mid Point", m_midpoint}};
    for (const auto& [label, control] : rows)
    {
        fields->Add(new Label(this, translate(String(label))), 0, wxALIGN_CENTRE_VERTICAL);
        fields->Add(control, 0, wxEXPAND);
    }
    column->Add(fields, 0, wxEXPAND | wxTOP, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_add, 0, wxRIGHT, 5);
    buttons->Add(m_delete, 0);
    column->Add(buttons, 0, wxEXPAND | wxTOP, 5);
    SetSizer(column);

    m_index->valueChanged.connect([this](int value) {
        if (!m_refreshing)
            m_editor->select(value);
    });
    m_colour->colourChanged.connect([this](SmartColour colour) {
        if (m_refreshing)
            return;
        m_editor->editedGradient().stopAt(m_editor->selection()).colour = colour;
        m_editor->repaint();
    });
    m_position->valueChanged.connect([this](double value) {
        if (m_refreshing || !m_editor->isSelectedMovable())
            return;
        const int index = m_editor->editedGradient().setStopPosition(m_editor->selection(), value);
        m_editor->repaint();
        m_editor->select(index);
    });
    m_midpoint->valueChanged.connect([this](double value) {
        if (m_refreshing)
            return;
        m_editor->editedGradient().stopAt(m_editor->selection()).setMidpoint(1 - value);
        m_editor->repaint();
    });
    m_add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { addNode(); });
    m_delete->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { deleteNode(); });
    refreshControls();
}

GradientEditorPanel::~GradientEditorPanel() = default;

void GradientEditorPanel::setGradient(const Gradient& gradient)
{
    m_editor->setGradient(gradient);
    refreshControls();
}

const Gradient& GradientEditorPanel::gradient() const
{
    return m_editor->gradient();
}

void GradientEditorPanel::refreshControls()
{
    const Gradient& g = m_editor->gradient();
    const int i = m_editor->selection();
    m_refreshing = true;
    m_colour->setColour(g.stop(i).colour);
    m_position->setValue(g.position(i));
    m_midpoint->setValue(1 - g.stop(i).midpoint);
    const bool movable = m_editor->isSelectedMovable();
    m_position->Enable(movable);
    m_delete->Enable(movable);
    m_index->setRange(0, g.count() - 1);
    m_index->setValue(i);
    m_refreshing = false;
}

void GradientEditorPanel::addNode()
{
    Gradient& g = m_editor->editedGradient();
    const int s = m_editor->selection() == 0 ? 1 : m_editor->selection();
    const double x = (g.position(s - 1) + g.position(s)) / 2;
    const GradientStop stop(SmartColour(g.sample(x)), 0.5);
    const int index = g.addStop(x, stop);
    m_editor->select(index);
    m_editor->repaint();
    refreshControls();
}

void GradientEditorPanel::deleteNode()
{
    if (!m_editor->isSelectedMovable())
        return;
    Gradient& g = m_editor->editedGradient();
    g.removeStop(m_editor->selection());
    if (m_editor->selection() >= g.count())
        m_editor->select(g.count() - 1);
    m_editor->repaint();
    refreshControls();
}

// ---- the dialog ----------------------------------------------------------------------------

GradientEditorDialog::GradientEditorDialog(wxWindow* parent, const String& title)
    : Dialog(parent, title, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    m_panel = new GradientEditorPanel(this);
    const int margin = DefaultMargin();
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_panel, 1, wxEXPAND | wxALL, margin);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(CreateOkButton(this), 0, wxRIGHT, margin);
    buttons->Add(CreateCancelButton(this), 0);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, margin);
    SetSizerAndFit(column);
    // The bar's minimum leaves a sliver of preview; the dialog opens with room to see it.
    wxSize size = GetSize();
    size.IncTo(ScaleSize(this, 360, 300));
    SetSize(size);
    Centre(wxBOTH);
}

GradientEditorDialog::~GradientEditorDialog() = default;

} // namespace orvo::gui::wx
