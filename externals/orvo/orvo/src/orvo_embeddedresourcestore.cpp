#include "orvo/orvo_embeddedresourcestore.h"

#include <algorithm>

#include "orvo/platform/resources.h"

namespace orvo {

namespace {

std::vector<EmbeddedResourceRow>& programTable()
{
    static std::vector<EmbeddedResourceRow> rows;
    return rows;
}

} // namespace

EmbeddedResourceStore& EmbeddedResourceStore::instance()
{
    static EmbeddedResourceStore store;
    return store;
}

void EmbeddedResourceStore::addTableRow(const EmbeddedResourceRow& row)
{
    programTable().push_back(row);
}

void EmbeddedResourceStore::registerAll()
{
    const auto& rows = programTable();
    registerRows(rows.data(), rows.size());
}

void EmbeddedResourceStore::registerRows(const EmbeddedResourceRow* rows, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const auto& row = rows[i];
        EmbeddedResource entry{row.kind, row.fileName, row.scale, nullptr, 0};
        if (!platform::findRawResource(row.resourceName, entry.data, entry.size))
            continue;
        add(std::move(entry));
    }
}

void EmbeddedResourceStore::add(EmbeddedResource entry)
{
    auto& entries = m_kinds[entry.kind][entry.fileName];
    const auto at = std::lower_bound(entries.begin(), entries.end(), entry.scale,
                                     [](const EmbeddedResource& e, int s) { return e.scale < s; });
    if (at != entries.end() && at->scale == entry.scale)
        *at = std::move(entry);
    else
        entries.insert(at, std::move(entry));
}

const std::vector<EmbeddedResource>* EmbeddedResourceStore::find(const std::string& kind, const std::string& fileName) const
{
    const auto k = m_kinds.find(kind);
    if (k == m_kinds.end())
        return nullptr;
    const auto f = k->second.find(fileName);
    return f == k->second.end() ? nullptr : &f->second;
}

const EmbeddedResource* EmbeddedResourceStore::find(const std::string& kind, const std::string& fileName, int scale) const
{
    const auto* entries = find(kind, fileName);
    if (!entries || entries->empty())
        return nullptr;
    const auto at = std::lower_bound(entries->begin(), entries->end(), scale,
                                     [](const EmbeddedResource& e, int s) { return e.scale < s; });
    return at == entries->end() ? &entries->back() : &*at;
}

} // namespace orvo
