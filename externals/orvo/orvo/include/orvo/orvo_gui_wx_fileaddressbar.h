#pragma once
// The breadcrumb location bar above the file browser: the location's icon, its folders as
// clickable crumbs with subfolder menus, a drop-down of the location tree, and an edit with
// completions for a typed path. The owner hears of a new location through navigated.

#include <functional>
#include <memory>
#include <vector>

#include <wx/panel.h>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_shellpath.h"
#include "orvo/orvo_signal.h"

class wxDC;

namespace orvo {
class Model;
}

namespace orvo::gui::wx {

class TextEdit;
class FileAddressBarPrivate;

enum AddressBarPart : int
{
    AddressBarNone = 0,
    AddressBarIcon = 1,
    AddressBarLeftArrow = 2,
    AddressBarCrumbText = 3,
    AddressBarCrumbArrow = 4,
    AddressBarDropButton = 5,
};

struct AddressBarHit
{
    int part = AddressBarNone;
    int index = -1;
    bool operator==(const AddressBarHit&) const = default;
};

/// One folder of the location as the bar shows it.
struct FileAddressBarCrumb
{
    ShellPath path;
    String name;
    int x = 0;
    int textWidth = 0;
    int totalWidth = 0;
    bool visible = false;
    int textHovered = 0;
    int textActive = 0;
    int arrowHovered = 0;
    int arrowActive = 0;
};

/// Fixed sizes of the bar's parts, in pixels.
struct AddressBarMetrics
{
    static constexpr int kIconWidth = 19;
    static constexpr int kLeftArrowWidth = 12;
    static constexpr int kDropWidth = 15;
    static constexpr int kCrumbPadding = 20;
};

/// Places the crumbs (root first) for a client width: the ones nearest the location that fit
/// are visible, the location's own crumb always.
void LayoutAddressBarCrumbs(std::vector<FileAddressBarCrumb>& crumbs, int clientWidth,
                            const std::function<int(const String&)>& textWidth);
AddressBarHit HitTestAddressBar(const std::vector<FileAddressBarCrumb>& crumbs, int x, int clientWidth);
/// The hover (a) or active (b) highlight of a part; nothing when both are 0.
void DrawAddressBarHighlight(wxDC& dc, const wxRect& rect, double a, double b);
/// The right-pointing (4 x 7) or down-pointing (7 x 4) triangle, black or #F1F1F1 when dark.
wxBitmap AddressBarGlyph(bool down, bool dark);

class FileAddressBar : public wxPanel, public GuardedObject
{
public:
    explicit FileAddressBar(wxWindow* parent);
    ~FileAddressBar() override;

    Signal<const ShellPath&> navigated;

    /// Shows the location without emitting.
    void setPath(const ShellPath& path);
    /// setPath, then navigated.
    void navigate(const ShellPath& path);
    const ShellPath& path() const
    {
        return m_path;
    }

    void startEdit();
    void endEdit();
    bool isEditing() const;
    TextEdit* edit() const
    {
        return m_edit;
    }
    /// Goes to a typed location, keeping the current route where it leads there.
    void navigateToTyped(const ShellPath& typed);

    /// The subfolder menu of a folder (null: the desktop) at an x of the bar; false when empty.
    bool showFolderMenu(const ItemIdList* folder, int anchorX);
    bool showCrumbMenu(int index);
    void showTreeDropDown();
    /// The open crumb menu or drop-down, or null.
    wxWindow* openMenu() const;
    wxWindow* dropWindow() const;
    /// The last tree and completion lists the workers delivered.
    Model* treeModel() const;
    Model* completionModel() const;

    const std::vector<FileAddressBarCrumb>& crumbs() const;
    AddressBarHit activePart() const;
    /// Lays out and draws the bar into a DC of the client size.
    void paint(wxDC& dc);

    void SetFocus() override;

protected:
    wxSize DoGetBestSize() const override;

private:
    friend class FileAddressBarPrivate;
    void onPaint(wxPaintEvent& event);
    void onMouse(wxMouseEvent& event);
    void onSize(wxSizeEvent& event);

    ShellPath m_path;
    std::unique_ptr<FileAddressBarPrivate> m_d;
    TextEdit* m_edit = nullptr;
    mutable wxSize m_bestSize;
};

} // namespace orvo::gui::wx
