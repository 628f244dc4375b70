#include "orvo/orvo_gui_wx_gridtextcache.h"

#include <pango/pangocairo.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <wx/dc.h>
#include <wx/font.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>

namespace orvo::gui::wx {

namespace {

// Bounds keep a grid of ever new texts (a scrolled log, live values) from growing the cache.
constexpr std::size_t kLayoutsPerFont = 4096;
constexpr std::size_t kFonts = 16;

/// A text with its hash. The table walks a bucket by hashing each node it passes; with the hash
/// kept in the key that costs nothing, and most keys compare unequal by their hash alone.
struct Key
{
    std::wstring text;
    std::size_t hash;
};

struct KeyView
{
    std::wstring_view text;
    std::size_t hash;
};

struct KeyHash
{
    using is_transparent = void;
    std::size_t operator()(const Key& k) const noexcept
    {
        return k.hash;
    }
    std::size_t operator()(const KeyView& k) const noexcept
    {
        return k.hash;
    }
};

struct KeyEqual
{
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const noexcept
    {
        return a.hash == b.hash && std::wstring_view(a.text) == std::wstring_view(b.text);
    }
};

struct Shaped
{
    PangoLayout* layout = nullptr;
    int width = 0;
    int height = 0;
    /// The context's serial when measured: font options or resolution may change later.
    guint serial = 0;
};

struct FontLayouts
{
    PangoFontDescription* description = nullptr;
    std::unordered_map<Key, Shaped, KeyHash, KeyEqual> layouts;
};

void releaseLayouts(FontLayouts& font)
{
    for (auto& [text, shaped] : font.layouts)
        g_object_unref(shaped.layout);
    font.layouts.clear();
}

cairo_t* cairoOf(wxDC& dc)
{
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    if (!gc || gc->GetRenderer() != wxGraphicsRenderer::GetCairoRenderer())
        return nullptr;
    return static_cast<cairo_t*>(gc->GetNativeContext());
}

} // namespace

struct GridTextCache::Impl
{
    PangoContext* context = nullptr;
    std::vector<FontLayouts> fonts;
    // What the context was last brought up to date with. Pango's own update marks the context
    // changed on every call, which would shape every kept layout again at each draw.
    cairo_font_options_t* surfaceOptions = nullptr;
    cairo_font_options_t* drawOptions = nullptr;
    cairo_font_options_t* scratch = nullptr;
    double matrix[4] = {0, 0, 0, 0};
    // The text looked up last: a cell's text is measured and then drawn.
    const FontLayouts* lastFont = nullptr;
    Shaped* lastShaped = nullptr;
    std::wstring lastText;

    ~Impl()
    {
        reset();
    }

    void follow(cairo_t* cr)
    {
        if (!context) {
            context = pango_cairo_create_context(cr);
            surfaceOptions = cairo_font_options_create();
            drawOptions = cairo_font_options_create();
            scratch = cairo_font_options_create();
            remember(cr);
            return;
        }
        bool changed = false;
        cairo_surface_get_font_options(cairo_get_target(cr), scratch);
        changed = changed || !cairo_font_options_equal(scratch, surfaceOptions);
        cairo_get_font_options(cr, scratch);
        changed = changed || !cairo_font_options_equal(scratch, drawOptions);
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        changed = changed || m.xx != matrix[0] || m.yx != matrix[1] || m.xy != matrix[2] || m.yy != matrix[3];
        if (!changed)
            return;
        pango_cairo_update_context(cr, context);
        remember(cr);
    }

    void remember(cairo_t* cr)
    {
        cairo_surface_get_font_options(cairo_get_target(cr), surfaceOptions);
        cairo_get_font_options(cr, drawOptions);
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        matrix[0] = m.xx;
        matrix[1] = m.yx;
        matrix[2] = m.xy;
        matrix[3] = m.yy;
    }

    void release(FontLayouts& f)
    {
        forgetLast();
        releaseLayouts(f);
    }

    void forgetLast()
    {
        lastFont = nullptr;
        lastShaped = nullptr;
        lastText.clear();
    }

    void reset()
    {
        forgetLast();
        for (FontLayouts& f : fonts) {
            release(f);
            pango_font_description_free(f.description);
        }
        fonts.clear();
        if (context)
            g_object_unref(context);
        context = nullptr;
        for (cairo_font_options_t** o : {&surfaceOptions, &drawOptions, &scratch})
            if (*o) {
                cairo_font_options_destroy(*o);
                *o = nullptr;
            }
    }

    FontLayouts* fontFor(const wxFont& font)
    {
        const wxNativeFontInfo* info = font.IsOk() ? font.GetNativeFontInfo() : nullptr;
        if (!info || !info->description)
            return nullptr;
        for (FontLayouts& f : fonts)
            if (pango_font_description_equal(f.description, info->description))
                return &f;
        if (fonts.size() >= kFonts) {
            for (FontLayouts& f : fonts) {
                release(f);
                pango_font_description_free(f.description);
            }
            fonts.clear();
        }
        forgetLast(); // the vector may move
        fonts.push_back(FontLayouts{pango_font_description_copy(info->description), {}});
        return &fonts.back();
    }

    void measure(Shaped& s)
    {
        // The toolkit's extent: the logical rectangle rounded to pixels.
        PangoRectangle logical;
        pango_layout_get_extents(s.layout, nullptr, &logical);
        s.width = PANGO_PIXELS(logical.width);
        s.height = PANGO_PIXELS(logical.height);
        s.serial = pango_context_get_serial(context);
    }

    Shaped& lookup(FontLayouts& f, std::wstring_view view, const wxString& text)
    {
        const KeyView key{view, std::hash<std::wstring_view>{}(view)};
        if (auto it = f.layouts.find(key); it != f.layouts.end())
            return it->second;
        if (f.layouts.size() >= kLayoutsPerFont)
            release(f);
        Shaped s;
        s.layout = pango_layout_new(context);
        pango_layout_set_font_description(s.layout, f.description);
        const wxScopedCharBuffer utf8 = text.utf8_str();
        pango_layout_set_text(s.layout, utf8.data(), int(utf8.length()));
        measure(s);
        return f.layouts.emplace(Key{std::wstring(view), key.hash}, s).first->second;
    }

    /// The shaped text, or null when the DC must draw it itself.
    const Shaped* shaped(wxDC& dc, cairo_t* cr, const wxString& text)
    {
        const wxFont& font = dc.GetFont();
        if (!font.IsOk() || font.GetUnderlined() || font.GetStrikethrough())
            return nullptr;
        if (text.find(L'\n') != wxString::npos || text.find(L'\r') != wxString::npos)
            return nullptr;
        follow(cr);
        FontLayouts* f = fontFor(font);
        if (!f)
            return nullptr;
        const std::wstring_view view(text.wc_str(), text.length());
        Shaped* found = nullptr;
        if (lastShaped && lastFont == f && std::wstring_view(lastText) == view)
            found = lastShaped;
        else
            found = &lookup(*f, view, text);
        if (found->serial != pango_context_get_serial(context))
            measure(*found);
        if (found != lastShaped) {
            lastFont = f;
            lastShaped = found;
            lastText.assign(view);
        }
        return found;
    }
};

GridTextCache& GridTextCache::instance()
{
    static GridTextCache cache;
    return cache;
}

GridTextCache::GridTextCache() : m(std::make_unique<Impl>())
{
}

GridTextCache::~GridTextCache() = default;

bool GridTextCache::drawText(wxDC& dc, const wxString& text, int x, int y)
{
    if (text.empty())
        return true;
    if (dc.GetBackgroundMode() == wxBRUSHSTYLE_SOLID)
        return false;
    cairo_t* cr = cairoOf(dc);
    if (!cr)
        return false;
    const Shaped* s = m->shaped(dc, cr, text);
    if (!s)
        return false;
    const wxColour colour = dc.GetTextForeground();
    if (colour.IsOk())
        cairo_set_source_rgba(cr, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                              colour.Alpha() / 255.0);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, s->layout);
    return true;
}

bool GridTextCache::textExtent(wxDC& dc, const wxString& text, wxSize& extent)
{
    // The toolkit measures nothing as nothing, not as an empty line.
    if (text.empty()) {
        extent = wxSize(0, 0);
        return true;
    }
    cairo_t* cr = cairoOf(dc);
    if (!cr)
        return false;
    const Shaped* s = m->shaped(dc, cr, text);
    if (!s)
        return false;
    extent = wxSize(s->width, s->height);
    return true;
}

std::size_t GridTextCache::size() const
{
    std::size_t n = 0;
    for (const FontLayouts& f : m->fonts)
        n += f.layouts.size();
    return n;
}

void GridTextCache::clear()
{
    m->reset();
}

} // namespace orvo::gui::wx
