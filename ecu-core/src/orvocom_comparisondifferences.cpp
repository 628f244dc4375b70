#include "orvocom/orvocom_comparisondifferences.h"

#include "orvo/orvo_stringarg.h"
#include "orvocom/orvocom_ecuobject.h"
#include "orvocom/orvocom_region.h"

namespace orvocom {

namespace {

std::size_t rowsOf(const ComparisonResult* r)
{
    return r ? r->objects.size() + r->regions.size() : 0;
}

} // namespace

ComparisonDifferences::ComparisonDifferences() = default;

ComparisonDifferences::ComparisonDifferences(const ComparisonDifferences& other)
    : orvo::Model(other)
    , m_result(other.m_result)
{
}

ComparisonDifferences& ComparisonDifferences::operator=(const ComparisonDifferences& other)
{
    if (this != &other)
        replace(other.m_result);
    return *this;
}

ComparisonDifferences::~ComparisonDifferences() = default;

void ComparisonDifferences::setResult(ComparisonResult result)
{
    replace(std::make_shared<const ComparisonResult>(std::move(result)));
}

void ComparisonDifferences::replace(std::shared_ptr<const ComparisonResult> result)
{
    const int old = int(rowsOf(m_result.get()));
    m_result.reset();
    if (old > 0)
        emitRowsRemoved(orvo::ModelIndex::invalid(), 0, old - 1);
    m_result = std::move(result);
    const int rows = int(rowsOf(m_result.get()));
    if (rows > 0)
        emitRowsInserted(orvo::ModelIndex::invalid(), 0, rows - 1);
    notifyChanged();
}

int ComparisonDifferences::rowCount(const orvo::ModelIndex& parent) const
{
    return !parent.isRoot() ? 0 : int(rowsOf(m_result.get()));
}

int ComparisonDifferences::columnCount(const orvo::ModelIndex&) const
{
    return 2;
}

orvo::String ComparisonDifferences::columnName(int column, const orvo::ModelIndex&) const
{
    return orvo::translate(orvo::String(column == 0 ? "Calibration" : "Reference"));
}

orvo::String ComparisonDifferences::text(const orvo::ModelIndex& index, int) const
{
    const int row = index.row();
    if (!m_result || row < 0 || row >= rowCount() || index.column() < 0 || index.column() > 1)
        return {};
    const bool a = index.column() == 0;
    const std::size_t r = std::size_t(row);
    if (r < m_result->objects.size()) {
        const auto& [oa, ob] = m_result->objects[r];
        const EcuObject* o = a ? oa : ob;
        return o ? o->getDisplayName(nullptr) : orvo::String();
    }
    const auto& [ra, rb] = m_result->regions[r - m_result->objects.size()];
    const Region* region = a ? ra : rb;
    return region ? region->getDisplayName(nullptr) : orvo::String();
}

} // namespace orvocom
