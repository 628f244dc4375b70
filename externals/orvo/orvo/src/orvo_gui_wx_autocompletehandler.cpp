#include "orvo/orvo_gui_wx_autocompletehandler.h"

#include <wx/sizer.h>

#include <algorithm>

#include "orvo/orvo_gridaxis.h"
#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_gridcellrenderer.h"
#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_gui_wx_modelgridcombopopup.h"
#include "orvo/orvo_gui_wx_transientwindow.h"
#include "orvo/orvo_model.h"
#include "orvo/orvo_modelproxyindexlist.h"
#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_modelproxytree.h"
#include "orvo/orvo_modelselection.h"

namespace orvo::gui::wx {

namespace {

std::size_t commonPrefix(const String& a, const String& b, std::size_t limit)
{
    std::size_t n = 0;
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

int editDistance(const String& a, const String& b)
{
    std::vector<int> row(b.length() + 1);
    for (std::size_t j = 0; j <= b.length(); ++j)
        row[j] = int(j);
    for (std::size_t i = 1; i <= a.length(); ++i)
    {
        int diagonal = row[0];
        row[0] = int(i);
        for (std::size_t j = 1; j <= b.length(); ++j)
        {
            const int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.length()];
}

} // namespace

int AutoCompletePrefixRow(const std::vector<String>& texts, int selectedRow, const String& typed)
{
    int best = -1;
    std::size_t prefix = 0;
    bool exact = false;
    if (selectedRow >= 0 && selectedRow < int(texts.size()))
    {
        const String& s = texts[std::size_t(selectedRow)];
        const std::size_t m = std::min(s.length(), typed.length());
        if (m > 0)
        {
            best = selectedRow;
            prefix = commonPrefix(s, typed, m);
        }
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        const String& s = texts[i];
        if (s == typed)
        {
            best = int(i);
            exact = true;
            continue;
        }
        const std::size_t m = std::min(s.length(), typed.length());
        if (m <= prefix)
            continue;
        const std::size_t u = commonPrefix(s, typed, m);
        if (u < prefix)
            continue;
        prefix = u;
        if (!exact)
            best = int(i);
    }
    return best;
}

int AutoCompleteDistanceRow(const std::vector<String>& texts, const String& typed)
{
    int best = -1, bestDistance = 0;
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        const int d = editDistance(texts[i], typed);
        if (best < 0 || d < bestDistance)
        {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

int AutoCompleteMoveRow(int rows, int selectedRow, int delta)
{
    if (rows < 1)
        return -1;
    if (selectedRow < 0)
        return delta < 0 ? rows - 1 : 0;
    return std::clamp(selectedRow + delta, 0, rows - 1);
}

// ---------------------------------------------------------------------------------------------

AutoCompleteHandler::AutoCompleteHandler(wxWindow* owner, wxWindow* popupParent)
    : m_owner(owner), m_popupParent(popupParent ? popupParent : owner),
      m_matches(std::make_unique<ModelProxyIndexList>()), m_sortedMatches(std::make_unique<ModelProxySort>())
{
    if (owner)
        m_font = owner->GetFont();
    m_sortedMatches->setSourceModel(m_matches.get());
    m_sortedMatches->setSort(0, ModelSortMode::Ascending);
}

AutoCompleteHandler::~AutoCompleteHandler()
{
    if (m_delegateAdded)
        if (App* app = App::instance())
            app->removeEventFilter(EventFilterEntry{this, &AutoCompleteHandler::mouseFilter});
    m_delegateAdded = false;
    if (TransientWindow* popup = m_popup.get())
    {
        popup->onDismiss = nullptr;
        if (popup->IsShown())
            popup->dismiss();
        m_grid->setModel(nullptr);
        popup->Destroy();
    }
}

void AutoCompleteHandler::setModel(Model* model)
{
    hidePopup();
    m_flattened.reset();
    m_matches->setIndexes({});
    m_matches->setSource(model);
    m_model = model;
}

Model* AutoCompleteHandler::model() const
{
    return m_model.get();
}

void AutoCompleteHandler::setExcludeFilter(std::function<bool(const ModelIndex&)> exclude)
{
    m_exclude = std::move(exclude);
}

void AutoCompleteHandler::setMatchFunction(std::function<bool(const String&, const ModelIndex&)> match)
{
    m_matchFunction = std::move(match);
}

void AutoCompleteHandler::setCellRenderer(const RCPtr<GridCellRenderer>& renderer)
{
    hidePopup();
    m_cellRenderer = renderer;
}

TransientWindow* AutoCompleteHandler::popupWindow() const
{
    return m_popup.get();
}

void AutoCompleteHandler::createPopup()
{
    if (m_popup)
        return;
    auto* popup = new TransientWindow(m_owner, m_popupParent);
    m_popup = popup;
    m_grid = new ModelGrid(popup, wxVSCROLL | wxBORDER_NONE);
    m_grid->setModel(m_sortedMatches.get());
    m_grid->resetRowHeight();
    // A plain list: one stretched column, single selections and no editing. Cells rather than
    // whole rows are selected: with one column they are the same, and cell indexes keep their
    // column through the index list when the cursor is mapped back from the source.
    m_grid->setSelectionMode(1);
    m_grid->setOptions(0);
    m_grid->stretchLastColumn();
    m_grid->hideHorizontalScrollBar();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_grid, 1, wxEXPAND | wxALL, 0);
    popup->SetSizer(sizer);
    sizer->Fit(popup);
    popup->onDismiss = [this] { onDismissed(); };
    if (m_font.IsOk())
        popup->SetFont(m_font);
}

ModelGrid* AutoCompleteHandler::popupGrid()
{
    createPopup();
    return m_grid;
}

ModelIndex AutoCompleteHandler::currentIndex() const
{
    return m_popup ? m_grid->currentIndex() : ModelIndex::invalid();
}

void AutoCompleteHandler::updateMatches(const String& text)
{
    if (m_filterMode == FilterSubstring && text.empty())
    {
        hidePopup();
        return;
    }
    Model* model = m_model.get();
    m_matches->setSource(model);
    m_matchIndexes.clear();
    if (model)
    {
        if (!m_flattened)
        {
            m_flattened = std::make_unique<ModelProxyTree>();
            m_flattened->setSourceModel(model);
            m_flattened->expandAll(true);
        }
        const bool filter = !(m_filterMode == FilterNone || (m_filterMode == FilterSubstringOrAll && text.empty()));
        const String typed = ToLower(text);
        const int rows = m_flattened->rowCount(ModelIndex::invalid());
        for (int row = 0; row < rows; ++row)
        {
            const ModelIndex index = m_flattened->mapToSource(m_flattened->createIndex(row, 0, ModelIndex::invalid()));
            if (m_exclude && m_exclude(index))
                continue;
            if (filter)
            {
                if (m_matchFunction)
                {
                    if (!m_matchFunction(text, index))
                        continue;
                }
                else
                {
                    const String item = model->text(index, RoleDisplay);
                    if (item.empty() || ToLower(item).find(typed) == wxString::npos)
                        continue;
                }
            }
            m_matchIndexes.push_back(index);
        }
    }
    m_matches->setIndexes(m_matchIndexes);
}

std::vector<String> AutoCompleteHandler::listTexts() const
{
    std::vector<String> texts;
    const int rows = m_sortedMatches->rowCount(ModelIndex::invalid());
    texts.reserve(std::size_t(std::max(rows, 0)));
    for (int row = 0; row < rows; ++row)
        texts.push_back(ToLower(m_sortedMatches->text(m_sortedMatches->createIndex(row, 0, ModelIndex::invalid()))));
    return texts;
}

ModelIndex AutoCompleteHandler::listRowToModel(int row) const
{
    if (row < 0 || row >= m_sortedMatches->rowCount(ModelIndex::invalid()))
        return ModelIndex::invalid();
    const ModelIndex inMatches =
        m_sortedMatches->mapToSource(m_sortedMatches->createIndex(row, 0, ModelIndex::invalid()));
    return m_matches->mapToSource(inMatches);
}

int AutoCompleteHandler::selectedListRow() const
{
    if (!m_popup)
        return -1;
    const ModelSelection& selection = m_grid->selection();
    return selection.empty() ? -1 : selection.first().row();
}

void AutoCompleteHandler::selectListRow(int row)
{
    if (!m_popup)
        return;
    if (row < 0)
    {
        m_grid->clearSelection();
        return;
    }
    const ModelIndex index = m_grid->indexFor(row, 0);
    m_grid->selectIndexes(ModelSelection(index));
    m_grid->ensureIndexVisible(index);
}

void AutoCompleteHandler::showPopup(const String& text, const wxRect& anchor, void* context)
{
    if (m_busy)
        return;
    createPopup();
    const ModelIndex previous = listRowToModel(selectedListRow());
    m_text = text;
    m_anchorRect = anchor;
    m_context = context;
    m_active = true;
    updateMatches(text);
    m_active = true;
    m_current = ModelIndex::invalid();
    const int rows = m_sortedMatches->rowCount(ModelIndex::invalid());
    if (rows == 0 || (m_filterMode == FilterSubstring && text.empty()))
    {
        if (isPopupShown())
            m_popup->dismiss();
        m_active = true;
        return;
    }
    if (m_cellRenderer)
        m_grid->setCellRenderer(m_cellRenderer);
    m_grid->SetFont(m_popup->GetFont());
    const int rowHeight = int(m_grid->rowAxis().size(0));
    const int height = std::min(rows, m_maxVisibleRows) * rowHeight + 2;

    m_busy = true;
    m_grid->layoutChanged();
    int restore = -1;
    if (previous.row() >= 0)
        for (int row = 0; row < rows && restore < 0; ++row)
            if (listRowToModel(row) == previous)
                restore = row;
    if (restore >= 0)
        selectListRow(restore);
    else if (m_selectBest)
        selectListRow(0);
    if (selectedListRow() >= 0)
        m_current = listRowToModel(selectedListRow());

    m_popup->SetMinSize(wxSize(-1, -1));
    FitRectToDisplay(m_popup.get(), height, anchor);
    if (m_selectBest)
        selectBestMatch(text);
    if (App* app = App::instance(); app && !m_delegateAdded)
    {
        app->addEventFilter(EventFilterEntry{this, &AutoCompleteHandler::mouseFilter});
        m_delegateAdded = true;
    }
    if (!m_popup->IsShown())
        m_popup->popup();
    m_grid->viewport()->SetCursor(wxCursor(wxCURSOR_ARROW));
    m_busy = false;
    m_active = true;
}

void AutoCompleteHandler::selectBestMatch(const String& text)
{
    int row = -1;
    if (m_matchSelectMode == SelectLongestPrefix)
        row = AutoCompletePrefixRow(listTexts(), selectedListRow(), ToLower(text));
    else if (m_matchSelectMode == SelectSmallestDistance)
        row = AutoCompleteDistanceRow(listTexts(), ToLower(text));
    else
        return;
    if (row >= 0)
        selectListRow(row);
    m_current = listRowToModel(selectedListRow());
}

void AutoCompleteHandler::refresh()
{
    if (m_active)
        showPopup(m_text, m_anchorRect, m_context);
}

void AutoCompleteHandler::hidePopup()
{
    if (TransientWindow* popup = m_popup.get(); popup && popup->IsShown())
        popup->dismiss(); // runs onDismissed
    else
        onDismissed();
}

void AutoCompleteHandler::onDismissed()
{
    if (m_delegateAdded)
        if (App* app = App::instance())
            app->removeEventFilter(EventFilterEntry{this, &AutoCompleteHandler::mouseFilter});
    m_delegateAdded = false;
    m_hoverRow = -1;
    m_active = false;
}

bool AutoCompleteHandler::isPopupShown() const
{
    return m_popup && m_popup->IsShown();
}

void AutoCompleteHandler::moveSelection(int delta)
{
    if (!isPopupShown())
        return;
    const int rows = m_sortedMatches->rowCount(ModelIndex::invalid());
    const int row = AutoCompleteMoveRow(rows, selectedListRow(), delta);
    if (row < 0)
        return;
    selectListRow(row);
    m_current = listRowToModel(row);
    currentChanged.emit();
}

void AutoCompleteHandler::accept(const ModelIndex& index)
{
    GuardedPtr<AutoCompleteHandler> self(this);
    completionAccepted.emit(index);
    if (self)
        hidePopup();
}

void AutoCompleteHandler::onKeyDown(wxKeyEvent& event)
{
    if (!isPopupShown())
    {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode())
    {
    case WXK_UP:
        moveSelection(-1);
        return;
    case WXK_DOWN:
        moveSelection(1);
        return;
    case WXK_PAGEUP:
        moveSelection(-10);
        return;
    case WXK_PAGEDOWN:
        moveSelection(10);
        return;
    case WXK_TAB:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        accept(m_current);
        return;
    case WXK_ESCAPE:
    case WXK_CANCEL:
        hidePopup();
        return;
    default:
        event.Skip();
    }
}

void AutoCompleteHandler::scrollLines(int lines)
{
    if (!m_popup)
        return;
    m_grid->Scroll(-1, std::max(0, m_grid->viewStart().y + lines));
}

void AutoCompleteHandler::resetGridSelection()
{
    if (!m_popup)
        return;
    m_grid->closeEditor(CloseEditorCommit);
    m_grid->clearSelection();
}

int AutoCompleteHandler::listRowAtScreen(const wxPoint& screen) const
{
    if (!m_popup || !m_popup->GetScreenRect().Contains(screen))
        return -1;
    const wxPoint client = m_grid->viewport()->ScreenToClient(screen);
    const ModelIndex index = m_grid->indexAtWindowPoint(client.x, client.y);
    return index.row();
}

int AutoCompleteHandler::mouseFilter(void* object, wxEvent& event)
{
    return static_cast<AutoCompleteHandler*>(object)->onMouse(event);
}

int AutoCompleteHandler::onMouse(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if ((type != wxEVT_MOTION && type != wxEVT_LEFT_UP) || !isPopupShown())
        return -1;
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!window)
        return -1;
    const wxPoint screen = window->ClientToScreen(static_cast<wxMouseEvent&>(event).GetPosition());
    if (!m_popup->GetScreenRect().Contains(screen))
        return -1;
    m_hoverRow = listRowAtScreen(screen);
    selectListRow(m_hoverRow);
    if (type == wxEVT_LEFT_UP && m_hoverRow >= 0)
    {
        const ModelIndex index = listRowToModel(m_hoverRow);
        m_current = index;
        accept(index);
    }
    return -1;
}

} // namespace orvo::gui::wx
