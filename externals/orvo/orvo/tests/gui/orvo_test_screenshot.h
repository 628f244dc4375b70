#pragma once
// Where GUI tests put their pictures: build/screenshots/<name>.png, read back to prove the file.
// Under a GDK_SCALE above 1 (scripts/screenshots-scaled) they go to build/screenshots/<percent>/.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <wx/image.h>

namespace orvo::test {

/// The display's scale from GDK_SCALE: 1 when unset or not a whole number above 1.
inline int screenshotScale()
{
    const char* value = std::getenv("GDK_SCALE");
    const int scale = value ? std::atoi(value) : 1;
    return scale > 1 ? scale : 1;
}

inline std::filesystem::path screenshotPath(const std::string& name)
{
    std::filesystem::path dir(ORVO_SCREENSHOT_DIR);
    if (screenshotScale() > 1)
        dir /= std::to_string(100 * screenshotScale());
    std::filesystem::create_directories(dir);
    return dir / (name + ".png");
}

/// Writes the picture as build/screenshots/<name>.png; false when it cannot be written or read.
inline bool writeScreenshot(const wxImage& image, const std::string& name)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const std::string path = screenshotPath(name).string();
    return image.IsOk() && image.SaveFile(path, wxBITMAP_TYPE_PNG) && wxImage(path, wxBITMAP_TYPE_PNG).IsOk();
}

} // namespace orvo::test
