#pragma once
// Where GUI tests put their pictures: build/screenshots/<name>.png, read back to prove the file.

#include <filesystem>
#include <string>

#include <wx/image.h>

namespace orvo::test {

inline std::filesystem::path screenshotPath(const std::string& name)
{
    std::filesystem::create_directories(ORVO_SCREENSHOT_DIR);
    return std::filesystem::path(ORVO_SCREENSHOT_DIR) / (name + ".png");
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
