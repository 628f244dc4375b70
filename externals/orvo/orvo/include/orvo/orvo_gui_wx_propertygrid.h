#pragma once
// Properties of an object as a two-column tree grid (names left, values right, categories as
// expandable rows), edited in place with the editor each property makes. PropertyGridPanel puts
// the grid above a read-only box describing the current property; SimplePropertyPanel owns its
// property model and hides invisible properties.

#include <map>
#include <memory>

#include "orvo/orvo_gui_wx_abstracttreegrid.h"
#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_modelproxyhide.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

namespace orvo {
class PropertyModel;
} // namespace orvo

namespace orvo::gui::wx {

class RichTextEdit;
class Splitter;

class PropertyGrid : public TreeGrid
{
public:
    /// Answers whether the row (an index of the grid's model) shows.
    using VisibilityFunction = bool (*)(void* object, const ModelIndex& index);

    explicit PropertyGrid(wxWindow* parent, long style = wxBORDER_THEME);
    ~PropertyGrid() override;

    /// Posted after Return in an editor; closes the editor (committing) and focuses the grid.
    Signal<> closeLaterSignal;

    /// Both null: no predicate and no shown model. Otherwise the hide proxy over the tree proxy
    /// becomes the shown model and hides the rows the function answers false for.
    void setVisibilityFilter(void* object, VisibilityFunction function);
    bool isRowHidden(const ModelIndex& proxyIndex) const;
    void selectFirstIfNone();
    void closeEditorAndFocus();
    ModelProxyHide& hideProxy() noexcept
    {
        return m_hideProxy;
    }

    void SetFocusFromKbd() override;
    wxWindow* edit(int row, int column, int focusMode) override;
    void destroyEditor(wxWindow* editor, CloseEditorAction action) override;
    void onKeyDown(wxKeyEvent& event) override;
    void onNavigationKey(wxNavigationKeyEvent& event) override;
    void drawIndentBackground(GridCellRenderInfo& info, const wxRect& rect) override;

private:
    static int editorFilter(void* object, wxEvent& event);
    int filterEditorKeys(wxEvent& event);
    void addEditorFilter();
    void removeEditorFilter();
    void stepAndEdit(int dy);

    ModelProxyHide m_hideProxy;
    void* m_predicateObject = nullptr;
    VisibilityFunction m_predicateFunction = nullptr;
    bool m_filterAdded = false;
};

class PropertyGridPanel : public Panel
{
public:
    explicit PropertyGridPanel(wxWindow* parent, long style = 0);
    ~PropertyGridPanel() override;

    PropertyGrid* grid() const noexcept
    {
        return m_grid;
    }
    RichTextEdit* description() const noexcept
    {
        return m_description;
    }
    Splitter* splitter() const noexcept
    {
        return m_splitter;
    }
    void SetFocusFromKbd() override;
    /// Name (bold), identifier (small) and hint of the current property; empty without one.
    void updateDescription();
    /// Remembers the state of a top-level row under its name.
    void rememberExpanded(const ModelIndex& index, bool expanded);
    /// Gives the remembered state back to the top-level rows of the same name.
    void restoreExpanded();
    const std::map<String, bool>& expandedByName() const noexcept
    {
        return m_expandedByName;
    }

private:
    Splitter* m_splitter = nullptr;
    PropertyGrid* m_grid = nullptr;
    RichTextEdit* m_description = nullptr;
    std::map<String, bool> m_expandedByName;
};

class SimplePropertyPanel : public PropertyGridPanel
{
public:
    explicit SimplePropertyPanel(wxWindow* parent, long style = 0);
    ~SimplePropertyPanel() override;

    /// Shows the panel's model, hiding the properties that are not visible.
    void attachModel();
    PropertyModel& model() noexcept
    {
        return *m_model;
    }

private:
    static bool isPropertyVisible(void* model, const ModelIndex& index);

    std::unique_ptr<PropertyModel> m_model;
};

} // namespace orvo::gui::wx
