#include "orvo/orvo_gui_wx_fileaddressbardropwindow.h"

#include "orvo/orvo_gui_wx_autocompletehandler.h"
#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_model.h"
#include "orvo/orvo_modelselection.h"

#include <wx/settings.h>
#include <wx/sizer.h>

namespace orvo::gui::wx {

FileAddressBarDropWindow::FileAddressBarDropWindow(wxWindow* parent)
    : TransientFrame(parent, wxBORDER_NONE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR)
{
    m_grid = new ModelGrid(this, wxVSCROLL | wxBORDER_SIMPLE);
    m_grid->setSelectionMode(1);
    m_grid->setOptions(0);
    m_grid->stretchLastColumn();
    m_grid->hideHorizontalScrollBar();
    m_grid->setRowHeight(rowHeight());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_grid, 1, wxEXPAND | wxALL, 0);
    SetSizer(sizer);
    SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_WINDOW));
}

FileAddressBarDropWindow::~FileAddressBarDropWindow() = default;

int FileAddressBarDropWindow::rowHeight() const
{
    wxClientDC dc(const_cast<FileAddressBarDropWindow*>(this));
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return dc.GetCharHeight() + 8;
}

int FileAddressBarDropWindow::currentRow() const
{
    const ModelIndex current = m_grid->currentIndex();
    return current.row() >= 0 && m_grid->hasSelection() ? current.row() : -1;
}

void FileAddressBarDropWindow::setCurrentRow(int row)
{
    Model* model = m_grid->model();
    if (!model || row < 0 || row >= model->rowCount()) {
        m_grid->clearSelection();
        return;
    }
    const ModelIndex index = m_grid->indexFor(row, 0);
    m_grid->selectIndexes(ModelSelection(index));
    m_grid->ensureIndexVisible(index);
}

void FileAddressBarDropWindow::activateCurrent()
{
    const int row = currentRow();
    GuardedPtr<FileAddressBarDropWindow> alive(this);
    if (row >= 0)
        activated.emit(m_grid->indexFor(row, 0));
    if (alive)
        close();
}

int FileAddressBarDropWindow::onKeyDown(wxKeyEvent& event)
{
    const int rows = m_grid->model() ? m_grid->model()->rowCount() : 0;
    int delta = 0;
    switch (event.GetKeyCode()) {
    case WXK_DOWN: delta = 1; break;
    case WXK_UP: delta = -1; break;
    case WXK_PAGEDOWN: delta = 10; break;
    case WXK_PAGEUP: delta = -10; break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        activateCurrent();
        return 1;
    case WXK_ESCAPE:
    case WXK_CANCEL:
        close();
        return 1;
    case WXK_TAB:
        close();
        return -1;
    default:
        return 1;
    }
    setCurrentRow(AutoCompleteMoveRow(rows, currentRow(), delta));
    return 1;
}

int FileAddressBarDropWindow::onKeyUp(wxKeyEvent&)
{
    return 1;
}

int FileAddressBarDropWindow::onMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOUSEWHEEL)
        return -1;
    auto* source = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!source)
        return -1;
    const wxPoint screen = source->ClientToScreen(event.GetPosition());
    if (!GetScreenRect().Contains(screen))
        return -1;
    if (type == wxEVT_MOTION) {
        const wxPoint inGrid = m_grid->ScreenToClient(screen);
        const ModelIndex index = m_grid->indexAtWindowPoint(inGrid.x, inGrid.y);
        if (index.row() >= 0 && index.row() != currentRow())
            setCurrentRow(index.row());
        return 1;
    }
    if (type == wxEVT_LEFT_UP) {
        activateCurrent();
        return 1;
    }
    return 1;
}

} // namespace orvo::gui::wx
