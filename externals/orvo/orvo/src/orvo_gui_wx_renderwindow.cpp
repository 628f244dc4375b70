#include "orvo/orvo_gui_wx_renderwindow.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/window.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <map>

namespace orvo::gui::wx {

namespace {

std::map<const wxWindow*, PaintOverride*>& registry()
{
    static std::map<const wxWindow*, PaintOverride*> overrides;
    return overrides;
}

wxSize renderSize(const wxWindow* window, double& scale)
{
    scale = window->GetDPIScaleFactor();
    if (scale <= 0.0)
        scale = 1.0;
    const wxSize outer = window->GetSize();
    return wxSize(int(outer.x / scale), int(outer.y / scale));
}

// The toolkit's own drawing of a widget tree (what printing a window is elsewhere): the widget
// draws itself and its shown children, in their stacking order, clipped to each parent, and
// the library's paint handlers run into the same surface.
wxImage drawWidget(wxWindow* window, const wxSize& size, double scale)
{
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.x * scale), int(size.y * scale));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return wxImage();
    }
    cairo_t* cr = cairo_create(surface);
    if (GtkWidget* widget = window->GetHandle()) {
        if (!gtk_widget_get_realized(widget))
            gtk_widget_realize(widget);
        gtk_widget_draw(widget, cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    wxImage image(w, h, false);
    image.SetAlpha();
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            // Cairo keeps premultiplied colour; the image keeps colour and alpha apart.
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            const auto un = [a](unsigned c) { return a ? std::uint8_t(std::min(255u, (c * 255 + a / 2) / a)) : 0; };
            image.SetRGB(x, y, un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF));
            image.SetAlpha(x, y, std::uint8_t(a));
        }
    }
    cairo_surface_destroy(surface);
    return image;
}

} // namespace

PaintOverride::PaintOverride(wxWindow* window, wxDC* surface, wxWindow* root)
    : m_root(root), m_window(window), m_surface(surface)
{
    window->PushEventHandler(this);
    registry()[window] = this;
}

PaintOverride::~PaintOverride()
{
    m_window->RemoveEventHandler(this);
    registry().erase(m_window);
}

PaintOverride* PaintOverride::find(const wxWindow* window)
{
    const auto it = registry().find(window);
    return it == registry().end() ? nullptr : it->second;
}

void InstallPaintOverrides(wxWindow* window, PaintOverrideList& list, wxDC* surface, wxWindow* root)
{
    list.push_back(std::make_unique<PaintOverride>(window, surface, root));
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel() && child->IsShown())
            InstallPaintOverrides(child, list, surface, root);
}

void RenderWindowToBitmap(wxWindow* window, wxBitmap& bitmap, int depth)
{
    bitmap = wxBitmap();
    if (!window)
        return;
    double scale = 1.0;
    const wxSize size = renderSize(window, scale);
    if (size.x <= 0 || size.y <= 0)
        return;
    bitmap.CreateWithDIPSize(size, scale, depth);
    if (!bitmap.IsOk())
        return;
    wxMemoryDC dc(bitmap);
    RenderWindowToDC(window, dc, depth);
}

void RenderWindowToDC(wxWindow* window, wxDC& target, int)
{
    if (!window)
        return;
    double scale = 1.0;
    const wxSize size = renderSize(window, scale);
    if (size.x <= 0 || size.y <= 0)
        return;
    PaintOverrideList overrides;
    InstallPaintOverrides(window, overrides, &target, window);
    window->Refresh(true);
    const wxImage image = drawWidget(window, size, scale);
    if (!image.IsOk())
        return;
    wxBitmap drawn(image);
    drawn.SetScaleFactor(scale);
    target.DrawBitmap(drawn, 0, 0, true);
}

int ChildZOrderIndex(const wxWindow* parent, const wxWindow* child)
{
    if (!parent || !child)
        return -1;
    const wxWindow* w = child;
    while (w && w != parent)
        w = w->GetParent();
    if (!w)
        return -1;
    // Children are stacked in the order they were added: the last one is drawn on top. Owned
    // top-level windows are in the toolkit's child list but are no child windows.
    std::vector<const wxWindow*> natives;
    for (const wxWindow* c : parent->GetChildren())
        if (!c->IsTopLevel())
            natives.push_back(c);
    const int n = int(natives.size());
    for (int position = 0; position < n; ++position)
        if (natives[std::size_t(position)] == child)
            return n - 1 - position;
    return n - 1;
}

} // namespace orvo::gui::wx
