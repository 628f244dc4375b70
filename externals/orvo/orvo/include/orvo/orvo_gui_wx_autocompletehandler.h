#pragma once
// Completion of typed text from the items of a model: the owning control calls showPopup after
// each edit with the text so far and where it stands on screen, hands its key-downs to
// onKeyDown and listens to completionAccepted. The handler filters the items (substring,
// case-insensitive), lists the matches sorted in a borderless pop-up below or above the text
// and pre-selects the best one.

#include <wx/event.h>
#include <wx/font.h>
#include <wx/gdicmn.h>

#include <functional>
#include <memory>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_modelindex.h"
#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

class wxWindow;
class wxKeyEvent;

namespace orvo {
class Model;
class ModelProxyIndexList;
class ModelProxySort;
class ModelProxyTree;
} // namespace orvo

namespace orvo::gui::wx {

class GridCellRenderer;
class ModelGrid;
class TransientWindow;

/// The row the prefix rule pre-selects among the (lower-case) row texts: an exact match wins
/// (the last one), otherwise the last row with the longest common prefix; the selected row,
/// when given, seeds the search. -1 when no row shares a prefix.
int AutoCompletePrefixRow(const std::vector<String>& lowerTexts, int selectedRow, const String& lowerTyped);
/// The first row with the smallest edit distance to the typed text; -1 without rows.
int AutoCompleteDistanceRow(const std::vector<String>& lowerTexts, const String& lowerTyped);
/// The row after moving a selection by delta: clamped into the rows; without a selection a
/// step back selects the last row and a step forward the first. -1 without rows.
int AutoCompleteMoveRow(int rows, int selectedRow, int delta);

class AutoCompleteHandler : public wxEvtHandler, public GuardedObject
{
public:
    enum FilterMode : int {
        /// Substring filter; an empty text closes the list.
        FilterSubstring = 0,
        /// Substring filter; an empty text lists every item.
        FilterSubstringOrAll = 1,
        /// Every item (less the excluded ones).
        FilterNone = 2,
    };
    enum MatchSelectMode : int {
        SelectLongestPrefix = 0,
        SelectSmallestDistance = 1,
        SelectNothing = 2,
    };

    /// The pop-up's parent is the owner when none is given; takes the owner's font.
    explicit AutoCompleteHandler(wxWindow* owner, wxWindow* popupParent = nullptr);
    ~AutoCompleteHandler() override;
    AutoCompleteHandler(const AutoCompleteHandler&) = delete;
    AutoCompleteHandler& operator=(const AutoCompleteHandler&) = delete;

    /// The item the user accepted, an index of the model given to setModel.
    Signal<const ModelIndex&> completionAccepted;
    /// The keyboard moved the selection in the list.
    Signal<> currentChanged;

    /// Hides the list; the flattened view of the model is rebuilt on the next filtering.
    void setModel(Model* model);
    Model* model() const;
    void setFilterMode(int mode)
    {
        m_filterMode = mode;
    }
    int filterMode() const noexcept
    {
        return m_filterMode;
    }
    void setMatchSelectMode(int mode)
    {
        m_matchSelectMode = mode;
    }
    int matchSelectMode() const noexcept
    {
        return m_matchSelectMode;
    }
    void setMaxVisibleRows(int rows)
    {
        m_maxVisibleRows = rows;
    }
    int maxVisibleRows() const noexcept
    {
        return m_maxVisibleRows;
    }
    void setSelectBest(bool on)
    {
        m_selectBest = on;
    }
    /// Items for which it answers true are never offered.
    void setExcludeFilter(std::function<bool(const ModelIndex&)> exclude);
    /// Replaces the substring test: (typed text, item) answers whether the item matches.
    void setMatchFunction(std::function<bool(const String&, const ModelIndex&)> match);
    /// Hides the list; the list draws with the renderer from the next showPopup.
    void setCellRenderer(const RCPtr<GridCellRenderer>& renderer);

    /// Filters by the text and shows the matches against the anchor (screen coordinates), or
    /// hides the list when nothing matches; the context comes back through refresh only.
    void showPopup(const String& text, const wxRect& anchor, void* context = nullptr);
    /// Repeats the last showPopup while a completion is in progress.
    void refresh();
    void hidePopup();
    bool isPopupShown() const;
    bool isActive() const noexcept
    {
        return m_active;
    }
    void* context() const noexcept
    {
        return m_context;
    }
    /// The owner's key-downs: the list's keys are used while it shows, the rest skipped.
    void onKeyDown(wxKeyEvent& event);

    /// The list grid; creates the pop-up when needed.
    ModelGrid* popupGrid();
    /// The pop-up window, null before the first need.
    TransientWindow* popupWindow() const;
    /// The list grid's current index (of the list), invalid without a list.
    ModelIndex currentIndex() const;
    /// The selected item as an index of the model; invalid when none.
    const ModelIndex& current() const noexcept
    {
        return m_current;
    }
    /// The matches of the last filtering, in model order.
    const std::vector<ModelIndex>& matchIndexes() const noexcept
    {
        return m_matchIndexes;
    }
    void scrollLines(int lines);
    void resetGridSelection();
    /// Moves the list's selection by delta rows (clamped); nothing while the list is hidden.
    void moveSelection(int delta);

    /// The list's row under a screen point, -1 over no row.
    int listRowAtScreen(const wxPoint& screen) const;

private:
    void createPopup();
    void updateMatches(const String& text);
    void selectBestMatch(const String& text);
    void selectListRow(int row);
    int selectedListRow() const;
    std::vector<String> listTexts() const;
    ModelIndex listRowToModel(int row) const;
    void accept(const ModelIndex& index);
    void onDismissed();
    static int mouseFilter(void* object, wxEvent& event);
    int onMouse(wxEvent& event);

    wxWindow* m_owner = nullptr;
    wxWindow* m_popupParent = nullptr;
    GuardedPtr<TransientWindow> m_popup;
    ModelGrid* m_grid = nullptr;
    GuardedPtr<Model> m_model;
    RCPtr<GridCellRenderer> m_cellRenderer;
    std::unique_ptr<ModelProxyIndexList> m_matches;
    std::unique_ptr<ModelProxySort> m_sortedMatches;
    std::unique_ptr<ModelProxyTree> m_flattened;
    std::function<bool(const ModelIndex&)> m_exclude;
    std::function<bool(const String&, const ModelIndex&)> m_matchFunction;
    std::vector<ModelIndex> m_matchIndexes;
    String m_text;
    wxRect m_anchorRect;
    void* m_context = nullptr;
    ModelIndex m_current;
    wxFont m_font;
    int m_filterMode = FilterSubstring;
    int m_matchSelectMode = SelectLongestPrefix;
    int m_maxVisibleRows = 12;
    int m_hoverRow = -1;
    bool m_busy = false;
    bool m_selectBest = true;
    bool m_active = false;
    bool m_delegateAdded = false;
};

} // namespace orvo::gui::wx
