#include "orvo/orvo_units_unitgraph.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"

#include <limits>

namespace orvo::units {

UnitGraph::UnitGraph(const UnitQuantity& quantity) : m_quantity(quantity)
{
    const int n = quantity.unitCount();
    m_nodes.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        m_nodes[std::size_t(i)].unit = &quantity.units[std::size_t(i)];
        if (m_root < 0 && quantity.units[std::size_t(i)].isRootCandidate())
            m_root = i;
    }
    if (m_root < 0)
        throw Exception(String(translate("UnitGraph: Root (identity scaled) unit not defined for quantity '%1' (\"%2\")"))
                            .arg(quantity.id)
                            .arg(quantity.displayName()));
    for (int i = 0; i < n; ++i) {
        if (i == m_root)
            continue;
        const Unit& u = quantity.units[std::size_t(i)];
        int parent = m_root;
        if (!u.base.empty()) {
            const UnitID want(u.base, u.id.quantity);
            parent = -1;
            for (int j = 0; j < n && parent < 0; ++j)
                if (quantity.units[std::size_t(j)].id == want)
                    parent = j;
            if (parent < 0)
                throw Exception(String(translate("UnitGraph: Relative unit '%0' not found for quantity '%1' (\"%2\")"))
                                    .arg(want.toString())
                                    .arg(quantity.id)
                                    .arg(quantity.displayName()));
        }
        Node& node = m_nodes[std::size_t(i)];
        node.parent = parent;
        node.nextSibling = m_nodes[std::size_t(parent)].firstChild;
        m_nodes[std::size_t(parent)].firstChild = i;
    }
}

int UnitGraph::nodeOf(const Unit& unit) const
{
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].unit == &unit)
            return int(i);
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].unit->id == unit.id)
            return int(i);
    return -1;
}

void UnitGraph::spread(int node, int source)
{
    // Iterative so that a long chain of relative units cannot exhaust the stack.
    std::vector<int> pending{node};
    while (!pending.empty()) {
        const int p = pending.back();
        pending.pop_back();
        if (p == source)
            continue;
        const std::uint32_t d = m_nodes[std::size_t(p)].distance + 1;
        const int parent = m_nodes[std::size_t(p)].parent;
        if (parent >= 0 && m_nodes[std::size_t(parent)].distance > d) {
            m_nodes[std::size_t(parent)].distance = d;
            pending.push_back(parent);
        }
        for (int c = m_nodes[std::size_t(p)].firstChild; c >= 0; c = m_nodes[std::size_t(c)].nextSibling) {
            if (m_nodes[std::size_t(c)].distance > d) {
                m_nodes[std::size_t(c)].distance = d;
                pending.push_back(c);
            }
        }
    }
}

void UnitGraph::pathConversion(const Unit& from, const Unit& to, UnitConversion& conversion)
{
    const int source = nodeOf(from);
    const int target = nodeOf(to);
    const String loop = translate("UnitGraph::pathConversion: Infinite loop detected converting %0 to %1");
    if (source < 0 || target < 0)
        throw Exception(String(loop).arg(from.id.toString()).arg(to.id.toString()));
    for (Node& n : m_nodes)
        n.distance = std::numeric_limits<std::uint32_t>::max();
    m_nodes[std::size_t(target)].distance = 0;
    spread(target, source);

    int current = source;
    const int limit = m_quantity.unitCount() + 1;
    for (int steps = 0; current != target; ++steps) {
        if (steps >= limit)
            throw Exception(String(loop).arg(from.id.toString()).arg(to.id.toString()));
        const Node& node = m_nodes[std::size_t(current)];
        int next = node.parent >= 0 ? node.parent : node.firstChild;
        for (int c = node.firstChild; c >= 0; c = m_nodes[std::size_t(c)].nextSibling)
            if (next < 0 || m_nodes[std::size_t(c)].distance < m_nodes[std::size_t(next)].distance)
                next = c;
        if (next < 0)
            throw Exception(String(loop).arg(from.id.toString()).arg(to.id.toString()));
        if (next == node.parent)
            conversion = UnitConversion::compose(m_nodes[std::size_t(current)].unit->relative.inverse(), conversion);
        else
            conversion = UnitConversion::compose(m_nodes[std::size_t(next)].unit->relative, conversion);
        current = next;
    }
}

} // namespace orvo::units
