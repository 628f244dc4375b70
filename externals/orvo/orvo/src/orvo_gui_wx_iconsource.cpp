#include "orvo/orvo_gui_wx_iconsource.h"

#include "orvo/orvo_digest.h"
#include "orvo/orvo_embeddedresourcestore.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_bitmapsurface.h"
#include "orvo/orvo_gui_wx_icoreader.h"
#include "orvo/orvo_gui_wx_svgdocument.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_tstream.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/window.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace orvo::gui::wx {

namespace {

// Larger pictures are refused: no icon needs them, and a crafted size must not exhaust memory.
constexpr int kMaxSide = 16384;

template <class T>
const T* as(const IconSource& s)
{
    return dynamic_cast<const T*>(&s);
}

String hexOf(const std::uint8_t* bytes, std::size_t n)
{
    static const char digits[] = "0123456789abcdef";
    String out;
    for (std::size_t i = 0; i < n; ++i)
    {
        out += wchar_t(digits[bytes[i] >> 4]);
        out += wchar_t(digits[bytes[i] & 15]);
    }
    return out;
}

void addPixelBytes(Sha1Context& ctx, const wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return;
    const wxImage image = bitmap.ConvertToImage();
    const int w = image.GetWidth(), h = image.GetHeight();
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    const bool withAlpha = bitmap.HasAlpha() || bitmap.GetDepth() == 32;
    std::vector<std::uint8_t> row;
    row.reserve(std::size_t(w) * 4);
    for (int y = 0; y < h; ++y)
    {
        row.clear();
        for (int x = 0; x < w; ++x)
        {
            const std::size_t i = std::size_t(y) * w + x;
            row.push_back(rgb[3 * i + 2]);
            row.push_back(rgb[3 * i + 1]);
            row.push_back(rgb[3 * i]);
            if (withAlpha)
                row.push_back(alpha ? alpha[i] : 255);
        }
        Sha1Update(ctx, row.data(), row.size());
    }
}

float hue(float p, float q, float t)
{
    if (t < 0.0f)
        t += 1.0f;
    if (t > 1.0f)
        t -= 1.0f;
    if (t < 1.0f / 6.0f)
        return p + (q - p) * 6.0f * t;
    if (t < 0.5f)
        return q;
    if (t < 2.0f / 3.0f)
        return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}

std::uint8_t roundByte(float v)
{
    return static_cast<std::uint8_t>(std::clamp(std::round(double(v) * 255.0), 0.0, 255.0));
}

wxBitmap fromImageLike(const wxImage& image, const wxBitmap& source)
{
    wxBitmap result(image);
    if (source.GetMask())
        result.SetMask(new wxMask(*source.GetMask()));
    result.SetScaleFactor(source.GetScaleFactor());
    return result;
}

bool ensurePngHandler()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    return true;
}

wxBitmap transparentBitmap(int width, int height)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return wxNullBitmap;
    wxImage image(width, height);
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), std::size_t(width) * height, 0);
    std::fill_n(image.GetData(), std::size_t(width) * height * 3, 0);
    return wxBitmap(image, 32);
}

} // namespace

IconSource::~IconSource() = default;

String IconSource::name() const
{
    return String();
}

int IconSource::baseScale() const
{
    return 100;
}

wxBitmap IconSource::bitmapForWindow(const wxWindow* window) const
{
    if (!window && wxTheApp)
        window = wxTheApp->GetTopWindow();
    return bitmap(DpiScalePercent(window));
}

bool SameSource(const IconSourcePtr& a, const IconSourcePtr& b)
{
    if (a == b)
        return true;
    return a && b && a->equals(*b);
}

wxBitmap ResampleBitmap(const wxBitmap& bitmap, int from, int to, bool setScaleFactor)
{
    if (!bitmap.IsOk() || from <= 0 || to <= 0)
        return bitmap;
    wxImage image = bitmap.ConvertToImage();
    const int w = int(std::int64_t(to) * image.GetWidth() / from);
    const int h = int(std::int64_t(to) * image.GetHeight() / from);
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return wxNullBitmap;
    image.Rescale(w, h, wxIMAGE_QUALITY_HIGH);
    wxBitmap result(image);
    if (setScaleFactor)
        result.SetScaleFactor(to / 100.0);
    return result;
}

String PixelIdentity(const std::vector<std::pair<const int*, const wxBitmap*>>& parts)
{
    Sha1Context ctx;
    Sha1Init(ctx);
    for (const auto& [scale, bitmap] : parts)
    {
        if (scale)
        {
            const std::uint32_t v = std::uint32_t(*scale);
            const std::uint8_t le[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
            Sha1Update(ctx, le, 4);
        }
        if (bitmap)
            addPixelBytes(ctx, *bitmap);
    }
    std::uint8_t digest[20];
    Sha1Final(ctx, digest);
    return hexOf(digest, 20);
}

void InvertPixelLightness(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue)
{
    const float r = red / 255.0f, g = green / 255.0f, b = blue / 255.0f;
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    float l = (mx + mn) / 2.0f;
    float h = 0.0f, s = 0.0f;
    if (mx != mn)
    {
        const float d = mx - mn;
        s = l > 0.5f ? d / (2.0f - mx - mn) : d / (mx + mn);
        if (mx == r)
            h = (g - b) / d + (g < b ? 6.0f : 0.0f);
        else if (mx == g)
            h = (b - r) / d + 2.0f;
        else
            h = (r - g) / d + 4.0f;
        h /= 6.0f;
    }
    l = 1.0f - l;
    if (s == 0.0f)
    {
        red = green = blue = static_cast<std::uint8_t>(int(l * 255.0f));
        return;
    }
    const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float p = 2.0f * l - q;
    red = roundByte(hue(p, q, h + 1.0f / 3.0f));
    green = roundByte(hue(p, q, h));
    blue = roundByte(hue(p, q, h - 1.0f / 3.0f));
}

wxBitmap InvertLightness(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return wxNullBitmap;
    wxImage image = bitmap.ConvertToImage();
    unsigned char* p = image.GetData();
    const std::size_t n = std::size_t(image.GetWidth()) * image.GetHeight();
    for (std::size_t i = 0; i < n; ++i, p += 3)
        InvertPixelLightness(p[0], p[1], p[2]);
    return fromImageLike(image, bitmap);
}

wxBitmap TintBitmap(const wxBitmap& bitmap, const wxColour& colour)
{
    if (!bitmap.IsOk())
        return wxNullBitmap;
    if (!(bitmap.HasAlpha() || bitmap.GetDepth() == 32) && !bitmap.GetMask())
        return bitmap;
    wxImage image = bitmap.ConvertToImage();
    unsigned char* p = image.GetData();
    const std::size_t n = std::size_t(image.GetWidth()) * image.GetHeight();
    for (std::size_t i = 0; i < n; ++i, p += 3)
    {
        p[0] = colour.Red();
        p[1] = colour.Green();
        p[2] = colour.Blue();
    }
    return fromImageLike(image, bitmap);
}

// --- Fixed

wxBitmap IconSourceFixed::bitmap(int) const
{
    return m_bitmap;
}

wxBitmap IconSourceFixed::scaledInside(const wxSize&) const
{
    return m_bitmap;
}

const String& IconSourceFixed::identity() const
{
    if (m_identity.empty())
        m_identity = PixelIdentity({{nullptr, &m_bitmap}});
    return m_identity;
}

bool IconSourceFixed::equals(const IconSource& other) const
{
    const auto* o = as<IconSourceFixed>(other);
    return o && (o == this || identity() == o->identity());
}

// --- Scaled

wxBitmap IconSourceScaled::bitmap(int scale) const
{
    if (scale == m_baseScale)
        return m_bitmap;
    if (scale == m_cachedScale)
        return m_cache;
    m_cache = ResampleBitmap(m_bitmap, m_baseScale, scale);
    m_cachedScale = scale;
    return m_cache;
}

wxBitmap IconSourceScaled::scaledInside(const wxSize& size) const
{
    if (!m_bitmap.IsOk())
        return m_bitmap;
    const int w = m_bitmap.GetWidth(), h = m_bitmap.GetHeight();
    const int m = std::max(w, h);
    int t = m;
    if (w != 0 && h != 0)
        t = int(std::min(double(size.GetWidth()) / w, double(size.GetHeight()) / h) * m);
    return ResampleBitmap(m_bitmap, m, t);
}

int IconSourceScaled::baseScale() const
{
    return m_baseScale;
}

const String& IconSourceScaled::identity() const
{
    if (m_identity.empty())
        m_identity = PixelIdentity({{&m_baseScale, &m_bitmap}});
    return m_identity;
}

bool IconSourceScaled::equals(const IconSource& other) const
{
    const auto* o = as<IconSourceScaled>(other);
    return o && (o == this || identity() == o->identity());
}

// --- Bitmaps

wxBitmap IconSourceBitmaps::bitmap(int scale) const
{
    if (m_cachedScale != 0 && scale == m_cachedScale)
        return m_cache;
    if (m_entries.empty())
        return wxNullBitmap;
    for (const Entry& e : m_entries)
        if (e.scale == scale)
            return e.bitmap;
    const Entry& largest = m_entries.back();
    m_cache = ResampleBitmap(largest.bitmap, largest.scale, scale, false);
    m_cachedScale = scale;
    return m_cache;
}

wxBitmap IconSourceBitmaps::scaledInside(const wxSize&) const
{
    throw Exception(L"IconSourceBitmaps::scaledInside not implemented");
}

int IconSourceBitmaps::baseScale() const
{
    return m_entries.empty() ? 100 : std::max(100, m_entries.back().scale);
}

const String& IconSourceBitmaps::identity() const
{
    if (m_identity.empty())
    {
        std::vector<std::pair<const int*, const wxBitmap*>> parts;
        for (const Entry& e : m_entries)
            parts.emplace_back(&e.scale, &e.bitmap);
        m_identity = PixelIdentity(parts);
    }
    return m_identity;
}

bool IconSourceBitmaps::equals(const IconSource& other) const
{
    if (typeid(other) != typeid(*this))
        return false;
    const auto& o = static_cast<const IconSourceBitmaps&>(other);
    return &o == this || (m_entries.size() == o.m_entries.size() && identity() == o.identity());
}

void IconSourceBitmaps::addBitmap(int scale, const wxBitmap& bitmap)
{
    m_cache = wxNullBitmap;
    m_cachedScale = 0;
    m_identity.clear();
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), scale,
                                     [](const Entry& e, int s) { return e.scale < s; });
    if (at != m_entries.end() && at->scale == scale)
        at->bitmap = bitmap;
    else
        m_entries.insert(at, Entry{scale, bitmap});
}

// --- Ico

IconSourceIco::IconSourceIco(std::vector<std::uint8_t> bytes, int baseSize) : m_bytes(std::move(bytes)), m_baseSize(baseSize)
{
    std::vector<wxBitmap> bitmaps;
    if (!m_bytes.empty())
    {
        TMemRefStream stream(m_bytes.data(), std::uint32_t(m_bytes.size()));
        ReadIcoFile(stream, bitmaps);
    }
    fill(std::move(bitmaps));
}

IconSourceIco::IconSourceIco(std::vector<wxBitmap> bitmaps, int baseSize) : m_baseSize(baseSize)
{
    fill(std::move(bitmaps));
}

void IconSourceIco::fill(std::vector<wxBitmap> bitmaps)
{
    std::erase_if(bitmaps, [](const wxBitmap& b) { return !b.IsOk() || b.GetWidth() <= 0; });
    std::stable_sort(bitmaps.begin(), bitmaps.end(),
                     [](const wxBitmap& a, const wxBitmap& b) { return a.GetWidth() < b.GetWidth(); });
    if (bitmaps.empty())
        return;
    // A base size of 0 would divide by zero; it counts as "none" like a negative one.
    if (m_baseSize <= 0)
        m_baseSize = bitmaps.front().GetWidth();
    for (wxBitmap& b : bitmaps)
    {
        const int scale = b.GetWidth() * 100 / m_baseSize;
        b.SetScaleFactor(scale / 100.0);
        addBitmap(scale, b);
    }
}

bool IconSourceIco::equals(const IconSource& other) const
{
    const auto* o = as<IconSourceIco>(other);
    return o && o->m_baseSize == m_baseSize && o->m_bytes == m_bytes;
}

// --- Svg

IconSourceSvg::IconSourceSvg(std::unique_ptr<SvgDocument> document, int baseSize)
    : m_document(std::move(document)), m_baseSize(baseSize)
{
}

IconSourceSvg::~IconSourceSvg() = default;

wxBitmap IconSourceSvg::bitmap(int scale) const
{
    if (m_cachedScale != 0 && scale == m_cachedScale)
        return m_cache;
    const SvgDocument::Bounds b = m_document->bounds();
    double s = scale / 100.0;
    if (m_baseSize >= 0 && std::fabs(b.width - m_baseSize) > 1e-6 && b.width != 0.0)
        s *= m_baseSize / b.width;
    const double w = std::ceil(b.width * s), h = std::ceil(b.height * s);
    wxBitmap result;
    if (w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide)
    {
        result = transparentBitmap(int(w), int(h));
        if (result.IsOk())
        {
            result.SetScaleFactor(scale / 100.0);
            m_document->render(1.0, result, wxRect(0, 0, int(w), int(h)));
        }
    }
    m_cache = result;
    m_cachedScale = scale;
    return m_cache;
}

wxBitmap IconSourceSvg::scaledInside(const wxSize& size) const
{
    wxBitmap result = transparentBitmap(size.GetWidth(), size.GetHeight());
    if (!result.IsOk())
        return result;
    const SvgDocument::Bounds b = m_document->bounds();
    if (b.width != 0.0 && b.height != 0.0)
    {
        double f = std::min(size.GetWidth() / b.width, size.GetHeight() / b.height);
        if (m_baseSize >= 0 && std::fabs(b.width - m_baseSize) > 1e-6)
            f *= m_baseSize / b.width;
        m_document->render(1.0, result, wxRect(0, 0, size.GetWidth(), size.GetHeight()));
        if (std::isfinite(f) && f > 0)
            result.SetScaleFactor(f);
    }
    return result;
}

bool IconSourceSvg::equals(const IconSource& other) const
{
    const auto* o = as<IconSourceSvg>(other);
    return o && o->m_baseSize == m_baseSize && o->m_document->source() == m_document->source();
}

// --- Resource

wxBitmap IconSourceResource::bitmap(int scale) const
{
    return m_inner ? m_inner->bitmap(scale) : wxNullBitmap;
}

String IconSourceResource::name() const
{
    return m_name;
}

wxBitmap IconSourceResource::scaledInside(const wxSize& size) const
{
    return m_inner ? m_inner->scaledInside(size) : wxNullBitmap;
}

int IconSourceResource::baseScale() const
{
    return m_inner ? m_inner->baseScale() : 100;
}

bool IconSourceResource::equals(const IconSource& other) const
{
    const auto* o = as<IconSourceResource>(other);
    return o && o->m_name == m_name && SameSource(m_inner, o->m_inner);
}

// --- PNG resource

wxBitmap IconSourcePngResource::bitmap(int scale) const
{
    if (m_cachedScale != 0 && scale == m_cachedScale)
        return m_cache;
    if (!m_collection)
        throw std::runtime_error("Invalid resource collection");
    wxBitmap result;
    if (const EmbeddedResource* entry = m_collection->find("png", m_name, scale))
    {
        ensurePngHandler();
        wxMemoryInputStream stream(entry->data, entry->size);
        wxImage image;
        if (image.LoadFile(stream, wxBITMAP_TYPE_PNG) && image.GetWidth() <= kMaxSide && image.GetHeight() <= kMaxSide)
        {
            if (!image.HasAlpha())
                image.InitAlpha();
            result = wxBitmap(image, 32);
            result.SetScaleFactor(scale / 100.0);
            if (entry->scale != scale)
                result = ResampleBitmap(result, entry->scale, scale);
        }
    }
    m_cache = result;
    m_cachedScale = scale;
    return m_cache;
}

String IconSourcePngResource::name() const
{
    return FromUtf8(m_name);
}

wxBitmap IconSourcePngResource::scaledInside(const wxSize& size) const
{
    const IconSourceScaled scaled(bitmap(baseScale()), 100);
    wxBitmap result = scaled.scaledInside(size);
    if (result.IsOk())
        result.SetScaleFactor(1.0);
    return result;
}

int IconSourcePngResource::baseScale() const
{
    if (!m_collection)
        return 100;
    const auto* entries = m_collection->find("png", m_name);
    if (!entries || entries->empty())
        return 100;
    return std::max(100, entries->back().scale);
}

bool IconSourcePngResource::equals(const IconSource& other) const
{
    const auto* o = as<IconSourcePngResource>(other);
    return o && o->m_name == m_name && o->m_collection == m_collection;
}

// --- Auto theme

const IconSource* IconSourceAutoTheme::current() const
{
    if (!m_inner)
        return nullptr;
    if (!App::isDarkTheme())
        return m_inner.get();
    if (!m_dark)
        m_dark = std::make_shared<IconSourceInvertLightness>(m_inner);
    return m_dark.get();
}

wxBitmap IconSourceAutoTheme::bitmap(int scale) const
{
    const IconSource* s = current();
    return s ? s->bitmap(scale) : wxNullBitmap;
}

String IconSourceAutoTheme::name() const
{
    return m_inner ? m_inner->name() : String();
}

wxBitmap IconSourceAutoTheme::scaledInside(const wxSize& size) const
{
    const IconSource* s = current();
    return s ? s->scaledInside(size) : wxNullBitmap;
}

int IconSourceAutoTheme::baseScale() const
{
    return m_inner ? m_inner->baseScale() : 100;
}

bool IconSourceAutoTheme::equals(const IconSource& other) const
{
    const auto* o = as<IconSourceAutoTheme>(other);
    return o && SameSource(m_inner, o->m_inner);
}

// --- Invert lightness

wxBitmap IconSourceInvertLightness::bitmap(int scale) const
{
    if (m_cachedScale != 0 && scale == m_cachedScale)
        return m_cache;
    m_cache = InvertLightness(m_inner ? m_inner->bitmap(scale) : wxNullBitmap);
    m_cachedScale = scale;
    return m_cache;
}

String IconSourceInvertLightness::name() const
{
    return m_name;
}

wxBitmap IconSourceInvertLightness::scaledInside(const wxSize&) const
{
    throw Exception(L"IconSourceInvertLightness::scaledInside not implemented");
}

int IconSourceInvertLightness::baseScale() const
{
    return m_inner ? m_inner->baseScale() : 100;
}

bool IconSourceInvertLightness::equals(const IconSource& other) const
{
    const auto* o = as<IconSourceInvertLightness>(other);
    return o && o->m_name == m_name && SameSource(m_inner, o->m_inner);
}

// --- Colourized

wxBitmap IconSourceColourized::bitmap(int scale) const
{
    if (m_cachedScale != 0 && scale == m_cachedScale)
        return m_cache;
    m_cache = TintBitmap(m_inner ? m_inner->bitmap(scale) : wxNullBitmap, m_colour);
    m_cachedScale = scale;
    return m_cache;
}

String IconSourceColourized::name() const
{
    return m_name;
}

wxBitmap IconSourceColourized::scaledInside(const wxSize&) const
{
    throw Exception(L"IconSourceColourized::scaledInside not implemented");
}

int IconSourceColourized::baseScale() const
{
    return m_inner ? m_inner->baseScale() : 100;
}

bool IconSourceColourized::equals(const IconSource& other) const
{
    const auto* o = as<IconSourceColourized>(other);
    return o && o->m_colour == m_colour && o->m_name == m_name && SameSource(m_inner, o->m_inner);
}

// --- Background

wxBitmap IconSourceBackground::bitmap(int scale) const
{
    if (m_cachedScale != 0 && scale == m_cachedScale)
        return m_cache;
    const wxBitmap inner = m_inner ? m_inner->bitmap(scale) : wxNullBitmap;
    m_cachedScale = scale;
    m_cache = wxNullBitmap;
    if (!inner.IsOk())
        return m_cache;
    const double s = scale / 100.0;
    int bw = int(m_borderWidth * s);
    if (m_borderWidth > 0 && bw < 1)
        bw = 1;
    wxBitmap tile = transparentBitmap(inner.GetWidth(), inner.GetHeight());
    if (!tile.IsOk())
        return m_cache;
    tile.SetScaleFactor(inner.GetScaleFactor());
    {
        PixelLease lease(tile);
        BitmapSurface surface;
        if (surface.attach(lease, 0, 0, tile.GetWidth(), tile.GetHeight()))
        {
            const int inset = bw > 0 ? bw / 2 : 0;
            const int x1 = inset, y1 = inset, x2 = tile.GetWidth() - inset, y2 = tile.GetHeight() - inset;
            ColourRgba back = m_background.colour();
            back.alpha = 255;
            surface.fillRect(x1, y1, x2, y2, back);
            if (bw > 0)
            {
                ColourRgba border = m_border.colour();
                border.alpha = 255;
                surface.outlineRect(x1, y1, x2 - 1, y2 - 1, border);
            }
            surface.release();
        }
    }
    {
        wxMemoryDC dc(tile);
        dc.DrawBitmap(inner, 0, 0, false);
        dc.SelectObject(wxNullBitmap);
    }
    m_cache = tile;
    return m_cache;
}

wxBitmap IconSourceBackground::scaledInside(const wxSize&) const
{
    throw Exception(L"IconSourceBackground::scaledInside not implemented");
}

int IconSourceBackground::baseScale() const
{
    return m_inner ? m_inner->baseScale() : 100;
}

bool IconSourceBackground::equals(const IconSource& other) const
{
    const auto* o = as<IconSourceBackground>(other);
    return o && o->m_borderWidth == m_borderWidth && o->m_background == m_background && o->m_border == m_border &&
           SameSource(m_inner, o->m_inner);
}

} // namespace orvo::gui::wx
