#include "orvo/orvo_gui_wx_icon.h"

#include "orvo/orvo_archive.h"
#include "orvo/orvo_base64.h"
#include "orvo/orvo_colourrgba.h"
#include "orvo/orvo_gui_wx_iconlookup.h"
#include "orvo/orvo_gui_wx_iconsource.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_svgdocument.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_logging.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

namespace orvo::gui::wx {

namespace {

void ensureHandlers()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

String withoutDarkPrefix(String name)
{
    if (name.StartsWith(L"dark-"))
        name.erase(0, 5);
    return name;
}

Icon withBackgroundColour(const Icon& icon, const wxColour& colour)
{
    if (icon.isEmpty())
        return Icon();
    return Icon(std::make_shared<IconSourceBackground>(icon.source(), SmartColour(colour), SmartColour(colour), 0));
}

} // namespace

Icon::Icon(const wxBitmap& bitmap) : m_source(std::make_shared<IconSourceFixed>(bitmap))
{
}

Icon Icon::fromBitmap(const wxBitmap& bitmap)
{
    return Icon(std::make_shared<IconSourceScaled>(bitmap, 100));
}

String Icon::name() const
{
    return m_source ? m_source->name() : String();
}

wxBitmap Icon::bitmap(int scale) const
{
    return m_source ? m_source->bitmap(scale) : wxNullBitmap;
}

wxBitmap Icon::getBitmap(const wxWindow* window) const
{
    return m_source ? m_source->bitmapForWindow(window) : wxNullBitmap;
}

wxSize Icon::getBitmapSize(const wxWindow* window) const
{
    const wxBitmap b = getBitmap(window);
    return b.IsOk() ? wxSize(b.GetWidth(), b.GetHeight()) : wxSize(0, 0);
}

wxBitmapBundle Icon::bitmapBundle() const
{
    wxVector<wxBitmap> bitmaps;
    for (int scale : {100, 125, 150, 200, 300, 400})
        if (wxBitmap b = bitmap(scale); b.IsOk())
            bitmaps.push_back(b);
    return wxBitmapBundle::FromBitmaps(bitmaps);
}

bool Icon::loadFile(const String& path)
{
    clear();
    wxInitAllImageHandlers();
    wxImage image;
    {
        wxLogNull quiet;
        if (!image.LoadFile(path, wxBITMAP_TYPE_ANY) || !image.IsOk())
            return false;
    }
    m_src = path;
    m_source = std::make_shared<IconSourceScaled>(wxBitmap(image), 100);
    return true;
}

void Icon::clear()
{
    m_source.reset();
    m_src.clear();
}

Icon Icon::colourized(const wxColour& colour) const
{
    return Icon(std::make_shared<IconSourceColourized>(m_source, colour));
}

Icon Icon::disabled() const
{
    if (isEmpty())
        return Icon();
    return colourized(GetSystemColour(wxSYS_COLOUR_GRAYTEXT));
}

Icon Icon::withBackground(const wxColour& colour) const
{
    return withBackgroundColour(*this, colour);
}

Icon Icon::withHighlightBackground() const
{
    return withBackgroundColour(*this, GetSystemColour(wxSYS_COLOUR_HIGHLIGHT));
}

Icon Icon::withShadedBackground() const
{
    return withBackgroundColour(*this, BlendColours(GetSystemColour(wxSYS_COLOUR_BTNFACE), GetSystemColour(wxSYS_COLOUR_BTNTEXT), 0.1));
}

void Icon::serialize(Archive& ar)
{
    if (ar.isStoring())
    {
        const IconSource* s = m_source.get();
        if (!s)
            return;
        if (const auto* autoTheme = dynamic_cast<const IconSourceAutoTheme*>(s))
        {
            ArchiveElementScope outer(ar, L"autotheme");
            ArchiveElementScope inner(ar, L"source");
            Icon nested(autoTheme->inner());
            nested.serialize(ar);
        }
        else if (const auto* colourized = dynamic_cast<const IconSourceColourized*>(s))
        {
            ArchiveElementScope outer(ar, L"colourized");
            String colour = FormatHtmlColour(ToRgba(colourized->colour()));
            ar.serializeAttribute(L"colour", colour);
            ArchiveElementScope inner(ar, L"source");
            Icon nested(colourized->inner());
            nested.serialize(ar);
        }
        else if (const auto* ico = dynamic_cast<const IconSourceIco*>(s))
        {
            int baseSize = ico->baseSize();
            ar.serializeAttribute(L"base_size", baseSize);
            std::string text;
            Base64Encode(ico->bytes().data(), ico->bytes().size(), text);
            ar.serializeElement(L"ico", text);
        }
        else if (const auto* svg = dynamic_cast<const IconSourceSvg*>(s))
        {
            int baseSize = svg->baseSize();
            ar.serializeAttribute(L"base_size", baseSize);
            std::string text = svg->document().source();
            ar.serializeElement(L"svg", text);
        }
        else if (dynamic_cast<const IconSourcePngResource*>(s) || dynamic_cast<const IconSourceResource*>(s))
        {
            String name = withoutDarkPrefix(s->name());
            ar.serializeAttribute(L"name", name);
        }
        else if (!m_src.empty())
        {
            String src = m_src;
            ar.serializeAttribute(L"src", src);
        }
        else
        {
            ensureHandlers();
            const wxBitmap b = bitmap(100);
            std::string text;
            if (b.IsOk())
            {
                wxMemoryOutputStream out;
                b.ConvertToImage().SaveFile(out, wxBITMAP_TYPE_PNG);
                std::vector<std::uint8_t> png(out.GetSize());
                out.CopyTo(png.data(), png.size());
                Base64Encode(png.data(), png.size(), text);
            }
            ar.serializeElement(L"data", text);
        }
        return;
    }

    String name;
    ar.serializeAttribute(L"name", name);
    int baseSize = -1;
    ar.serializeAttribute(L"base_size", baseSize);

    if (ar.hasElement(L"autotheme"))
    {
        ArchiveElementScope outer(ar, L"autotheme");
        Icon nested;
        {
            ArchiveElementScope inner(ar, L"source");
            if (inner.isOpen())
                nested.serialize(ar);
        }
        *this = Icon(std::make_shared<IconSourceAutoTheme>(nested.source()));
        return;
    }
    if (ar.hasElement(L"colourized"))
    {
        ArchiveElementScope outer(ar, L"colourized");
        String colourText;
        ar.serializeAttribute(L"colour", colourText);
        ColourRgba rgba{0, 0, 0, 255};
        ParseColour(colourText, rgba);
        const wxColour colour(rgba.red, rgba.green, rgba.blue, rgba.alpha);
        Icon nested;
        {
            ArchiveElementScope inner(ar, L"source");
            if (inner.isOpen())
                nested.serialize(ar);
        }
        const IconSource* n = nested.source().get();
        const wxColour buttonText = GetSystemColour(wxSYS_COLOUR_BTNTEXT);
        if (const auto* c = dynamic_cast<const IconSourceColourized*>(n); c && c->colour() == colour)
            *this = Icon(nested.source());
        else if (dynamic_cast<const IconSourceResource*>(n) && colour == buttonText)
            *this = Icon(nested.source());
        else if (dynamic_cast<const IconSourcePngResource*>(n) && colour == buttonText)
            *this = Icon(std::make_shared<IconSourceResource>(nested.source(), n->name()));
        else
            *this = Icon(std::make_shared<IconSourceColourized>(nested.source(), colour));
        return;
    }
    if (ar.hasElement(L"ico"))
    {
        std::string text;
        ar.serializeElement(L"ico", text);
        std::vector<std::uint8_t> bytes;
        Base64Decode(text.data(), text.size(), bytes);
        *this = Icon(std::make_shared<IconSourceIco>(std::move(bytes), baseSize));
        return;
    }
    if (ar.hasElement(L"svg"))
    {
        std::string text;
        ar.serializeElement(L"svg", text);
        auto document = std::make_unique<SvgDocument>();
        document->load(text);
        *this = Icon(std::make_shared<IconSourceSvg>(std::move(document), baseSize));
        return;
    }
    if (!name.empty())
    {
        if (name.EndsWith(L"_png"))
            name = String(name.substr(0, name.length() - 4)) + L".png";
        name = withoutDarkPrefix(name);
        *this = FindThemedPng(name);
        if (isEmpty())
            logging::logWarning(String(L"Icon::serialize cannot find resource ") + name);
        return;
    }
    if (ar.hasAttribute(L"src"))
    {
        String src;
        ar.serializeAttribute(L"src", src);
        if (src.empty())
            clear();
        else
            loadFile(src);
        return;
    }
    if (ar.hasElement(L"data"))
    {
        std::string text;
        ar.serializeElement(L"data", text);
        if (text.empty())
        {
            clear();
            return;
        }
        std::vector<std::uint8_t> png;
        Base64Decode(text.data(), text.size(), png);
        ensureHandlers();
        wxMemoryInputStream in(png.data(), png.size());
        wxImage image;
        {
            wxLogNull quiet;
            if (!image.LoadFile(in, wxBITMAP_TYPE_PNG))
            {
                clear();
                return;
            }
        }
        if (!image.HasAlpha())
            image.InitAlpha();
        *this = fromBitmap(wxBitmap(image, 32));
    }
}

Icon IconFromSvgPath(const std::string& pathData, const wxColour& fill)
{
    auto document = std::make_unique<SvgDocument>();
    document->presetBounds(SvgDocument::Bounds{0, 0, 16, 16});
    document->addPath(pathData, fill);
    return Icon(std::make_shared<IconSourceSvg>(std::move(document), -1));
}

Icon IconFromSvgPath(const std::string& pathData)
{
    return IconFromSvgPath(pathData, GetSystemColour(wxSYS_COLOUR_BTNTEXT));
}

wxBitmap TintedIcon::bitmap(int scale) const
{
    if (m_cachedScale != 0 && scale == m_cachedScale)
        return m_cache;
    m_cache = TintBitmap(m_icon.bitmap(scale), m_tint);
    m_cachedScale = scale;
    return m_cache;
}

} // namespace orvo::gui::wx
