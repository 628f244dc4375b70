#pragma once
// A proxy that folds a flat list into two levels: rows whose text in the fold column starts
// with the same word (case ignored) gather under one group row; a word that occurs once
// stays a plain top-level row. Switched off it passes everything through.

#include <cstdint>
#include <vector>

#include "orvo/orvo_modeldecoratorfoldprivate.h"
#include "orvo/orvo_modelproxy.h"

namespace orvo {

class ModelProxyFold : public ModelProxy
{
public:
    /// A system colour by toolkit index (15 button face, 18 button text) as 0x00BBGGRR.
    using SystemColourFunction = std::uint32_t (*)(int index);

    ModelProxyFold();
    ~ModelProxyFold() override;

    int foldColumn() const noexcept
    {
        return m_foldColumn;
    }
    /// Regroups, then notifyChanged().
    void setFoldColumn(int column);
    bool isEnabled() const noexcept
    {
        return m_enabled;
    }
    /// Regroups, then notifyChanged().
    void setEnabled(bool enabled);
    /// In order of first appearance; each holds its source rows in source order.
    const std::vector<ModelFoldGroup>& groups() const noexcept
    {
        return m_groups;
    }
    /// The text before the first space or digit; the whole text when it holds neither.
    static String foldKey(const String& text);

    /// The GUI installs its theme-aware lookup here; the default gives the light system colours.
    static void setSystemColourFunction(SystemColourFunction function) noexcept;

    String text(const ModelIndex& index, int role = RoleDisplay) const override;
    int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    String columnName(int column, const ModelIndex& parent = ModelIndex::invalid()) const override;
    std::uint32_t flags(const ModelIndex& index) const override;
    bool cellColour(const ModelIndex& index, int role, std::uint32_t& colour) const override;
    bool hasChildren(const ModelIndex& index) const override;
    bool isExpandable(const ModelIndex& index) const override;
    ModelIndex createIndex(int row, int column, const ModelIndex& parent = ModelIndex::invalid()) const override;
    ModelIndex parent(const ModelIndex& index) const override;
    /// Group rows order by their key; other rows as the source orders them.
    int compare(const ModelIndex& a, const ModelIndex& b) const override;
    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelIndex mapToRoot(const ModelIndex& index) const override;
    ModelIndex mapFromRoot(const ModelIndex& index) const override;
    void emitSourceChanged(Model* newSource) override;
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceChanged(const ModelSelection& selection, const Model* model) override;
    void onSourceReset() override;

private:
    struct Place
    {
        int group = -1;
        int position = -1;
    };

    void regroup();
    bool folding() const
    {
        return m_enabled && sourceModel() != nullptr;
    }
    /// The group number of a child row, or -1 for a top-level row.
    static int groupOfChild(const ModelIndex& index);
    bool isGroupRow(const ModelIndex& index) const;

    std::vector<ModelFoldGroup> m_groups;
    std::vector<Place> m_places; // source row -> its group and position
    int m_foldColumn = 0;
    bool m_enabled = true;
};

} // namespace orvo
