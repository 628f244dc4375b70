#pragma once
// A font the user chose for a view, a label or a font property: the font plus two switches that
// say whether its face and its style follow a default font the context supplies. Stored in
// archives and settings under "default_face", "face", "default_style", "weight" and "style".

#include <wx/font.h>

#include <compare>

#include "orvo/orvo_enumnames.h"
#include "orvo/orvo_string.h"

class wxDC;

namespace orvo {
class Archive;
}

namespace orvo::gui::wx {

/// The weights and styles a selection stores by name.
enum FontWeightValue : int {
    FontWeightNormal = 400,
    FontWeightBold = 700,
};
enum FontStyleValue : int {
    FontStyleNormal = 90,
    FontStyleItalic = 93,
};
void describeEnumNames(EnumNames<FontWeightValue>& names, FontWeightValue);
void describeEnumNames(EnumNames<FontStyleValue>& names, FontStyleValue);

struct FontStyle
{
    /// wxFontStyle: 90 normal, 93 italic.
    int style = FontStyleNormal;
    /// wxFontWeight: 400 normal, 700 bold.
    int weight = FontWeightNormal;

    FontStyle() = default;
    FontStyle(int style, int weight) : style(style), weight(weight) {}
    explicit FontStyle(const wxFont& font);

    /// "Normal", "Bold", "Italic" or "Bold Italic" (translated words).
    String text() const;
    friend auto operator<=>(const FontStyle&, const FontStyle&) = default;
};

struct FontSelection
{
    /// The stock default GUI font.
    FontSelection();

    wxFont font;
    bool useDefaultFace = true;
    bool useDefaultStyle = true;
    int weight = FontWeightNormal;
    int style = FontStyleNormal;

    /// The stored face unless it follows the default (or is not valid), with the stored style
    /// unless that follows the default.
    wxFont effectiveFont(const wxFont& defaultFont) const;
    /// Empty for an invalid font.
    String faceName() const;
    /// "face (style)", prefixed with "Default: " when the face follows the default font.
    String displayText(const wxFont& defaultFont) const;
    /// A face the system lacks falls back to the default face, reported to the archive.
    void serialize(Archive& archive);

    friend bool operator==(const FontSelection& a, const FontSelection& b);
};

/// The largest font of the font's face whose "8" is at most height pixels high, starting at
/// height x 72 / dpi + 2 points and going down to 4 points at least.
wxFont FitFontToHeight(wxDC& dc, const wxFont& font, int height);

} // namespace orvo::gui::wx
