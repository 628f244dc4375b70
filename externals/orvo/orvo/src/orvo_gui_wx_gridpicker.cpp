#include "orvo/orvo_gui_wx_gridpicker.h"

#include <wx/dcscreen.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

#include "orvo/orvo_gridaxis.h"
#include "orvo/orvo_gui_wx_abstracttreegrid.h"
#include "orvo/orvo_gui_wx_autocompletehandler.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_gridcellrenderer.h"
#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_gui_wx_transientwindow.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_model.h"
#include "orvo/orvo_modelselection.h"

namespace orvo::gui::wx {

namespace {

bool pickerIsEnter(int code)
{
    return code == WXK_RETURN || code == WXK_NUMPAD_ENTER;
}

ModelIndex pickerColumnZero(const ModelIndex& index)
{
    ModelIndex copy(index);
    if (copy.row() >= 0)
        copy.setColumn(0);
    return copy;
}

} // namespace

GridPicker::GridPicker(wxWindow* parent, long style) : Panel(parent, style | wxWANTS_CHARS)
{
    setBackground(SmartColour(wxSYS_COLOUR_WINDOW));
    m_valueArea = new Panel(this, wxBORDER_NONE);
    m_valueArea->setBackground(SmartColour(wxSYS_COLOUR_WINDOW));
    m_popupButton = new Button(this, L"...");
    m_popupButton->SetMinSize(ScaleSize(this, 24, -1));
    m_popupButton->clicked.connect(this, &GridPicker::openPopup);
    m_popup = new TransientWindow(this, this);
    // Focus moving among the picker's own windows keeps the popup open.
    m_popup->setRoot(this);
    m_completion = std::make_unique<AutoCompleteHandler>(this);
    m_completion->completionAccepted.connect(this, &GridPicker::onCompletionChosen);
    m_layout = new wxBoxSizer(wxHORIZONTAL);
    m_layout->Add(m_valueArea, 1, wxEXPAND);
    m_layout->Add(m_popupButton, 0, wxEXPAND);
    SetSizer(m_layout);
    Bind(wxEVT_KEY_DOWN, &GridPicker::handleKey, this);
    Bind(wxEVT_MOUSEWHEEL, &GridPicker::onWheel, this);
    m_valueArea->Bind(wxEVT_MOUSEWHEEL, &GridPicker::onWheel, this);
    m_valueArea->Bind(wxEVT_KEY_DOWN, &GridPicker::handleKey, this);
    Bind(wxEVT_NAVIGATION_KEY, &GridPicker::onNavigation, this);
    Bind(wxEVT_SHOW, &GridPicker::onShown, this);
}

GridPicker::~GridPicker()
{
    m_completion.reset();
    closePopup();
}

bool GridPicker::isPopupOpen() const
{
    return m_popup && m_popup->IsShown();
}

void GridPicker::closePopup()
{
    if (!m_popup)
        return;
    if (m_popup->HasCapture())
        m_popup->ReleaseMouse();
    if (m_popup->IsShown())
        m_popup->dismiss();
}

void GridPicker::setGrid(AbstractModelGrid* grid)
{
    m_grid = grid;
    m_keyWindow = grid;
    if (!grid)
        return;
    ReparentWindow(grid, m_popup);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND | wxALL, 0);
    m_popup->SetSizer(sizer);
    grid->rootCellDoubleClicked.connect(this, &GridPicker::commitPopup);
    grid->Bind(wxEVT_KEY_DOWN, &GridPicker::onPopupKey, this);
    if (grid->viewport() && static_cast<wxWindow*>(grid->viewport()) != static_cast<wxWindow*>(grid))
        grid->viewport()->Bind(wxEVT_KEY_DOWN, &GridPicker::onPopupKey, this);
    m_completion->setModel(grid->model());
    if (auto* renderer = dynamic_cast<GridCellRenderer*>(grid->cellRenderer()))
        m_completion->setCellRenderer(RCPtr<GridCellRenderer>(renderer));
    m_completion->hidePopup();
}

void GridPicker::setAcceptTest(AcceptTest test)
{
    m_acceptTest = std::move(test);
}

void GridPicker::setExtraButton(Button* button)
{
    if (m_extraButton) {
        m_layout->Detach(m_extraButton);
        m_extraButton->Destroy();
        m_extraButton = nullptr;
    }
    m_extraButton = button;
    if (button) {
        if (button->GetParent() != this)
            ReparentWindow(button, this);
        m_layout->Add(button, 0, wxEXPAND);
        GuardedPtr<GridPicker> self(this);
        button->clicked.connect([self] {
            if (self)
                self->extraClicked.emit();
        });
    }
    Layout();
}

void GridPicker::onCompletionChosen(const ModelIndex& index)
{
    Model* model = m_grid ? m_grid->model() : nullptr;
    pick(model ? pickerColumnZero(model->mapToRoot(index)) : index);
}

bool GridPicker::pick(const ModelIndex& index)
{
    if (!(index == m_value || !m_acceptTest || m_acceptTest(*this, index)))
        return false;
    if (m_completion && m_completion->isPopupShown())
        m_completion->hidePopup();
    closePopup();
    if (index != m_value) {
        m_value = index;
        valueChanged(m_value);
    }
    return true;
}

void GridPicker::setSelection(const ModelIndex& index)
{
    m_value = index;
}

void GridPicker::valueChanged(const ModelIndex& index)
{
    picked.emit(index);
}

int GridPicker::popupHeight() const
{
    if (!m_grid)
        return 2;
    const int rows = std::min(m_grid->rowCount(), m_completion ? m_completion->maxVisibleRows() : 12);
    const int rowHeight = m_grid->rowCount() > 0 ? int(m_grid->rowAxis().size(0) + m_grid->rowAxis().lineWidth()) : 0;
    return std::max(0, rows) * rowHeight + 2;
}

void GridPicker::openPopup()
{
    if (!m_grid || isPopupOpen())
        return;
    m_valueArea->SetFocus();
    Model* model = m_grid->model();
    if (model && m_value.row() >= 0) {
        const ModelSelection row(m_value);
        m_grid->setRootSelection(row);
        m_grid->ensureRootIndexVisible(m_value);
    } else {
        m_grid->clearSelection();
    }
    FitRectToDisplay(m_popup, popupHeight(), GetScreenRect());
    m_grid->Refresh();
    m_popup->popup();
    if (m_keyWindow)
        m_keyWindow->SetCursor(wxCursor(wxCURSOR_ARROW));
}

void GridPicker::commitPopup()
{
    closePopup();
    if (!m_grid)
        return;
    const ModelSelection& selection = m_grid->rootSelection();
    if (selection.empty())
        return;
    const ModelIndex index = pickerColumnZero(selection.first());
    if (m_acceptTest && !m_acceptTest(*this, index))
        return;
    // Reported even when it is the value already.
    m_value = ModelIndex();
    pick(index);
}

void GridPicker::movePopupSelection(int rows)
{
    if (!m_grid)
        return;
    const int count = m_grid->rowCount();
    if (count <= 0)
        return;
    const ModelSelection& selection = m_grid->selection();
    const int row = selection.empty() ? 0 : std::clamp(selection.first().row() + rows, 0, count - 1);
    const ModelIndex index = m_grid->indexFor(row, 0);
    m_grid->selectIndexes(ModelSelection(index));
    m_grid->ensureIndexVisible(index);
}

ModelIndex GridPicker::rootIndexOfRow(int row) const
{
    Model* model = m_grid ? m_grid->model() : nullptr;
    if (!model)
        return ModelIndex();
    return pickerColumnZero(model->mapToRoot(model->createIndex(row, 0)));
}

int GridPicker::rowOfValue() const
{
    Model* model = m_grid ? m_grid->model() : nullptr;
    if (!model || m_value.row() < 0)
        return -1;
    return model->mapFromRoot(m_value).row();
}

String GridPicker::rowText(const ModelIndex& rootIndex) const
{
    Model* model = m_grid ? m_grid->model() : nullptr;
    if (!model || rootIndex.row() < 0)
        return String();
    const ModelIndex shown = pickerColumnZero(model->mapFromRoot(rootIndex));
    return shown.row() < 0 ? String() : model->text(shown, RoleDisplay);
}

void GridPicker::step(int rows)
{
    Model* model = m_grid ? m_grid->model() : nullptr;
    if (!model)
        return;
    const int count = model->rowCount();
    if (count <= 0)
        return;
    const int current = rowOfValue();
    const int row = std::clamp(current + rows, 0, count - 1);
    if (row != current)
        pick(rootIndexOfRow(row));
}

void GridPicker::setValueText(const String& text)
{
    Model* model = m_grid ? m_grid->model() : nullptr;
    if (m_value.row() >= 0 && model && model->rootModel()->text(m_value, RoleDisplay) == text)
        return;
    const int count = model ? model->rowCount() : 0;
    int match = -1;
    for (int row = 0; row < count && match < 0; ++row)
        if (model->text(model->createIndex(row, 0), RoleDisplay) == text)
            match = row;
    for (int row = 0; row < count && match < 0; ++row)
        if (model->text(model->createIndex(row, 0), RoleDisplay).CmpNoCase(text) == 0)
            match = row;
    pick(match >= 0 ? rootIndexOfRow(match) : ModelIndex());
}

void GridPicker::showCompletion(const String& text)
{
    if (m_completion)
        m_completion->showPopup(text, GetScreenRect());
}

void GridPicker::enableTabNavigation()
{
    m_tabNavigates = true;
}

bool GridPicker::handlePopupKey(wxKeyEvent& event)
{
    const int rows = m_grid ? m_grid->rowCount() : 0;
    switch (event.GetKeyCode()) {
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        movePopupSelection(1);
        return true;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        movePopupSelection(-1);
        return true;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        movePopupSelection(10);
        return true;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        movePopupSelection(-10);
        return true;
    case WXK_END:
    case WXK_NUMPAD_END:
        movePopupSelection(rows);
        return true;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        movePopupSelection(-rows);
        return true;
    case WXK_RIGHT:
    case WXK_LEFT:
        if (auto* tree = dynamic_cast<AbstractTreeGrid*>(m_grid)) {
            const ModelSelection& selection = tree->selection();
            if (!selection.empty())
                tree->setExpanded(selection.first(), event.GetKeyCode() == WXK_RIGHT);
        }
        return true;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        commitPopup();
        return true;
    case WXK_ESCAPE:
    case WXK_CANCEL:
        closePopup();
        return true;
    default:
        return false;
    }
}

void GridPicker::onPopupKey(wxKeyEvent& event)
{
    if (!isPopupOpen() || !handlePopupKey(event))
        event.Skip();
}

void GridPicker::handleKey(wxKeyEvent& event)
{
    if (isPopupOpen()) {
        if (!handlePopupKey(event))
            event.Skip();
        return;
    }
    if (m_completion && m_completion->isPopupShown()) {
        m_completion->onKeyDown(event);
        return;
    }
    switch (event.GetKeyCode()) {
    case WXK_DOWN:
    case WXK_UP: {
        GuardedPtr<GridPicker> self(this);
        openPopup();
        if (self && isPopupOpen())
            movePopupSelection(event.GetKeyCode() == WXK_DOWN ? 1 : -1);
        return;
    }
    case WXK_F4:
        openPopup();
        return;
    case WXK_TAB:
        if (m_tabNavigates) {
            Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
            return;
        }
        break;
    default:
        break;
    }
    event.Skip();
}

void GridPicker::onNavigation(wxNavigationKeyEvent& event)
{
    if (isPopupOpen() && !event.IsFromTab()) {
        movePopupSelection(event.GetDirection() ? 1 : -1);
        return;
    }
    event.Skip();
}

void GridPicker::onWheel(wxMouseEvent& event)
{
    const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
    m_wheelRemainder += event.GetWheelRotation();
    if (std::abs(m_wheelRemainder) < delta)
        return;
    const int steps = m_wheelRemainder / delta;
    m_wheelRemainder -= steps * delta;
    if (m_completion && m_completion->isPopupShown())
        m_completion->scrollLines(-steps);
    else if (isPopupOpen() && m_grid)
        m_grid->Scroll(-1, std::max(0, m_grid->viewStart().y - steps));
    else
        step(-steps);
}

void GridPicker::onShown(wxShowEvent& event)
{
    event.Skip();
    if (event.IsShown())
        return;
    if (m_completion)
        m_completion->hidePopup();
    closePopup();
}

// ---- AbstractCustomModelGridPicker -----------------------------------------------------------

AbstractCustomModelGridPicker::AbstractCustomModelGridPicker(wxWindow* parent, long style) : GridPicker(parent, style)
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_textField = new TextEdit(valueArea(), String(), wxBORDER_SIMPLE);
    m_textField->setTextMargins(2, 2, 2, 2);
    sizer->Add(m_textField, 1, wxEXPAND);
    valueArea()->SetSizer(sizer);
    m_textField->Bind(wxEVT_KEY_DOWN, &AbstractCustomModelGridPicker::onTextKey, this);
    m_textField->Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) { GetEventHandler()->ProcessEvent(e); });
    m_textField->editingFinished.connect(this, &AbstractCustomModelGridPicker::onEditingFinished);
    m_textField->textEdited.connect(this, &AbstractCustomModelGridPicker::onTextEdited);
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const int h = dc.GetCharHeight() + 8;
    popupButton()->SetMinSize(wxSize(h, h));
    m_textField->SetMinSize(wxSize(2, h));
}

AbstractCustomModelGridPicker::~AbstractCustomModelGridPicker() = default;

void AbstractCustomModelGridPicker::setCustomGrid(AbstractModelGrid* grid)
{
    m_customGrid = grid;
    setGrid(grid);
}

void AbstractCustomModelGridPicker::valueChanged(const ModelIndex& index)
{
    const String text = rowText(index);
    m_textField->ChangeValue(text);
    m_textField->setCommittedText(text);
    GuardedPtr<AbstractCustomModelGridPicker> self(this);
    textChosen.emit(text);
    if (self)
        picked.emit(index);
}

void AbstractCustomModelGridPicker::onEditingFinished()
{
    // While the completion list shows, its choice decides.
    if (completion() && completion()->isPopupShown())
        return;
    setValueText(m_textField->text());
}

void AbstractCustomModelGridPicker::onTextEdited(const String& text)
{
    const long insertion = m_textField->GetInsertionPoint();
    showCompletion(text);
    m_textField->SetFocus();
    m_textField->SetInsertionPoint(insertion);
}

void AbstractCustomModelGridPicker::onTextKey(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    GuardedPtr<AbstractCustomModelGridPicker> self(this);
    if ((completion() && completion()->isPopupShown()) || isPopupOpen()) {
        handleKey(event);
    } else if (code == WXK_UP || code == WXK_DOWN) {
        step(code == WXK_UP ? -1 : 1);
    } else if ((code == WXK_LEFT || code == WXK_RIGHT) && popupButton()->HasFocus()) {
        m_textField->SetFocus();
    } else {
        handleKey(event);
    }
    if (self && pickerIsEnter(code))
        textEntered.emit(m_textField->text());
}

// ---- AbstractModelGridPicker -----------------------------------------------------------------

AbstractModelGridPicker::AbstractModelGridPicker(wxWindow* parent, long style) : AbstractCustomModelGridPicker(parent, style)
{
    setCustomGrid(new ModelGridAuto(this, 0));
}

AbstractModelGridPicker::~AbstractModelGridPicker() = default;

} // namespace orvo::gui::wx
