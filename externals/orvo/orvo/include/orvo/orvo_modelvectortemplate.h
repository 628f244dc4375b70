#pragma once
// One-column views of a container owned elsewhere. The owner calls notifyChanged() (or, for
// the list view, refresh()) after changing the container.

#include <list>
#include <type_traits>
#include <vector>

#include "orvo/orvo_model.h"

namespace orvo {

/// The text of a row: Strings and text-like items as they are, numbers in decimal.
template <class Item>
String modelItemText(const Item& item)
{
    if constexpr (std::is_arithmetic_v<Item>)
        return String() << item;
    else
        return String(item);
}

/// The untyped answers of both templates.
class ModelOneColumnCore : public Model
{
public:
    explicit ModelOneColumnCore(const String& header = String()) : m_header(header) {}
    ~ModelOneColumnCore() override;

    const String& header() const noexcept
    {
        return m_header;
    }
    void setHeader(const String& header)
    {
        m_header = header;
    }

    String text(const ModelIndex& index, int role = RoleDisplay) const override;
    int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    String columnName(int column, const ModelIndex& parent = ModelIndex::invalid()) const override;

protected:
    virtual int size() const = 0;
    virtual String rowText(int row) const = 0;

private:
    String m_header;
};

template <class Item>
class ModelVectorTemplate : public ModelOneColumnCore
{
public:
    explicit ModelVectorTemplate(const std::vector<Item>* items = nullptr, const String& header = String())
        : ModelOneColumnCore(header), m_items(items)
    {
    }
    void setContainer(const std::vector<Item>* items) noexcept
    {
        m_items = items;
    }

protected:
    int size() const override
    {
        return m_items ? int(m_items->size()) : 0;
    }
    String rowText(int row) const override
    {
        return modelItemText((*m_items)[std::size_t(row)]);
    }

private:
    const std::vector<Item>* m_items;
};

template <class Item>
class ModelListTemplate : public ModelOneColumnCore
{
public:
    explicit ModelListTemplate(const std::list<Item>* items = nullptr, const String& header = String())
        : ModelOneColumnCore(header), m_list(items)
    {
        fill();
    }
    void setContainer(const std::list<Item>* items)
    {
        m_list = items;
        refresh();
    }
    /// Re-reads the list's order, then notifyChanged().
    void refresh()
    {
        fill();
        notifyChanged();
    }

protected:
    int size() const override
    {
        return int(m_rows.size());
    }
    String rowText(int row) const override
    {
        return modelItemText(*m_rows[std::size_t(row)]);
    }

private:
    void fill()
    {
        m_rows.clear();
        if (!m_list)
            return;
        m_rows.reserve(m_list->size());
        for (const Item& i : *m_list)
            m_rows.push_back(&i);
    }

    const std::list<Item>* m_list;
    std::vector<const Item*> m_rows;
};

} // namespace orvo
