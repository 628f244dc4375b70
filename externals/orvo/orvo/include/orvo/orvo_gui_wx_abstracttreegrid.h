#pragma once
// Hierarchical models as grids: a tree proxy between the model and the grid presents the
// expanded rows; the first column is indented by depth and carries the native expander, which
// a press (within 3 pixels around it) or a double click toggles. TreeGrid and TreeGridAuto are
// the ready-to-use forms.

#include "orvo/orvo_gui_wx_abstractmodelgrid.h"
#include "orvo/orvo_modelproxytree.h"

namespace orvo::gui::wx {

class AbstractTreeGrid : public AbstractModelGrid
{
public:
    AbstractTreeGrid(wxWindow* parent, long style);
    AbstractTreeGrid(wxWindow* parent, gui::GridAxis* columnAxis, long style);
    ~AbstractTreeGrid() override;

    /// (root-model index, expanded)
    Signal<const ModelIndex&, bool> expandedChanged;
    bool expandOnDoubleClick = true;

    virtual void setRootExpanded(const ModelIndex& rootIndex, bool expand);
    virtual bool isExpanded(const ModelIndex& index);
    virtual bool isRootExpanded(const ModelIndex& rootIndex);
    virtual int depth(const ModelIndex& index);
    virtual void drawIndentBackground(GridCellRenderInfo& info, const wxRect& rect);
    virtual void drawExpander(GridCellRenderInfo& info, const wxRect& rect, bool expanded);
    virtual void notifyExpanded(const ModelIndex& treeIndex, bool expanded);

    /// A further proxy over the tree proxy, or null for the tree proxy itself.
    void setShownProxy(ModelProxy* proxy);
    ModelProxyTree& treeProxy() noexcept
    {
        return m_tree;
    }
    Model* shownModel() const noexcept
    {
        return m_shown;
    }
    /// The native expander's rectangle in the row's first cell (content coordinates).
    wxRect expanderRect(int row);

    void setModel(Model* model) override;
    void expandAll(bool expand) override;
    void setExpanded(const ModelIndex& index, bool expand) override;
    void ensureRootIndexVisible(const ModelIndex& index) override;
    void ensureSelectionVisible(const ModelSelection& rootSelection) override;
    wxRect contentRect(const wxRect& rect, const ModelIndex& index) override;
    void drawCell(GridCellRenderInfo& info) override;
    wxRect editorRect(GridCellRenderInfo& info) override;
    void onCellMouseDown(GridCellEvent& event) override;
    void onCellDoubleClick(GridCellEvent& event) override;

private:
    void init();
    ModelIndex toTree(const ModelIndex& shown) const;
    ModelIndex fromTree(const ModelIndex& tree) const;
    /// The text rectangle of a first-column cell after indentation and expander.
    wxRect textRectOf(const wxRect& cell, const ModelIndex& index, wxRect* expander);
    void toggleRow(int row);
    void revealChildren(const ModelIndex& treeIndex);

    ModelProxyTree m_tree;
    Model* m_shown;
    int m_indentStep = 10;
    int m_expanderIndent = 3;
    int m_expanderGap = 3;
    int m_indentStepPx = 10;
    int m_expanderIndentPx = 3;
    int m_expanderGapPx = 3;
    wxSize m_expanderSize;
};

class TreeGrid : public AbstractTreeGrid
{
public:
    explicit TreeGrid(wxWindow* parent, long style = wxBORDER_THEME);
    ~TreeGrid() override;
};

class TreeGridAuto : public AbstractTreeGrid
{
public:
    explicit TreeGridAuto(wxWindow* parent, long style = wxBORDER_THEME);
    ~TreeGridAuto() override;
};

} // namespace orvo::gui::wx
