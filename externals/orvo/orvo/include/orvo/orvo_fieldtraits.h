#pragma once
// Column definitions of the container and tree models: names, widths, flags and the callbacks
// that read, write and colour one item's cell. The role rules live in the untyped base.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "orvo/orvo_modelindex.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_variant.h"

class wxWindow;
class wxRect;

namespace orvo {

class Model;
namespace gui::wx {
struct GridCellRenderInfo;
}

/// What a column's drawing callback is given: the grid window, the cell's index in the model
/// of the columns, and the cell being drawn.
struct FieldTraitsDrawParams
{
    wxWindow* window = nullptr;
    ModelIndex index;
    gui::wx::GridCellRenderInfo* cell = nullptr;
};

/// What a column's editor callback is given.
struct FieldTraitsEditorParams
{
    Model* model = nullptr;
    wxWindow* parent = nullptr;
    ModelIndex index;
    const wxRect* position = nullptr;
    Variant extra;
    bool isPlaceholder = false;
    int editorKind = -1;
};

class FieldTraitsColumnBase
{
public:
    FieldTraitsColumnBase() = default;
    explicit FieldTraitsColumnBase(const String& name) : m_name(name) {}

    String name() const;
    void setName(const String& name)
    {
        m_name = name;
    }
    void setNameFunction(std::function<String()> f)
    {
        m_nameFunction = std::move(f);
    }
    const String& description() const noexcept
    {
        return m_description;
    }
    void setDescription(const String& text)
    {
        m_description = text;
    }
    /// -1 when not set.
    int width() const noexcept
    {
        return m_width;
    }
    void setWidth(int width) noexcept
    {
        m_width = width;
    }
    /// Always combined with 7 when no flags callback is set.
    void setFixedFlags(std::uint32_t flags) noexcept
    {
        m_fixedFlags = flags;
    }
    std::uint32_t fixedFlags() const noexcept
    {
        return m_fixedFlags | 7u;
    }
    /// -1: the traits' default kind.
    int editorKind() const noexcept
    {
        return m_editorKind;
    }
    void setEditorKind(int kind) noexcept
    {
        m_editorKind = kind;
    }

    /// Role 5 the name, role 6 the description, role 12 the width, otherwise empty.
    Variant headerData(int role) const;

private:
    String m_name;
    std::function<String()> m_nameFunction;
    String m_description;
    int m_width = -1;
    std::uint32_t m_fixedFlags = 0;
    int m_editorKind = -1;
};

[[noreturn]] void throwNoDisplayText();

template <class Item>
class FieldTraitsColumn : public FieldTraitsColumnBase
{
public:
    using TextFunction = std::function<String(const Item&)>;
    using GetDataFunction = std::function<Variant(const Item&, int role)>;
    using GetDataRoleFunction = std::function<Variant(const Item&)>;
    using SetDataFunction = std::function<bool(Item&, const Variant&, int role)>;
    using SetDataRoleFunction = std::function<bool(Item&, const Variant&)>;
    using ColourFunction = std::function<bool(const Item&, std::uint32_t& colour)>;
    using FlagsFunction = std::function<std::uint32_t(const Item&)>;
    using EditorFunction = std::function<wxWindow*(const FieldTraitsEditorParams&, const Item&)>;
    /// Writes the editor's value into a real row's item; true when it changed the item.
    using EditorCommitFunction = std::function<bool(wxWindow* editor, Item&)>;
    /// Draws the cell itself; true when it did, false leaves it to the default drawing.
    using DrawFunction = std::function<bool(const FieldTraitsDrawParams&, const Item&)>;
    /// The icon shown before the cell text, as a bitmap Variant; an empty Variant for none.
    using IconFunction = std::function<Variant(const Item&)>;

    using FieldTraitsColumnBase::FieldTraitsColumnBase;

    TextFunction displayText;
    TextFunction editText;
    std::map<int, TextFunction> roleTexts;
    GetDataFunction getData;
    std::map<int, GetDataRoleFunction> roleData;
    SetDataFunction setData;
    std::map<int, SetDataRoleFunction> roleSetters;
    std::map<int, ColourFunction> colours;
    FlagsFunction flags;
    EditorFunction editor;
    EditorCommitFunction commitEditor;
    DrawFunction draw;
    IconFunction icon;

    bool hasText(int role) const
    {
        if (role == 5)
            return bool(displayText);
        if (role == 6)
            return editText || displayText;
        return roleTexts.count(role) != 0;
    }
    String text(const Item& item, int role) const
    {
        if (role == 5)
            return displayText ? displayText(item) : String();
        if (role == 6) {
            if (editText)
                return editText(item);
            return displayText ? displayText(item) : String();
        }
        auto it = roleTexts.find(role);
        return it != roleTexts.end() && it->second ? it->second(item) : String();
    }
    Variant data(const Item& item, int role) const
    {
        if (getData)
            return getData(item, role);
        auto it = roleData.find(role);
        if (it != roleData.end() && it->second)
            return it->second(item);
        return role == 12 ? Variant(std::int32_t(width())) : Variant();
    }
    /// The data callbacks first; a text callback for the role answers otherwise.
    Variant editValue(const Item& item, int role) const
    {
        if (getData || roleData.count(role))
            return data(item, role);
        if (hasText(role))
            return Variant(text(item, role));
        return Variant();
    }
    bool set(Item& item, const Variant& value, int role) const
    {
        if (setData)
            return setData(item, value, role);
        auto it = roleSetters.find(role);
        return it != roleSetters.end() && it->second && it->second(item, value);
    }
    bool colour(const Item& item, int role, std::uint32_t& out) const
    {
        auto it = colours.find(role);
        return it != colours.end() && it->second && it->second(item, out);
    }
    std::uint32_t itemFlags(const Item& item) const
    {
        return flags ? flags(item) : fixedFlags();
    }
};

/// The columns of a model over Item. Traits types derive from it and add one member function
/// per column that fills that column's definition. Models keep a copy of the traits, so a
/// callback must not capture the traits object's `this`.
template <class Item>
class FieldTraits
{
public:
    using ItemType = Item;
    using Column = FieldTraitsColumn<Item>;

    int columnCount() const noexcept
    {
        return int(m_columns.size());
    }
    const Column* column(int c) const noexcept
    {
        return c >= 0 && c < int(m_columns.size()) ? &m_columns[std::size_t(c)] : nullptr;
    }
    Column& addColumn(const String& name)
    {
        return m_columns.emplace_back(name);
    }
    String columnName(int c) const
    {
        const Column* col = column(c);
        return col ? col->name() : String();
    }
    /// Throws InternalException when the column has no display text.
    String getDisplayText(int c, const Item& item) const
    {
        const Column* col = column(c);
        if (!col || !col->displayText)
            throwNoDisplayText();
        return col->displayText(item);
    }
    int defaultEditorKind() const noexcept
    {
        return m_defaultEditorKind;
    }
    void setDefaultEditorKind(int kind) noexcept
    {
        m_defaultEditorKind = kind;
    }

private:
    std::vector<Column> m_columns;
    int m_defaultEditorKind = 0;
};

} // namespace orvo
