#pragma once
// A proxy that transposes its source's top level and mirrors it horizontally or vertically.

#include <cstdint>

#include "orvo/orvo_modelproxy.h"

namespace orvo {

class ModelProxyOrient : public ModelProxy
{
public:
    enum Orientation : std::uint32_t {
        Transpose = 1,
        MirrorColumns = 2, ///< last column first
        MirrorRows = 4,    ///< last row first
    };

    /// 0 passes everything through.
    explicit ModelProxyOrient(std::uint32_t orientation = 0);
    ~ModelProxyOrient() override;

    std::uint32_t orientation() const noexcept
    {
        return m_orientation;
    }
    /// notifyChanged() when it differs; views keep their structure.
    void setOrientation(std::uint32_t orientation);

    int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    String rowHeaderText(int row, const ModelIndex& parent = ModelIndex::invalid()) const override;
    String columnName(int column, const ModelIndex& parent = ModelIndex::invalid()) const override;
    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelSelection mapSelectionToSource(const ModelSelection& selection) const override;
    ModelSelection mapSelectionFromSource(const ModelSelection& selection) const override;
    ModelSelection mapSelectionFromRoot(const ModelSelection& selection) const override;
    ModelSelection mapSelectionToRoot(const ModelSelection& selection) const override;
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;

private:
    bool transposed() const noexcept
    {
        return (m_orientation & Transpose) != 0;
    }

    std::uint32_t m_orientation;
};

} // namespace orvo
