#pragma once
// What a tab shows and what it stands for: the content of a page (a window or a sizer) and the
// descriptor that tab bars, tab controls and the tab sidebar keep for each page.

#include <functional>

#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_string.h"

class wxSizer;
class wxWindow;

namespace orvo::gui::wx {

class TabContent
{
public:
    TabContent() = default;
    TabContent(wxWindow* window) : isWindow(window != nullptr), pointer(window) {}
    TabContent(wxSizer* sizer) : isWindow(false), pointer(sizer) {}

    friend bool operator==(const TabContent& a, const TabContent& b)
    {
        return a.isWindow == b.isWindow && a.pointer == b.pointer;
    }

    bool isEmpty() const
    {
        return pointer == nullptr;
    }
    /// The pointer only when the content is a window (a sizer) of it.
    wxWindow* window() const;
    wxSizer* sizer() const;
    /// Shows the window or the sizer's items.
    void show(bool show) const;
    /// Equal, or the other lies inside this content (windows and nested sizers searched).
    bool contains(const TabContent& other) const;
    /// The text of the tool tip set on the content's window, or an empty text.
    static String toolTipOf(const TabContent& content);

    bool isWindow = false;
    void* pointer = nullptr;
};

/// The descriptor of a page; a tab keeps its own copy, whose content is the tab's key.
class TabPage
{
public:
    TabPage() = default;
    TabPage(const String& title) : title(title) {}
    TabPage(const wchar_t* title) : title(title) {}
    TabPage(const Icon& icon) : icon(icon) {}

    String title;
    Icon icon;
    String iconName;
    bool iconOnRight = false;
    String toolTip;
    String description;
    TabContent content;
    /// Read by the tab control: whether its close button may close the page.
    int closable = 1;
    /// Makes the page's content on first use (the tab sidebar).
    std::function<TabContent()> handler;
    /// The tab sidebar draws a warning over the icon.
    bool warning = false;
    /// Rows of the tab sidebar whose page is not shown are hidden from its list.
    bool shown = true;
    int tag = 0;
    String extra;
};

} // namespace orvo::gui::wx
