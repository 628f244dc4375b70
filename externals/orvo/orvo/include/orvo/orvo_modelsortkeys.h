#pragma once
// Sorting a model's top-level rows by one column with each row's key taken once, for sources
// that order by the base model's own compare rule (the sort value, else the display text
// without regard to case). The order is exactly the one a stable sort asking compare for every
// pair gives.

#include <vector>

namespace orvo {

class Model;

/// True when the model's compare is the base model's rule, not an override of it.
bool comparesByDefaultRule(const Model& model);

/// Stably reorders rows (a permutation of the source's top-level rows 0 to n - 1) by the
/// column, ascending or descending. The two spare vectors lend their room for the keys: what
/// they held is lost. False, rows untouched, when source or a model below it overrides compare:
/// the caller then asks compare for every pair. Throws what the models throw, and what the rule
/// throws for values that do not order.
bool sortRowsByKeys(const Model& source, int column, bool ascending, std::vector<int>& rows, std::vector<int>& spareA,
                    std::vector<int>& spareB);

} // namespace orvo
