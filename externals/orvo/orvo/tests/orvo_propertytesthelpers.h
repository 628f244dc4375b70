#pragma once
// Shared by the property tests: an owner of values and a small structured archive in memory.

#include <map>
#include <memory>
#include <vector>

#include "orvo/orvo_archive.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_string.h"

namespace orvo::test {

struct PropertyOwner : GuardedObject
{
    double gain = 0.0;
    int count = 0;
    String label;
};

/// Elements with attributes; reading enters the first child of a name (enough for these tests).
class MemoryArchive : public Archive
{
public:
    struct Element
    {
        String name;
        std::map<String, String> attributes;
        std::vector<std::unique_ptr<Element>> children;
        Element* parent = nullptr;
        const Element* child(const String& n) const
        {
            for (const auto& c : children)
                if (c->name == n)
                    return c.get();
            return nullptr;
        }
    };

    explicit MemoryArchive(std::uint32_t mode) : Archive(mode), m_current(&root) {}

    bool isStructured() const override
    {
        return true;
    }
    bool beginElement(const wchar_t* name) override
    {
        if (isLoading()) {
            for (const auto& c : m_current->children)
                if (c->name == name) {
                    m_current = c.get();
                    return true;
                }
            ++m_missing;
            return false;
        }
        auto e = std::make_unique<Element>();
        e->name = name;
        e->parent = m_current;
        m_current->children.push_back(std::move(e));
        m_current = m_current->children.back().get();
        return true;
    }
    void endElement() override
    {
        if (m_missing > 0)
            --m_missing;
        else if (m_current->parent)
            m_current = m_current->parent;
    }
    bool beginAttribute(const wchar_t* name) override
    {
        m_attribute = name;
        return !isLoading() || m_current->attributes.count(m_attribute) != 0;
    }
    void endAttribute() override
    {
        m_attribute.clear();
    }
    void readString(String& text) override
    {
        text = m_current->attributes[m_attribute];
    }
    void writeString(const String& text) override
    {
        m_current->attributes[m_attribute] = text;
    }
    /// Starts reading from the root again.
    void rewindForLoading()
    {
        m_loading = true;
        m_current = &root;
    }

    Element root;

private:
    Element* m_current;
    String m_attribute;
    int m_missing = 0;
};

} // namespace orvo::test
