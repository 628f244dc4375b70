#pragma once
// A model grid's column widths kept by the columns' tags (what the model gives for the header
// row in role 12) instead of their positions, so that the widths follow the columns when a
// model shows another set or order of them. Untagged columns are left alone.

#include <map>
#include <memory>

#include "orvo/orvo_string.h"

namespace orvo {

class Archive;
class SettingsProperty;

namespace gui::wx {
class AbstractModelGrid;
}

class TaggedGridColumnWidths
{
public:
    using Grid = gui::wx::AbstractModelGrid;

    /// -1 without a model or when the model gives no tag of 0 or more.
    static int tagOf(const Grid& grid, int column);

    void capture(Grid& grid);
    void apply(Grid& grid) const;
    /// The element with the attributes "total" and "w" (tag:width pairs); storing an empty map
    /// writes nothing. Loading applies the widths read; a bad tag or width throws.
    void serialize(const String& elementName, Grid& grid, Archive& archive);
    /// The grid's current widths as a "tagged_cols" element.
    String toText(Grid& grid);
    /// Damaged text changes the grid not at all.
    void fromText(Grid& grid, const String& text);
    /// The property must not outlive the grid.
    static std::shared_ptr<SettingsProperty> settings(const String& key, Grid& grid);

    const std::map<int, double>& widths() const
    {
        return m_widths;
    }
    bool empty() const
    {
        return m_widths.empty();
    }
    void clear()
    {
        m_widths.clear();
    }

private:
    std::map<int, double> m_widths;
};

} // namespace orvo
