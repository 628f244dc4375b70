#include "teskcore/portinfolist.h"

namespace teskcore {

PortInfoTraits::PortInfoTraits()
{
    addColumn("Name").text = [](const PortInfoPtr& p) { return p ? p->name() : orvo::String(); };
    addColumn("Type").text = [](const PortInfoPtr& p) {
        if (!p)
            return orvo::String();
        return p->typeText().empty() ? portTypeText(p->kind()) : p->typeText();
    };
}

PortInfoList::PortInfoList() = default;

PortInfoList::~PortInfoList() = default;

void PortInfoList::assignRows(const PortInfoList& other)
{
    auto& rows = container();
    const int n = int(rows.size());
    while (!rows.empty())
        rows.pop_back();
    if (n > 0)
        emitRowsRemoved(orvo::ModelIndex::invalid(), 0, n - 1);
    const int m = other.count();
    for (int i = 0; i < m; ++i)
        rows.push_back(other.item(i));
    if (m > 0)
        emitRowsInserted(orvo::ModelIndex::invalid(), 0, m - 1);
    notifyChanged();
}

} // namespace teskcore

EcuSimStringsTraits::EcuSimStringsTraits(TextFunction name)
{
    addColumn("String").text = [name](orvocom::EcuString* const& s) {
        return name && s ? name(s) : orvo::String();
    };
}
