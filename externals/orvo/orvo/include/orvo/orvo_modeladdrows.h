#pragma once
// What a model offers when a list editor's Add button may ask it for new rows.

namespace orvo {

class ModelSelection;

class ModelAddRows
{
public:
    virtual ~ModelAddRows() = default;
    /// Adds rows for the selection (at it, after it, or at the end as the model sees fit).
    virtual bool addRows(const ModelSelection& at) = 0;
};

} // namespace orvo
