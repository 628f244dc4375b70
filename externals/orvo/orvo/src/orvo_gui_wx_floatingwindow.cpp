#include "orvo/orvo_gui_wx_floatingwindow.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>

namespace orvo::gui::wx {

bool CanBlendWindows()
{
    GdkScreen* screen = gdk_screen_get_default();
    return screen && gdk_screen_is_composited(screen);
}

void MakeFloating(wxTopLevelWindow* window, bool clickThrough)
{
    if (!window)
        return;
    GtkWidget* widget = static_cast<GtkWidget*>(window->GetHandle());
    if (!widget || !GTK_IS_WINDOW(widget))
        return;
    gtk_window_set_accept_focus(GTK_WINDOW(widget), FALSE);
    gtk_window_set_focus_on_map(GTK_WINDOW(widget), FALSE);
    if (clickThrough)
    {
        cairo_region_t* empty = cairo_region_create();
        gtk_widget_input_shape_combine_region(widget, empty);
        cairo_region_destroy(empty);
    }
}

} // namespace orvo::gui::wx
