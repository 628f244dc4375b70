#pragma once
// An editable list for any dialog or panel: a model grid with an optional column header,
// sorting and type-to-find, and Add, Remove, Up, Down and help buttons, laid out in a sizer
// the owner places. Not a window: the owner keeps the editor as long as the grid, and can keep
// the column widths and the sort in the user settings through stateSetting.

#include <memory>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_gui_taggedgridcolumnwidths.h"
#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_modelselection.h"
#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_string.h"

class wxBoxSizer;
class wxWindow;

namespace orvo {
class Archive;
class Model;
class ModelProxySort;
class SettingsProperty;
} // namespace orvo

namespace orvo::gui::wx {

class AbstractModelGrid;
class Button;
class GridCellRenderer;
class GridKbdFindController;
class HeaderView;

class GenericModelEditor
{
public:
    enum Options : int {
        AddButton = 0x1,
        RemoveButton = 0x2,
        UpButton = 0x4,
        DownButton = 0x8,
        HelpButton = 0x10,
        ColumnHeader = 0x20,
        Sorting = 0x40,
        TypeToFind = 0x80,
        RemoveRemovesRows = 0x100,
        AddAsksModel = 0x200,
        PlainGrid = 0x400,
        TypingEdits = 0x800,
        ButtonsBelow = 0x1000,
        StretchLastColumn = 0x2000,
        UpDownDoNothing = 0x4000,
        ButtonsAbove = 0x8000,
        IconsWithText = 0x10000,
    };

    GenericModelEditor();
    virtual ~GenericModelEditor();
    GenericModelEditor(const GenericModelEditor&) = delete;
    GenericModelEditor& operator=(const GenericModelEditor&) = delete;

    /// For editors constructed afterwards.
    static void setDefaultAddRemoveIcons(const Icon& add, const Icon& remove);
    static void setDefaultUpDownIcons(const Icon& up, const Icon& down);

    /// Before create.
    void setAddRemoveIcons(const Icon& add, const Icon& remove);
    void setUpDownIcons(const Icon& up, const Icon& down);
    void setHelpIcon(const Icon& icon);

    /// Creates the grid and the buttons in the parent; the returned sizer is the owner's to place.
    wxBoxSizer* create(wxWindow* parent, int options);
    void setModel(Model* model);
    Model* rootModel() const;
    void setCellRenderer(const RCPtr<GridCellRenderer>& renderer);
    void updateButtons();
    /// The column widths, tagged widths and sort as the text of an XML element "ge".
    std::shared_ptr<SettingsProperty> stateSetting(const String& key);
    String stateText();
    /// Text that cannot be read leaves the grid as far as it got.
    void setStateText(const String& text);

    AbstractModelGrid* grid() const
    {
        return m_grid.get();
    }
    HeaderView* header() const;
    ModelProxySort* sortProxy() const
    {
        return m_sortProxy.get();
    }
    wxBoxSizer* sizer() const
    {
        return m_sizer;
    }
    wxBoxSizer* buttonSizer() const
    {
        return m_buttonSizer;
    }
    int options() const
    {
        return m_options;
    }
    Button* addButton() const
    {
        return m_addButton;
    }
    Button* removeButton() const
    {
        return m_removeButton;
    }
    Button* upButton() const
    {
        return m_upButton;
    }
    Button* downButton() const
    {
        return m_downButton;
    }
    Button* helpButton() const
    {
        return m_helpButton;
    }
    TaggedGridColumnWidths& taggedWidths()
    {
        return m_taggedWidths;
    }

    bool enabled = true;
    bool addEnabled = true;
    bool removeEnabled = true;
    bool helpEnabled = true;

protected:
    virtual void onAdd();
    virtual void onRemove();
    virtual void onUp();
    virtual void onDown();

private:
    struct Slots;
    void serializeState(Archive& archive);
    void move(int offset);
    Button* makeButton(wxWindow* parent, const Icon& icon, const char* label, const char* tip, bool showLabel);
    bool headerShowsSort() const;

    wxBoxSizer* m_sizer = nullptr;
    wxBoxSizer* m_buttonSizer = nullptr;
    // The grid belongs to its parent window, which may go first.
    GuardedPtr<AbstractModelGrid> m_grid;
    std::unique_ptr<ModelProxySort> m_sortProxy;
    std::unique_ptr<GridKbdFindController> m_findController;
    GuardedPtr<HeaderView> m_header;
    int m_options = 0;
    Button* m_addButton = nullptr;
    Button* m_removeButton = nullptr;
    Button* m_upButton = nullptr;
    Button* m_downButton = nullptr;
    Button* m_helpButton = nullptr;
    Icon m_addIcon;
    Icon m_removeIcon;
    Icon m_upIcon;
    Icon m_downIcon;
    Icon m_helpIcon;
    ModelSelection m_rememberedRootSelection;
    TaggedGridColumnWidths m_taggedWidths;
    std::unique_ptr<Slots> m_slots;
};

} // namespace orvo::gui::wx
