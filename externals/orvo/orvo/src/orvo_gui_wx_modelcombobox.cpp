#include "orvo/orvo_gui_wx_modelcombobox.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_combobox.h"
#include "orvo/orvo_gui_wx_gridcellrenderer.h"
#include "orvo/orvo_gui_wx_gridcellrenderinfo.h"
#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_gui_wx_modelgridcombopopup.h"
#include "orvo/orvo_gui_wx_nativetheme.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_model.h"
#include "orvo/orvo_modelselection.h"

namespace orvo::gui::wx {

namespace {

long comboStyle(long style)
{
    if ((style & wxBORDER_MASK) != wxBORDER_NONE)
        style &= ~long(wxBORDER_MASK);
    return style | wxTE_PROCESS_ENTER;
}

} // namespace

/// Sits above the handlers the combo control pushes, so the library's keys come first.
class ModelComboBoxBase::KeyFilter : public wxEvtHandler
{
public:
    explicit KeyFilter(ModelComboBoxBase* combo)
    {
        Bind(wxEVT_KEY_DOWN, [combo](wxKeyEvent& event) { combo->onKeyDown(event); });
    }
};

ModelComboBoxBase::ModelComboBoxBase(wxWindow* parent, long style)
{
    wxComboCtrl::Create(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, comboStyle(style),
                        wxDefaultValidator, "comboBox");
    SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_WINDOW));
    if (App::isDarkTheme())
    {
        ApplyExplorerTheme(this);
        SetForegroundColour(GetSystemColour(wxSYS_COLOUR_WINDOWTEXT));
        if (wxTextCtrl* text = GetTextCtrl())
        {
            text->SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_WINDOW));
            text->SetForegroundColour(GetSystemColour(wxSYS_COLOUR_WINDOWTEXT));
        }
        else
        {
            SetBackgroundStyle(wxBG_STYLE_PAINT);
            Bind(wxEVT_PAINT, &ModelComboBoxBase::onPaintFace, this);
        }
    }
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        synchroniseSelection();
        event.Skip();
    });
    Bind(wxEVT_MOUSEWHEEL, &ModelComboBoxBase::onWheel, this);
    m_keyFilter = new KeyFilter(this);
    PushEventHandler(m_keyFilter);
    if (wxTextCtrl* text = GetTextCtrl())
        text->Bind(wxEVT_TEXT_ENTER, &ModelComboBoxBase::onEnter, this);
    else
        Bind(wxEVT_TEXT_ENTER, &ModelComboBoxBase::onEnter, this);
    Refresh();
}

ModelComboBoxBase::~ModelComboBoxBase()
{
    if (Model* m = m_model.get())
        m->changed.disconnect(this);
    if (m_keyFilter)
    {
        RemoveEventHandler(m_keyFilter);
        delete m_keyFilter;
    }
}

void ModelComboBoxBase::setPopup(ModelGridComboPopupBase* popup)
{
    m_popup = popup;
}

void ModelComboBoxBase::setModel(Model* model)
{
    AbstractModelGrid* grid = m_popup ? m_popup->grid() : nullptr;
    if (!grid)
        return;
    if (Model* old = m_model.get(); old && old != model)
        old->changed.disconnect(this);
    grid->setModel(model);
    m_model = model;
    if (model)
    {
        model->changed.disconnect(this);
        model->changed.connect(this, &ModelComboBoxBase::onModelChanged);
    }
}

Model* ModelComboBoxBase::model() const
{
    return m_model.get();
}

void ModelComboBoxBase::onModelChanged()
{
    if (m_popup)
        SetText(m_popup->GetStringValue());
}

ModelIndex ModelComboBoxBase::getSelection() const
{
    AbstractModelGrid* grid = m_popup ? m_popup->grid() : nullptr;
    if (!grid || grid->currentIndex().row() < 0)
        return ModelIndex::invalid();
    return grid->currentIndex();
}

void ModelComboBoxBase::setSelection(const ModelIndex& index)
{
    AbstractModelGrid* grid = m_popup ? m_popup->grid() : nullptr;
    if (!grid)
        return;
    if (index.row() < 0)
        grid->clearSelection();
    else
    {
        ModelIndex wanted = index;
        wanted.setColumn(m_displayColumn);
        grid->selectIndexes(ModelSelection(wanted));
    }
    SetText(m_popup->GetStringValue());
    synchroniseSelection();
}

void ModelComboBoxBase::setValue(const String& text)
{
    if (!m_popup)
        return;
    m_popup->SetStringValue(text);
    SetText(m_popup->GetStringValue());
    if (!HasFlag(wxCB_READONLY))
        if (wxTextCtrl* entry = GetTextCtrl())
            entry->ChangeValue(text);
    synchroniseSelection();
}

String ModelComboBoxBase::getValue() const
{
    return String(GetValue());
}

void ModelComboBoxBase::setCellRenderer(const RCPtr<GridCellRenderer>& renderer)
{
    m_hasCellRenderer = true;
    if (AbstractModelGrid* grid = m_popup ? m_popup->grid() : nullptr)
        grid->setCellRenderer(renderer);
    // The toolkit's own face (light theme) then shows the cell as the grid draws it.
    if (m_popup && !m_hasPaintCallback)
        m_popup->setPaintDelegate([this](wxDC& dc, const wxRect&) { paintCell(dc); });
    Refresh();
}

void ModelComboBoxBase::setPaintCallback(PaintCallback paint)
{
    m_hasPaintCallback = bool(paint);
    if (m_popup)
        m_popup->setPaintDelegate(std::move(paint));
}

void ModelComboBoxBase::onSelected(const ModelIndex& index)
{
    GuardedPtr<ModelComboBoxBase> self(this);
    indexSelected.emit(index);
    if (self)
        textSelected.emit(getValue());
}

void ModelComboBoxBase::synchroniseSelection()
{
    const ModelIndex selection = getSelection();
    if (!(selection == m_lastIndex))
    {
        m_lastIndex = selection;
        GuardedPtr<ModelComboBoxBase> self(this);
        onSelected(selection);
        if (!self)
            return;
    }
    Refresh();
}

void ModelComboBoxBase::onPopupPicked()
{
    // Hiding the pop-up shows its value only when it was open; a pick by Enter on a closed
    // combo needs the face brought up to date here.
    if (m_popup)
    {
        const wxString value = m_popup->GetStringValue();
        if (GetValue() != value)
            SetText(value);
    }
    synchroniseSelection();
}

void ModelComboBoxBase::moveSelection(int delta)
{
    Model* m = m_model.get();
    const int rows = m ? m->rowCount(ModelIndex::invalid()) : 0;
    if (rows < 1)
        return;
    const int target = std::clamp(getSelection().row() + delta, 0, rows - 1);
    setSelection(m->createIndex(target, m_displayColumn, ModelIndex::invalid()));
}

void ModelComboBoxBase::selectNextWrapping()
{
    Model* m = m_model.get();
    const int rows = m ? m->rowCount(ModelIndex::invalid()) : 0;
    if (rows < 1)
        return;
    if (getSelection().row() == rows - 1)
        setSelection(m->createIndex(0, m_displayColumn, ModelIndex::invalid()));
    else
        moveSelection(1);
}

void ModelComboBoxBase::onKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: {
        const bool wasOpen = IsPopupShown();
        if (GetTextCtrl() && !wasOpen)
        {
            // The text part's own Enter rule (report, or move on like Tab) runs on text-enter.
            event.Skip();
            return;
        }
        if (m_popup)
        {
            GuardedPtr<ModelComboBoxBase> self(this);
            m_popup->pick(getSelection());
            if (!self || wasOpen)
                return;
        }
        enterPressed.emit();
        return;
    }
    case WXK_UP:
        moveSelection(-1);
        return;
    case WXK_DOWN:
        moveSelection(1);
        return;
    default:
        event.Skip();
    }
}

void ModelComboBoxBase::onEnter(wxCommandEvent&)
{
    if (enterPressed.hasSlots())
    {
        enterPressed.emit();
        return;
    }
    Navigate(wxNavigationKeyEvent::IsForward);
}

void ModelComboBoxBase::onWheel(wxMouseEvent& event)
{
    if (IsPopupShown())
    {
        if (m_popup)
            m_popup->wheel(event.GetWheelRotation(), event.GetWheelDelta());
        return;
    }
    const int steps = ComboWheelSteps(event.GetWheelRotation(), event.GetWheelDelta());
    if (steps != 0)
        moveSelection(steps);
}

unsigned ModelComboBoxBase::drawState() const
{
    unsigned state = 0;
    if (wxRect(GetClientSize()).Contains(ScreenToClient(wxGetMousePosition())))
        state |= kComboHot;
    if (IsPopupShown())
        state |= kComboOpen;
    for (wxWindow* focus = FindFocus(); focus; focus = focus->GetParent())
        if (focus == this)
        {
            state |= kComboFocused;
            break;
        }
    return state;
}

void ModelComboBoxBase::onPaintFace(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    paintFace(dc);
}

void ModelComboBoxBase::paintFace(wxDC& dc)
{
    dc.SetFont(GetFont());
    const ComboFaceColours colours =
        ComputeComboFaceColours(GetBackgroundColour(), GetForegroundColour(), IsEnabled(), drawState());
    DrawComboFace(dc, GetClientSize(), colours, getValue(), String(), GetButtonSize().x, GetCharWidth(),
                  GetBorder() != wxBORDER_NONE);
    if (m_hasCellRenderer)
        paintCell(dc);
}

void ModelComboBoxBase::paintCell(wxDC& dc)
{
    AbstractModelGrid* grid = m_popup ? m_popup->grid() : nullptr;
    const ModelIndex current = getSelection();
    if (!grid || !grid->cellRenderer() || current.row() < 0)
        return;
    wxRect area(wxPoint(0, 0), GetClientSize());
    area.width -= GetButtonSize().x;
    if (GetBorder() != wxBORDER_NONE)
        area.Deflate(1);
    const int inset = GridCellStyle().horizontalInset;
    area.x += inset;
    area.width -= inset + 1;
    if (area.width <= 0 || area.height <= 0)
        return;
    const ComboFaceColours colours =
        ComputeComboFaceColours(GetBackgroundColour(), GetForegroundColour(), IsEnabled(), drawState());
    dc.SetFont(GetFont());
    GridCellRenderInfo info;
    info.grid = grid;
    info.dc = &dc;
    info.row = current.row();
    info.column = 0;
    info.state = std::uint32_t(grid->cellStateFlags(current.row(), 0));
    info.text = getValue();
    info.cellRect = area;
    const wxSize extent = dc.GetTextExtent(info.text);
    info.innerRect = wxRect(area.x, area.y + (area.height - extent.y) / 2, std::min(extent.x, area.width), extent.y);
    info.backgroundColour = colours.background;
    info.textColour = colours.text;
    wxDCClipper clip(dc, area);
    grid->cellRenderer()->drawParts(info, GridCellPartBackground | GridCellPartText | 8);
}

// ---------------------------------------------------------------------------------------------

ModelComboBox::ModelComboBox(wxWindow* parent, long style) : ModelComboBoxBase(parent, style)
{
    m_gridPopup = new ModelGridComboPopup(this);
    SetPopupControl(m_gridPopup);
    setPopup(m_gridPopup);
    m_gridPopup->selectionMade.connect(this, &ModelComboBox::onPopupPicked);
    Refresh();
}

ModelComboBox::~ModelComboBox() = default;

bool ModelComboBox::SetFont(const wxFont& font)
{
    const bool changed = ModelComboBoxBase::SetFont(font);
    if (m_gridPopup)
        m_gridPopup->SetFont(font);
    return changed;
}

} // namespace orvo::gui::wx
