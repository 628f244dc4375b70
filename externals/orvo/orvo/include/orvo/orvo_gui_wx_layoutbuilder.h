#pragma once
// Declaring a layout as one chained expression:
//   LayoutBuilder::vertical().item(list).add().item(buttons).proportion(0).add().ensureSizer();
// A container creates its sizer on first use; an item becomes a sizer item when added.

#include <wx/sizer.h>

#include "orvo/orvo_string.h"

class wxWindow;

namespace orvo::gui::wx {

class LayoutBuilder
{
public:
    class Item;
    class NestedStep;

    class Container
    {
    public:
        enum class Kind
        {
            Vertical,
            Horizontal,
            FlexGrid,
        };
        Container(Kind kind, int gap, wxSizer** out) : m_kind(kind), m_gap(gap), m_out(out) {}

        /// Creates the sizer on first use; a gap of -1 takes the default gap.
        wxSizer* ensureSizer(int defaultGap = -1);
        /// This container's own sizer item, for nesting it in another container.
        wxSizerItem* sizerItem(int defaultGap, int proportion, int flags, int border, wxObject* userData);

        Item item(wxWindow* window);
        /// A new Label of the parent with the text.
        Item label(wxWindow* parent, const String& text);
        Item spacer(const wxSize& size);
        Item nested(Container& inner);

        /// Makes the growable column and row growable (negative = none); finishes a flex grid.
        Container& setGrowable();

        Kind kind() const
        {
            return m_kind;
        }
        wxSizer* sizer() const
        {
            return m_sizer;
        }

    private:
        friend class LayoutBuilder;
        friend class Item;
        friend class NestedStep;
        Kind m_kind;
        int m_gap;
        wxSizer** m_out;
        int m_rows = 0;
        int m_columns = 0;
        int m_hgap = -1;
        int m_growableColumn = -1;
        int m_growableRow = -1;
        wxSizer* m_sizer = nullptr;
        wxSizerItem* m_ownItem = nullptr;
    };

    class Item
    {
    public:
        Item& proportion(int value)
        {
            m_proportion = value;
            return *this;
        }
        Item& flags(int value)
        {
            m_flags = value;
            return *this;
        }
        Item& border(int value)
        {
            m_border = value;
            return *this;
        }
        Item& userData(wxObject* value)
        {
            m_userData = value;
            return *this;
        }
        Item& out(wxSizerItem** value)
        {
            m_out = value;
            return *this;
        }
        /// Appends the item to its container (a vertical box drops wxALIGN_CENTER_VERTICAL).
        Container& add();

    private:
        friend class Container;
        explicit Item(Container& container) : m_container(container) {}

        Container& m_container;
        wxWindow* m_window = nullptr;
        Container* m_nested = nullptr;
        bool m_isSpacer = false;
        wxSize m_spacer;
        int m_proportion = 1;
        int m_flags = wxEXPAND;
        int m_border = 0;
        wxObject* m_userData = nullptr;
        wxSizerItem** m_out = nullptr;
    };

    /// Adds a window to a container whose own sizer item is placed in an outer layout; the
    /// container's sizer is made on the first step, with the step's gap when it has none.
    class NestedStep
    {
    public:
        NestedStep(Container& parent, wxWindow* window, int proportion = 0, int flags = 0, int border = 0,
                   wxObject* userData = nullptr, wxSizerItem** out = nullptr)
            : m_parent(parent), m_window(window), m_proportion(proportion), m_flags(flags), m_border(border),
              m_userData(userData), m_out(out)
        {
        }
        /// The parent's own item (proportion 1; flags and border count on the first call only).
        wxSizerItem* add(int gap, int unused, int flags, int border, int unused2);

    private:
        Container& m_parent;
        wxWindow* m_window;
        int m_proportion;
        int m_flags;
        int m_border;
        wxObject* m_userData;
        wxSizerItem** m_out;
    };

    static Container vertical(int gap = -1, wxSizer** out = nullptr);
    static Container horizontal(int gap = -1, wxSizer** out = nullptr);
    static Container flexGrid(int rows, int columns, int vgap = -1, int hgap = -1, int growableColumn = -1,
                              int growableRow = -1, wxSizer** out = nullptr);
};

/// A vertical sizer holding the item with proportion 1, expanded with the border on all sides,
/// set as the window's sizer.
void WrapInSizer(wxWindow* window, int border, wxWindow* item);
void WrapInSizer(wxWindow* window, int border, wxSizer* item);
void WrapInSizerExpanded(wxWindow* window, wxWindow* item);
void AddExpanded(wxSizer* sizer, int border, wxWindow* item);
void AddExpanded(wxSizer* sizer, int border, wxSizer* item);
/// Two windows side by side, separated by the default margin.
wxSizer* LayoutPair(wxWindow* first, wxWindow* second);

} // namespace orvo::gui::wx
