#pragma once
// The tree of one quantity's units along their relative sources, built for one conversion.

#include <cstdint>
#include <vector>

#include "orvo/orvo_units_unitquantity.h"

namespace orvo::units {

class UnitGraph
{
public:
    /// Throws Exception when the quantity has no root or a relative source names no unit.
    explicit UnitGraph(const UnitQuantity& quantity);

    /// Composes the path from one unit to the other onto `conversion`; throws on a loop.
    void pathConversion(const Unit& from, const Unit& to, UnitConversion& conversion);

private:
    struct Node
    {
        int parent = -1;
        int firstChild = -1;
        int nextSibling = -1;
        const Unit* unit = nullptr;
        std::uint32_t distance = 0;
    };

    int nodeOf(const Unit& unit) const;
    void spread(int node, int source);

    const UnitQuantity& m_quantity;
    std::vector<Node> m_nodes;
    int m_root = -1;
};

} // namespace orvo::units
