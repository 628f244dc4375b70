#include "orvo/orvo_gui_wx_choicepicker.h"

#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/tooltip.h>

#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_choicemodel.h"
#include "orvo/orvo_gui_wx_gridcellrenderer.h"
#include "orvo/orvo_gui_wx_gridkbdfindcontroller.h"
#include "orvo/orvo_modelproxy.h"
#include "orvo/orvo_gui_wx_tabcontrol.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_modelselection.h"
#include "orvo/orvo_stringarg.h"

namespace orvo::gui::wx {

ChoicePickerCompletion::~ChoicePickerCompletion() = default;

ModelIndex ChoicePickerRowIndex(const Model*& model, int row)
{
    if (!model->sourceModel())
        return ModelIndex(row, 0);
    // The completion list stands behind more than one proxy (the matches, then their order).
    ModelIndex index = model->createIndex(row, 0);
    while (const Model* source = model->sourceModel())
    {
        index = model->mapToSource(index);
        model = source;
    }
    return index;
}

int ChoicePickerWheelRows(int& accumulator, int rotation, int delta)
{
    if (delta <= 0)
        delta = 120;
    accumulator += rotation;
    const int steps = accumulator / delta;
    accumulator -= steps * delta;
    // Turning the wheel away from the user (positive) moves the selection up.
    return -steps;
}

// ---- the row -------------------------------------------------------------------------------

ChoicePicker::ChoicePicker(wxWindow* parent, long style, long buttonStyle, int border)
    : Panel(parent, style), m_border(border)
{
    setBackground(SmartColour(wxSYS_COLOUR_WINDOW));
    m_swatch = new Panel(this, 0);
    m_swatch->setPaintHandler(&ChoicePicker::paintThunk, this);
    m_text = new TextEdit(this, String(), wxBORDER_NONE | wxWANTS_CHARS);
    m_button = new Button(this, L"...", buttonStyle);
    const int h = GuiFontLineHeight();
    m_swatch->SetMinSize(wxSize(h + 2, h + 2));
    m_button->SetMinSize(wxSize(h + 2, h + 2));
    m_text->SetMinSize(wxSize(-1, h + 2));
    layoutRow();

    m_text->committedTextChanged.connect([this](const String& text) { applyText(text); });
    m_text->textEdited.connect(this, &ChoicePicker::onTextEdited);
    m_text->Bind(wxEVT_KEY_DOWN, &ChoicePicker::onKey, this);
    Bind(wxEVT_KEY_DOWN, &ChoicePicker::onKey, this);
    m_text->Bind(wxEVT_MOUSEWHEEL, &ChoicePicker::onWheel, this);
    m_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { openDialog(); });
    SetInitialSize(wxSize(10 * (h + 6), h + 6));
}

ChoicePicker::~ChoicePicker() = default;

void ChoicePicker::paintThunk(void* self, wxDC& dc)
{
    auto* picker = static_cast<ChoicePicker*>(self);
    picker->paintSwatch(dc, picker->m_swatch->GetClientSize());
}

void ChoicePicker::layoutRow()
{
    // The old row lets its windows go before the new one takes them.
    SetSizer(nullptr);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (m_showText)
    {
        row->Add(m_swatch, 0, wxEXPAND | wxALL, m_border);
        row->Add(m_text, 1, wxEXPAND | wxTOP | wxRIGHT, m_border);
    }
    else
    {
        row->Add(m_swatch, 1, wxEXPAND | wxALL, m_border);
        m_text->Hide();
    }
    row->Add(m_button, 0, wxEXPAND);
    SetSizer(row);
    Layout();
}

void ChoicePicker::hideText()
{
    if (!m_showText)
        return;
    m_showText = false;
    layoutRow();
}

void ChoicePicker::setHint(const String& hint)
{
    m_text->SetHint(hint);
}

void ChoicePicker::setMultiple(bool multiple)
{
    // Not the edit's own form: it would announce the emptied text as a confirmed one.
    m_text->SetHint(multiple ? translate(String(L"{Multiple}")) : String());
}

void ChoicePicker::setCompletion(std::unique_ptr<ChoicePickerCompletion> completion)
{
    m_completion = std::move(completion);
}

void ChoicePicker::refreshValue()
{
    const String text = displayText();
    if (String(m_text->GetValue()) != text)
    {
        // Shown, not typed: the edit's committed text follows, so nothing comes back as input.
        m_text->ChangeValue(text);
        m_text->setCommittedText(text);
    }
    m_swatch->Refresh();
}

void ChoicePicker::selectAllText()
{
    m_text->SelectAll();
}

void ChoicePicker::onTextEdited(const String& text)
{
    if (!m_completion)
        return;
    const long caret = m_text->GetInsertionPoint();
    m_completion->showPopup(this, text);
    m_text->SetFocus();
    m_text->SetInsertionPoint(caret);
}

void ChoicePicker::onKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const bool popup = m_completion && m_completion->isPopupShown();
    if (key == WXK_ESCAPE)
    {
        if (m_completion)
            m_completion->hidePopup();
        const String text = displayText();
        m_text->ChangeValue(text);
        m_text->setCommittedText(text);
        m_text->discardEdit();
        selectAllText();
        return;
    }
    if (popup)
    {
        m_completion->onKeyDown(event);
        return;
    }
    const bool alt = event.GetModifiers() == wxMOD_ALT;
    if ((alt && (key == WXK_UP || key == WXK_DOWN)) || key == WXK_F2 || key == WXK_F4)
    {
        openDialog();
        return;
    }
    if (key == WXK_TAB && tabNavigates)
    {
        Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return;
    }
    event.Skip();
}

void ChoicePicker::onWheel(wxMouseEvent& event)
{
    if (!m_completion || !m_completion->isPopupShown())
        return;
    const int rows = ChoicePickerWheelRows(m_wheel, event.GetWheelRotation(), event.GetWheelDelta());
    if (rows != 0)
        m_completion->moveSelection(rows);
}

void ChoicePicker::DoSetToolTip(wxToolTip* tip)
{
    const wxString text = tip ? tip->GetTip() : wxString();
    Panel::DoSetToolTip(tip);
    m_text->SetToolTip(text);
    m_swatch->SetToolTip(text);
}

// ---- the dialog's page grids ---------------------------------------------------------------

ChoicePageGrid::ChoicePageGrid(wxWindow* parent, Dialog* dialog, TabControl* pages)
    : ModelGridAuto(parent), m_dialog(dialog), m_pages(pages)
{
}

void ChoicePageGrid::onKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        m_dialog->accept();
        return;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        if (m_pages->getSelection() > 0)
            m_pages->setSelection(m_pages->getSelection() - 1);
        return;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        if (m_pages->getSelection() + 1 < m_pages->pageCount())
            m_pages->setSelection(m_pages->getSelection() + 1);
        return;
    default:
        ModelGridAuto::onKeyDown(event);
    }
}

// ---- the dialog ----------------------------------------------------------------------------

ChoicePickerDialog::ChoicePickerDialog(wxWindow* parent, const String& title)
    : Dialog(parent, title, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    m_pages = new TabControl(this, TabControl::Compact);
    const double s = WindowScalePercent(this) / 100.0;
    m_pages->SetMinSize(wxSize(int(300 * s), int(350 * s)));
    m_pages->selectionChanged.connect([this](TabContent) { onPageChanged(); });
    focusPageRequested.connect([this] {
        const int page = m_pages->getSelection();
        if (page >= 0 && page < pageCount())
            m_pageGrids[size_t(page)]->SetFocus();
    });
}

ChoicePickerDialog::~ChoicePickerDialog()
{
    // The grids outlive the models held here: they let go first.
    for (ChoicePageGrid* grid : m_pageGrids)
        grid->detachModel();
}

void ChoicePickerDialog::addPage(const RefCountedGuardedPtr<ChoiceGroupModel>& model, const String& title,
                                 const RCPtr<GridCellRenderer>& renderer)
{
    const int page = pageCount();
    RefCountedGuardedPtr<ModelProxySort> proxy(new ModelProxySort);
    proxy->setSourceModel(model.get());
    auto* grid = new ChoicePageGrid(m_pages->pageArea(), this, m_pages);
    grid->setModel(proxy.get());
    grid->setCellRenderer(renderer);
    grid->stretchLastColumn();
    grid->selectionChanged.connect([this, page](const ModelSelection&) {
        const int row = chosenRow(page);
        if (row >= 0)
            rowChosen(page, row);
    });
    grid->cellActivated.connect([this](const ModelIndex&) { accept(); });
    auto finder = std::make_unique<GridKbdFindController>();
    finder->setGrid(grid);
    m_pageModels.push_back(model);
    m_proxies.push_back(proxy);
    m_pageGrids.push_back(grid);
    m_finders.push_back(std::move(finder));
    m_pages->addPage(grid, TabPage(title));
}

int ChoicePickerDialog::sourceRow(int page, int gridRow) const
{
    const ModelProxySort& proxy = *m_proxies[size_t(page)];
    return proxy.mapToSource(proxy.createIndex(gridRow, 0)).row();
}

int ChoicePickerDialog::chosenRow(int page)
{
    if (page < 0 || page >= pageCount())
        return -1;
    const ModelSelection& chosen = m_pageGrids[size_t(page)]->rootSelection();
    if (chosen.empty())
        return -1;
    const int row = chosen.first().row();
    return row < m_pageModels[size_t(page)]->rowCount() ? row : -1;
}

void ChoicePickerDialog::selectRow(int page, int row)
{
    ChoicePageGrid* grid = m_pageGrids[size_t(page)];
    const ModelIndex index = m_pageModels[size_t(page)]->createIndex(row, 0);
    m_pages->setSelection(page);
    grid->setRootSelection(ModelSelection(index));
    grid->ensureRootIndexVisible(index);
    grid->SetFocus();
}

void ChoicePickerDialog::onPageChanged()
{
    const int page = m_pages->getSelection();
    const int row = chosenRow(page);
    if (row >= 0)
        rowChosen(page, row);
}

void ChoicePickerDialog::finishLayout(wxWindow* top, const std::vector<wxWindow*>& buttons)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    const int gap = ScaleSize(this, 6, 6).x;
    if (top)
        column->Add(top, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    column->Add(m_pages, 1, wxEXPAND | wxALL, gap);
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (wxWindow* b : buttons)
        row->Add(b, 0, wxRIGHT, gap);
    row->AddStretchSpacer();
    row->Add(CreateOkButton(this), 0, wxRIGHT, gap);
    row->Add(CreateCancelButton(this), 0);
    column->Add(row, 0, wxEXPAND | wxALL, gap);
    SetSizerAndFit(column);
}

} // namespace orvo::gui::wx
