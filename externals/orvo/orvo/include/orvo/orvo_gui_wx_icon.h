#pragma once
// An icon of the GUI framework: a shared image source and the icon name. Copies share the source.

#include <memory>

#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

class IconSource;

class Icon
{
public:
    Icon() = default;
    Icon(std::shared_ptr<IconSource> source, const String& name) : m_source(std::move(source)), m_name(name) {}

    const std::shared_ptr<IconSource>& source() const
    {
        return m_source;
    }
    const String& name() const
    {
        return m_name;
    }
    /// No source and no name.
    bool isEmpty() const
    {
        return !m_source && m_name.empty();
    }

private:
    std::shared_ptr<IconSource> m_source;
    String m_name;
};

} // namespace orvo::gui::wx
