#pragma once
// Reading Windows ICO files: every directory entry becomes one image, PNG-compressed entries
// and device-independent bitmaps alike. Bad files throw orvo::Exception ("File is not a
// recognised ICO format", "Could not load Icon entry %0") and return nothing.

#include <vector>

class wxBitmap;
class wxImage;

namespace orvo {
class TStream;
}

namespace orvo::gui::wx {

/// The stream is positioned at the start of the file; the output is emptied first.
void ReadIcoImages(TStream& stream, std::vector<wxImage>& images);
void ReadIcoFile(TStream& stream, std::vector<wxBitmap>& bitmaps);

} // namespace orvo::gui::wx
