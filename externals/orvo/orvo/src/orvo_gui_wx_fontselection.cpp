#include "orvo/orvo_gui_wx_fontselection.h"

#include <wx/dc.h>
#include <wx/fontenum.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

#include "orvo/orvo_archive.h"

namespace orvo::gui::wx {

void describeEnumNames(EnumNames<FontWeightValue>& names, FontWeightValue)
{
    names.setDefault(FontWeightNormal);
    names.add(L"normal", FontWeightNormal);
    names.add(L"bold", FontWeightBold);
}

void describeEnumNames(EnumNames<FontStyleValue>& names, FontStyleValue)
{
    names.setDefault(FontStyleNormal);
    names.add(L"normal", FontStyleNormal);
    names.add(L"italic", FontStyleItalic);
}

namespace {

/// The enumeration's value through its name table; a binary archive keeps the raw integer.
template <class E>
void serializeNamed(Archive& archive, const wchar_t* attribute, int& value)
{
    ArchiveAttributeScope scope(archive, attribute);
    if (!scope.exists())
        return;
    if (archive.isBinary()) {
        archive.serialize(value);
        return;
    }
    String name;
    if (archive.isStoring())
        name = EnumNames<E>::instance().toName(E(value));
    archive.serialize(name);
    if (archive.isLoading())
        value = EnumNames<E>::instance().fromName(name);
}

} // namespace

FontStyle::FontStyle(const wxFont& font) : style(font.GetStyle()), weight(font.GetNumericWeight())
{
}

String FontStyle::text() const
{
    String text;
    if (weight == FontWeightBold)
        text = translate(String(L"Bold"));
    if (style == FontStyleItalic) {
        if (!text.empty())
            text += L" ";
        text += translate(String(L"Italic"));
    }
    if (text.empty())
        text = translate(String(L"Normal"));
    return text;
}

FontSelection::FontSelection() : font(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT))
{
}

wxFont FontSelection::effectiveFont(const wxFont& defaultFont) const
{
    wxFont result = !useDefaultFace && font.IsOk() ? font : defaultFont;
    if (!useDefaultStyle && result.IsOk()) {
        result.SetNumericWeight(weight);
        result.SetStyle(wxFontStyle(style));
    }
    return result;
}

String FontSelection::faceName() const
{
    return font.IsOk() ? String(font.GetFaceName()) : String();
}

String FontSelection::displayText(const wxFont& defaultFont) const
{
    const bool followsDefault = useDefaultFace || !font.IsOk();
    const String face = followsDefault ? String(defaultFont.IsOk() ? defaultFont.GetFaceName() : wxString()) : faceName();
    const FontStyle shown = useDefaultStyle ? FontStyle(defaultFont) : FontStyle(style, weight);
    String text = String(L"%0 (%1)").arg(face).arg(shown.text());
    return followsDefault ? translate(String(L"Default: ")) + text : text;
}

void FontSelection::serialize(Archive& archive)
{
    String face;
    if (archive.isStoring() && font.IsOk())
        face = faceName();
    Archive::serializeBoolAttribute(archive, String(L"default_face"), useDefaultFace);
    orvo::serializeAttribute(archive, String(L"face"), face);
    Archive::serializeBoolAttribute(archive, String(L"default_style"), useDefaultStyle);
    serializeNamed<FontWeightValue>(archive, L"weight", weight);
    serializeNamed<FontStyleValue>(archive, L"style", style);
    if (!archive.isLoading())
        return;
    if (face.empty()) {
        font = wxFont();
        return;
    }
    if (!wxFontEnumerator::IsValidFacename(face)) {
        if (!useDefaultFace)
            archive.reportError(translate(String(L"Font face not found: %0, using default face.")).arg(face));
        useDefaultFace = true;
        font = wxFont();
        return;
    }
    if (!font.IsOk())
        font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetFaceName(face);
}

bool operator==(const FontSelection& a, const FontSelection& b)
{
    return a.useDefaultFace == b.useDefaultFace && a.useDefaultStyle == b.useDefaultStyle && a.weight == b.weight &&
           a.style == b.style && a.font.IsOk() == b.font.IsOk() && (!a.font.IsOk() || a.font == b.font);
}

wxFont FitFontToHeight(wxDC& dc, const wxFont& font, int height)
{
    wxFont fitted = font.IsOk() ? font : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const int dpi = std::max(1, dc.GetPPI().y);
    int points = int(std::floor(height * 72.0 / dpi)) + 2;
    for (;; --points) {
        if (points <= 4) {
            points = 4;
            fitted.SetPointSize(points);
            break;
        }
        fitted.SetPointSize(points);
        wxCoord w = 0, h = 0;
        // Measured with the given font; the DC's own font stays.
        dc.GetTextExtent(L"8", &w, &h, nullptr, nullptr, &fitted);
        if (h > 0 && h <= height)
            break;
    }
    return fitted;
}

} // namespace orvo::gui::wx
