#pragma once
// Puts a bitmap onto any device context with an overall opacity: what is drawn under the
// target rectangle is read back, mixed with the bitmap in memory and written back. The
// context must be one that can be read back (memory and bitmap contexts; GTK windows cannot).

class wxBitmap;
class wxDC;
class wxRect;

namespace orvo::gui::wx {

void drawBitmapWithOpacity(const wxBitmap& bitmap, wxDC& dc, double opacity, const wxRect& target);
void drawBitmapPartWithOpacity(const wxBitmap& bitmap, const wxRect& source, wxDC& dc, const wxRect& target,
                               double opacity);

} // namespace orvo::gui::wx
