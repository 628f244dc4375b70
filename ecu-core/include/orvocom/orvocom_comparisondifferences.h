#pragma once
// The rows of a comparison result for the compare views: the differing object pairs first, then
// the region pairs; column 0 names calibration A's side, column 1 calibration B's. Models share
// one result; assigning replaces every row with its notifications.

#include <memory>

#include "orvo/orvo_model.h"
#include "orvocom/orvocom_calibrationcomparer.h"

namespace orvocom {

class ComparisonDifferences : public orvo::Model
{
public:
    ComparisonDifferences();
    ComparisonDifferences(const ComparisonDifferences& other);
    ComparisonDifferences& operator=(const ComparisonDifferences& other);
    ~ComparisonDifferences() override;

    /// Takes the result; rows removed for the old rows, rows inserted for the new, then a change.
    void setResult(ComparisonResult result);
    const std::shared_ptr<const ComparisonResult>& result() const noexcept
    {
        return m_result;
    }

    int rowCount(const orvo::ModelIndex& parent = orvo::ModelIndex::invalid()) const override;
    int columnCount(const orvo::ModelIndex& parent = orvo::ModelIndex::invalid()) const override;
    orvo::String columnName(int column, const orvo::ModelIndex& parent = orvo::ModelIndex::invalid()) const override;
    orvo::String text(const orvo::ModelIndex& index, int role = orvo::RoleDisplay) const override;

private:
    void replace(std::shared_ptr<const ComparisonResult> result);

    std::shared_ptr<const ComparisonResult> m_result;
};

} // namespace orvocom
