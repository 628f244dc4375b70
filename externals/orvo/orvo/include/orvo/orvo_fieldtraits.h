#pragma once
// Column descriptors of the container and tree models: one ModelTraitsColumn per column, kept
// in display order by the column set ModelTraitsBase that every traits type derives from. The
// container model answers each cell question (text, value, flags, colour, header, editor,
// icon) by asking the descriptor of the cell's column, in a fixed order: the general
// callback, then the per-role callback, then the built-in default.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "orvo/orvo_modeleditorfactory.h"
#include "orvo/orvo_modelindex.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_variant.h"

class wxWindow;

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
struct ModelTraitsEditorRequest
{
    Model* model = nullptr;
    wxWindow* parent = nullptr;
    ModelIndex index;
    gui::wx::ModelEditorStyle style;
    ModelEditorHost* host = nullptr;
    /// The row is one past the last row: a new entry; the item is then a temporary.
    bool isNewRow = false;
    /// The column's editor style, or the column set's default.
    int editorStyle = -1;
};
using FieldTraitsEditorParams = ModelTraitsEditorRequest;

[[noreturn]] void throwNoDisplayText();
/// True for the null and the empty Variant: a callback that gives one did not answer.
bool isUnanswered(const Variant& value);

template <class Item>
struct ModelTraitsColumn
{
    using TextFunction = std::function<String(const Item&)>;
    using DataFunction = std::function<Variant(const Item&, const ModelIndex&, int role)>;
    using SetDataFunction = std::function<bool(Item&, const ModelIndex&, const Variant&, int role)>;
    using DataRoleFunction = std::function<Variant(const Item&)>;
    using SetDataRoleFunction = std::function<bool(Item&, const Variant&)>;
    using ColourFunction = std::function<bool(const Item&, std::uint32_t& colour)>;
    using FlagsFunction = std::function<std::uint32_t(const Item&)>;
    using EditorFunction = std::function<wxWindow*(const ModelTraitsEditorRequest&, const Item&)>;
    /// Writes the editor's value into a real row's item; true when it changed the item.
    using EditorCommitFunction = std::function<bool(wxWindow* editor, Item&)>;
    /// Draws the cell itself; true when it did, false leaves it to the default drawing.
    using DrawFunction = std::function<bool(const FieldTraitsDrawParams&, const Item&)>;

    ModelTraitsColumn() = default;
    explicit ModelTraitsColumn(const String& columnName) : name(columnName) {}

    String name;
    String headerToolTip;
    int traitsValue = -1;
    String traitsText;
    /// Identifies the column whatever its position (role 12); -1 untagged.
    int tag = -1;
    /// OR-ed into the default flags 7 (0x20 makes a check-box column).
    std::uint32_t extraFlags = 0;
    std::function<String()> headerText;
    TextFunction text;
    TextFunction toolTip;
    FlagsFunction flagsOf;
    std::map<int, TextFunction> textByRole;
    DataFunction dataOf;
    SetDataFunction setDataOf;
    std::function<Variant(int role)> headerData;
    std::map<int, DataRoleFunction> dataByRole;
    std::map<int, SetDataRoleFunction> setDataByRole;
    std::map<int, ColourFunction> colourByRole;
    /// -1 takes the column set's default.
    int editorStyle = -1;
    /// The renderer draws the cell's icon (roles 10 and 11) in this column.
    bool hasIcon = false;
    EditorFunction createEditor;
    std::function<void()> extraCallback;
    EditorCommitFunction commitEditor;
    DrawFunction draw;
};

template <class Item>
using FieldTraitsColumn = ModelTraitsColumn<Item>;

/// The columns of a model over Item. Traits types derive from it and fill their columns in
/// their constructor. Models keep a copy of the traits, so a callback must not capture the
/// traits object's `this`.
template <class Item>
class ModelTraitsBase
{
public:
    using ItemType = Item;
    using Column = ModelTraitsColumn<Item>;

    std::vector<Column> columns;
    int defaultEditorStyle = 0;
    /// The background of highlighted rows (flag 0x40); empty when the traits set none.
    std::function<bool(std::uint32_t& colour)> highlightColour;
    /// Editors the traits keep: an ended edit only hides them.
    std::vector<wxWindow*> reusableEditors;

    int columnCount() const noexcept
    {
        return int(columns.size());
    }
    const Column* column(int c) const noexcept
    {
        return c >= 0 && c < int(columns.size()) ? &columns[std::size_t(c)] : nullptr;
    }
    Column& addColumn(const String& name)
    {
        return columns.emplace_back(name);
    }

    String columnName(int c) const
    {
        const Column* col = column(c);
        if (!col)
            return String();
        return col->headerText ? col->headerText() : col->name;
    }
    Variant headerValue(int c, int role) const
    {
        const Column* col = column(c);
        if (!col)
            return Variant();
        switch (role) {
        case 5:
            return Variant(columnName(c));
        case 6:
            return Variant(col->headerToolTip);
        case 12:
            return Variant(std::int32_t(col->tag));
        default:
            return Variant();
        }
    }
    Variant headerRowValue(int c, int role) const
    {
        const Column* col = column(c);
        if (col && col->headerData) {
            Variant v = col->headerData(role);
            if (!isUnanswered(v))
                return v;
        }
        if (role == 12)
            return Variant(std::int32_t(col ? col->tag : -1));
        return Variant();
    }
    std::uint32_t flags(const Item& item, const ModelIndex& index) const
    {
        const Column* col = column(index.column());
        if (!col)
            return 7u;
        return col->flagsOf ? col->flagsOf(item) : (col->extraFlags | 7u);
    }
    String text(const Item& item, const ModelIndex& index, int role) const
    {
        const Column* col = column(index.column());
        if (!col)
            return String();
        if (role == 5) {
            if (col->text)
                return col->text(item);
            return value(item, index, 13).toString();
        }
        if (role == 6)
            return col->toolTip ? col->toolTip(item) : text(item, index, 5);
        const auto it = col->textByRole.find(role);
        return it != col->textByRole.end() && it->second ? it->second(item) : String();
    }
    Variant value(const Item& item, const ModelIndex& index, int role) const
    {
        const Column* col = column(index.column());
        if (col && col->dataOf) {
            Variant v = col->dataOf(item, index, role);
            if (!isUnanswered(v))
                return v;
        }
        if (col) {
            const auto it = col->dataByRole.find(role);
            if (it != col->dataByRole.end() && it->second)
                return it->second(item);
        }
        if (role == 12)
            return Variant(std::int32_t(col ? col->tag : -1));
        return Variant();
    }
    /// The value a cell hands an editor or a sort: the data callbacks first, else a text
    /// callback for the role.
    Variant editValue(const Item& item, const ModelIndex& index, int role) const
    {
        const Column* col = column(index.column());
        if (!col)
            return Variant();
        Variant v = value(item, index, role);
        if (!isUnanswered(v))
            return v;
        const bool hasText = role == 5 ? bool(col->text) : role == 6 ? bool(col->toolTip || col->text)
                                                                      : col->textByRole.count(role) != 0;
        return hasText ? Variant(text(item, index, role)) : Variant();
    }
    bool setValue(Item& item, const ModelIndex& index, const Variant& v, int role) const
    {
        const Column* col = column(index.column());
        if (!col)
            return false;
        if (col->setDataOf && col->setDataOf(item, index, v, role))
            return true;
        const auto it = col->setDataByRole.find(role);
        return it != col->setDataByRole.end() && it->second && it->second(item, v);
    }
    bool cellColour(const Item& item, const ModelIndex& index, int role, std::uint32_t& out) const
    {
        const Column* col = column(index.column());
        if (col) {
            const auto it = col->colourByRole.find(role);
            if (it != col->colourByRole.end() && it->second)
                return it->second(item, out);
        }
        if (role == 16 && highlightColour && (flags(item, index) & 0x40u) != 0)
            return highlightColour(out);
        return false;
    }
    /// The icon value (role 11 for an expanded row when it gives one, else role 10).
    Variant cellIcon(const Item& item, const ModelIndex& index, bool expanded) const
    {
        const Column* col = column(index.column());
        if (!col)
            return Variant();
        if (expanded) {
            const auto it = col->dataByRole.find(11);
            if (it != col->dataByRole.end() && it->second) {
                Variant v = it->second(item);
                if (!isUnanswered(v))
                    return v;
            }
        }
        const auto it = col->dataByRole.find(10);
        return it != col->dataByRole.end() && it->second ? it->second(item) : Variant();
    }
    int editorStyleOf(int c) const
    {
        const Column* col = column(c);
        return !col || col->editorStyle == -1 ? defaultEditorStyle : col->editorStyle;
    }
    bool isReusableEditor(const wxWindow* editor) const
    {
        for (const wxWindow* w : reusableEditors)
            if (w == editor)
                return true;
        return false;
    }
    /// The sort key of a cell; throws InternalException without a display text.
    String getDisplayText(int c, const Item& item) const
    {
        const Column* col = column(c);
        if (!col || !col->text)
            throwNoDisplayText();
        return col->text(item);
    }
};

template <class Item>
using FieldTraits = ModelTraitsBase<Item>;

} // namespace orvo
