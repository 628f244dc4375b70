#include "orvo/orvo_gui_wx_svgpathrenderer.h"

#include "orvo/orvo_gui_wx_rawsurface.h"

#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_pixfmt_rgb.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_p.h>
#include <agg_span_allocator.h>
#include <agg_span_gradient.h>
#include <agg_span_interpolator_linear.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace agg::svg {

namespace {

// Beyond this many pixels a shape is no icon: it is skipped, so that absurd coordinates
// cannot make the rasterizer or the curve flattening run away.
constexpr double kPixelLimit = 1.0e6;
// Wider strokes would make round joins and caps generate millions of vertices.
constexpr double kStrokePixelLimit = 1.0e5;

struct TableRef
{
    const gradient::colour_table* table;
    static unsigned size()
    {
        return 256;
    }
    const rgba8& operator[](unsigned i) const
    {
        return (*table)[i];
    }
};

bool isCommand(char c)
{
    return std::strchr("MmZzLlHhVvCcSsQqTtAa", c) != nullptr;
}

bool isSeparator(char c)
{
    return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r';
}

class PathTokens
{
public:
    explicit PathTokens(const char* text) : m_p(text) {}

    void skip()
    {
        while (*m_p && isSeparator(*m_p))
            ++m_p;
    }
    bool atEnd()
    {
        skip();
        return *m_p == 0;
    }
    /// The next command letter, or 0 when a number follows.
    char command()
    {
        skip();
        const char c = *m_p;
        if (std::isalpha(static_cast<unsigned char>(c)))
        {
            if (!isCommand(c))
                throw exception::format("parse_path: Invalid Command %c", c);
            ++m_p;
            return c;
        }
        if (!startsNumber(c))
            throw exception::format("parse_path: Invalid Character %c", c);
        return 0;
    }
    char peek()
    {
        skip();
        return *m_p;
    }
    bool numberFollows()
    {
        skip();
        return startsNumber(*m_p);
    }
    double number()
    {
        skip();
        if (!startsNumber(*m_p))
            throw exception("parse_path: Too few coordinates");
        char* end = nullptr;
        const double v = std::strtod(m_p, &end);
        if (end == m_p)
            throw exception::format("parse_path: Invalid Character %c", *m_p);
        m_p = end;
        if (!std::isfinite(v))
            throw exception("parse_path: Invalid number");
        return v;
    }
    /// An arc flag may be written without a separator before the next number.
    bool flag()
    {
        skip();
        if (*m_p == '0' || *m_p == '1')
            return *m_p++ == '1';
        throw exception("parse_path: Invalid arc flag");
    }

private:
    static bool startsNumber(char c)
    {
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
    }
    const char* m_p;
};

// Coordinates are made absolute here; the storage keeps only absolute vertices.
void readPath(path_storage& storage, const char* text)
{
    PathTokens t(text);
    double cx = 0, cy = 0;       // current point
    double sx = 0, sy = 0;       // start of the sub-path
    double lcx = 0, lcy = 0;     // last control point
    char last = 0;               // last command, upper case
    char cmd = 0;
    while (!t.atEnd())
    {
        const char c = t.command();
        if (c)
            cmd = c;
        else if (!cmd)
            throw exception::format("parse_path: Invalid Command %c", t.peek());
        const bool rel = std::islower(static_cast<unsigned char>(cmd)) != 0;
        const char up = char(std::toupper(static_cast<unsigned char>(cmd)));
        const double ox = rel ? cx : 0, oy = rel ? cy : 0;
        switch (up)
        {
        case 'M':
        {
            const double x = t.number() + ox, y = t.number() + oy;
            storage.move_to(x, y);
            cx = sx = x;
            cy = sy = y;
            // Further pairs are implied line-tos.
            cmd = rel ? 'l' : 'L';
            break;
        }
        case 'L':
        {
            const double x = t.number() + ox, y = t.number() + oy;
            storage.line_to(x, y);
            cx = x;
            cy = y;
            break;
        }
        case 'H':
            cx = t.number() + ox;
            storage.line_to(cx, cy);
            break;
        case 'V':
            cy = t.number() + oy;
            storage.line_to(cx, cy);
            break;
        case 'C':
        {
            const double x1 = t.number() + ox, y1 = t.number() + oy;
            const double x2 = t.number() + ox, y2 = t.number() + oy;
            const double x = t.number() + ox, y = t.number() + oy;
            storage.curve4(x1, y1, x2, y2, x, y);
            lcx = x2;
            lcy = y2;
            cx = x;
            cy = y;
            break;
        }
        case 'S':
        {
            const double x1 = last == 'C' || last == 'S' ? 2 * cx - lcx : cx;
            const double y1 = last == 'C' || last == 'S' ? 2 * cy - lcy : cy;
            const double x2 = t.number() + ox, y2 = t.number() + oy;
            const double x = t.number() + ox, y = t.number() + oy;
            storage.curve4(x1, y1, x2, y2, x, y);
            lcx = x2;
            lcy = y2;
            cx = x;
            cy = y;
            break;
        }
        case 'Q':
        {
            const double x1 = t.number() + ox, y1 = t.number() + oy;
            const double x = t.number() + ox, y = t.number() + oy;
            storage.curve3(x1, y1, x, y);
            lcx = x1;
            lcy = y1;
            cx = x;
            cy = y;
            break;
        }
        case 'T':
        {
            const double x1 = last == 'Q' || last == 'T' ? 2 * cx - lcx : cx;
            const double y1 = last == 'Q' || last == 'T' ? 2 * cy - lcy : cy;
            const double x = t.number() + ox, y = t.number() + oy;
            storage.curve3(x1, y1, x, y);
            lcx = x1;
            lcy = y1;
            cx = x;
            cy = y;
            break;
        }
        case 'A':
        {
            const double rx = t.number(), ry = t.number(), angle = t.number();
            const bool large = t.flag();
            const bool sweep = t.flag();
            const double x = t.number() + ox, y = t.number() + oy;
            storage.arc_to(std::fabs(rx), std::fabs(ry), angle * pi / 180.0, large, sweep, x, y);
            cx = x;
            cy = y;
            break;
        }
        case 'Z':
            storage.close_polygon();
            cx = sx;
            cy = sy;
            // Z takes no numbers: one that follows needs a command of its own.
            cmd = 0;
            break;
        default:
            break;
        }
        last = up;
    }
}

// Whether every stored vertex of a path (control points included, before any flattening, so
// the check itself stays cheap) lands within reach of the pixels.
bool withinLimits(path_storage& storage, unsigned pathId, const trans_affine& working)
{
    storage.rewind(pathId);
    double x = 0, y = 0;
    unsigned cmd;
    while (!is_stop(cmd = storage.vertex(&x, &y)))
    {
        if (!is_vertex(cmd))
            continue;
        working.transform(&x, &y);
        if (!(std::fabs(x) <= kPixelLimit && std::fabs(y) <= kPixelLimit))
            return false;
    }
    return true;
}

template <class PixFmt>
class Painter
{
public:
    Painter(rendering_buffer& buffer, const trans_affine& mtx, int x1, int y1, int x2, int y2, double opacity,
            const path_renderer& renderer)
        : m_pixf(buffer), m_base(m_pixf), m_mtx(mtx), m_opacity(opacity), m_renderer(renderer)
    {
        m_base.clip_box(x1, y1, x2, y2);
        m_ras.clip_box(x1, y1, x2 + 1, y2 + 1);
    }

    void draw(path_storage& storage, const path_style& style)
    {
        trans_affine working = style.transform;
        working *= m_mtx;
        if (!working.is_valid(1e-300))
            return;
        // The flattening tolerance follows the true scale: a clamped one would split a huge
        // curve shown tiny into billions of pieces.
        const double scale = working.scale();
        if (!std::isfinite(scale) || scale <= 0.0)
            return;
        if (!withinLimits(storage, style.index, working))
            return;

        conv_curve<path_storage> curved(storage);
        curved.approximation_scale(scale);
        curved.angle_tolerance(0.0);
        conv_transform<conv_curve<path_storage>> filled(curved, working);

        if (style.fill_flag)
        {
            m_ras.reset();
            m_ras.filling_rule(style.even_odd_flag ? fill_even_odd : fill_non_zero);
            m_ras.add_path(filled, style.index);
            paint(style.fill_gradient_id, style.fill_color, style.fill_opacity, working);
        }
        if (style.stroke_flag)
        {
            double width = style.stroke_width;
            if (width * scale > kStrokePixelLimit)
                width = kStrokePixelLimit / scale;
            conv_stroke<conv_curve<path_storage>> stroke(curved);
            stroke.width(width);
            stroke.line_join(style.line_join);
            stroke.line_cap(style.line_cap);
            stroke.miter_limit(style.miter_limit);
            stroke.inner_join(inner_round);
            stroke.approximation_scale(scale);
            if (width * scale > 1.0)
                curved.angle_tolerance(0.2);
            conv_transform<conv_stroke<conv_curve<path_storage>>> stroked(stroke, working);
            m_ras.reset();
            m_ras.filling_rule(fill_non_zero);
            m_ras.add_path(stroked, style.index);
            paint(style.stroke_gradient_id, style.stroke_color, style.stroke_opacity, working);
        }
    }

private:
    static std::uint8_t scaled(std::uint8_t alpha, double factor)
    {
        return static_cast<std::uint8_t>(std::lround(std::clamp(alpha * factor, 0.0, 255.0)));
    }

    void paint(const std::string& gradientId, rgba8 colour, double opacityFactor, const trans_affine& working)
    {
        const double factor = opacityFactor * m_opacity;
        if (gradientId.empty())
        {
            colour.a = scaled(colour.a, factor);
            render_scanlines_aa_solid(m_ras, m_sl, m_base, colour);
            return;
        }
        const gradient* g = m_renderer.find_gradient(gradientId);
        if (!g)
            return;
        const gradient* lender = g;
        if (g->stop_count == 0)
        {
            const std::string href = g->href();
            if (!href.empty())
                if (const gradient* other = m_renderer.find_gradient(href.substr(1)))
                    lender = other;
        }
        gradient::colour_table table = lender->colours();
        if (factor < 1.0)
            for (rgba8& c : table)
                c.a = scaled(c.a, factor);

        trans_affine toPixels = g->matrix;
        toPixels *= working;
        if (std::fabs(toPixels.determinant()) < 1e-12)
        {
            // A gradient vector of no length: the colour at its end everywhere.
            render_scanlines_aa_solid(m_ras, m_sl, m_base, table[255]);
            return;
        }
        trans_affine inverse = toPixels;
        inverse.invert();
        using Interpolator = span_interpolator_linear<trans_affine>;
        Interpolator interpolator(inverse);
        TableRef ref{&table};
        if (g->kind == gradient::linear)
        {
            gradient_x function;
            span_gradient<rgba8, Interpolator, gradient_x, TableRef> spans(interpolator, function, ref, -128.0, 128.0);
            render_scanlines_aa(m_ras, m_sl, m_base, m_alloc, spans);
        }
        else if (g->kind == gradient::radial)
        {
            gradient_circle function;
            span_gradient<rgba8, Interpolator, gradient_circle, TableRef> spans(interpolator, function, ref, 0.0,
                                                                                128.0);
            render_scanlines_aa(m_ras, m_sl, m_base, m_alloc, spans);
        }
    }

    PixFmt m_pixf;
    renderer_base<PixFmt> m_base;
    rasterizer_scanline_aa<> m_ras;
    scanline_p8 m_sl;
    span_allocator<rgba8> m_alloc;
    trans_affine m_mtx;
    double m_opacity;
    const path_renderer& m_renderer;
};

// 32-bit pixels blend as plain (not premultiplied) colours: the toolkit's bitmaps on GTK hold
// colour and alpha apart, so a half-covered red pixel stays red at half alpha.
template <class PixFmt>
void renderAll(path_storage& storage, const std::vector<path_style>& styles, const path_renderer& renderer,
               const orvo::gui::wx::RawSurface& surface, const trans_affine& mtx, int x1, int y1, int x2, int y2,
               double opacity)
{
    std::uint8_t* lowest = surface.stride > 0 ? surface.topRow : surface.topRow + std::intptr_t(surface.height - 1) * surface.stride;
    rendering_buffer buffer(lowest, unsigned(surface.width), unsigned(surface.height), surface.stride);
    Painter<PixFmt> painter(buffer, mtx, x1, y1, x2, y2, opacity, renderer);
    for (const path_style& style : styles)
        painter.draw(storage, style);
}

} // namespace

exception exception::format(const char* fmt, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return exception(buffer);
}

gradient::gradient() = default;

gradient::~gradient() = default;

void gradient::add_stop(double offset, const rgba8& colour)
{
    if (!(offset >= 0.0))
        offset = 0.0;
    if (offset > 1.0)
        offset = 1.0;
    m_stops.push_back(stop{offset, colour});
    ++stop_count;
}

bool gradient::attribute(const std::string& name, std::string& value) const
{
    const auto it = m_attributes.find(name);
    if (it == m_attributes.end())
        return false;
    value = it->second;
    return true;
}

void gradient::set_attribute(const std::string& name, const std::string& value)
{
    m_attributes[name] = value;
}

std::string gradient::href() const
{
    std::string value;
    attribute("xlink:href", value);
    return value;
}

double gradient::number(const char* name, double fallback) const
{
    std::string value;
    if (!attribute(name, value))
        return fallback;
    const double v = std::atof(value.c_str());
    return std::isfinite(v) ? v : 0.0;
}

void gradient::build_colour_table()
{
    std::vector<stop> stops = m_stops;
    std::stable_sort(stops.begin(), stops.end(), [](const stop& a, const stop& b) { return a.offset < b.offset; });
    stops.erase(std::unique(stops.begin(), stops.end(), [](const stop& a, const stop& b) { return a.offset == b.offset; }),
                stops.end());
    if (stops.size() < 2)
    {
        // Nothing to blend: one stop paints its colour; none paints nothing.
        if (stops.size() == 1 && !m_built)
            m_table.fill(stops.front().colour);
        return;
    }
    auto entryOf = [](double offset) { return std::clamp(int(std::floor(offset * 256.0 + 0.5)), 0, 256); };
    int start = entryOf(stops.front().offset);
    for (int i = 0; i < start; ++i)
        m_table[std::size_t(i)] = stops.front().colour;
    for (std::size_t s = 1; s < stops.size(); ++s)
    {
        const rgba8& a = stops[s - 1].colour;
        const rgba8& b = stops[s].colour;
        const int end = entryOf(stops[s].offset);
        const int steps = end - start + 1;
        const int inc[4] = {((int(b.r) - int(a.r)) * 16384) / steps, ((int(b.g) - int(a.g)) * 16384) / steps,
                            ((int(b.b) - int(a.b)) * 16384) / steps, ((int(b.a) - int(a.a)) * 16384) / steps};
        int acc[4] = {0, 0, 0, 0};
        for (int i = start; i < end && i < 256; ++i)
        {
            rgba8& e = m_table[std::size_t(i)];
            e.r = int8u(int(a.r) + (acc[0] >> 14));
            e.g = int8u(int(a.g) + (acc[1] >> 14));
            e.b = int8u(int(a.b) + (acc[2] >> 14));
            e.a = int8u(int(a.a) + (acc[3] >> 14));
            for (int k = 0; k < 4; ++k)
                acc[k] += inc[k];
        }
        start = end;
    }
    for (int i = start; i < 256; ++i)
        m_table[std::size_t(i)] = stops.back().colour;
    m_built = true;
}

void linear_gradient::finish()
{
    const double x1 = number("x1", -128.0), y1 = number("y1", -128.0);
    const double x2 = number("x2", 128.0), y2 = number("y2", -128.0);
    const double parl[6] = {x1, y1, x2, y2, x2 - (y2 - y1), y2 + (x2 - x1)};
    trans_affine m(-128.0, -128.0, 128.0, 128.0, parl);
    m *= matrix;
    matrix = m;
    kind = linear;
    build_colour_table();
}

std::unique_ptr<gradient> linear_gradient::clone() const
{
    return std::make_unique<linear_gradient>(*this);
}

void radial_gradient::finish()
{
    const double cx = number("cx", 0.0), cy = number("cy", 0.0), r = number("r", 100.0);
    const double parl[6] = {cx - r, cy - r, cx + r, cy - r, cx + r, cy + r};
    trans_affine m(-128.0, -128.0, 128.0, 128.0, parl);
    m *= matrix;
    matrix = m;
    kind = radial;
    build_colour_table();
}

std::unique_ptr<gradient> radial_gradient::clone() const
{
    return std::make_unique<radial_gradient>(*this);
}

path_renderer::path_renderer() = default;

path_renderer::~path_renderer() = default;

void path_renderer::push_attr()
{
    m_stack.push_back(m_stack.empty() ? path_style() : m_stack.back());
}

void path_renderer::pop_attr()
{
    if (m_stack.empty())
        throw exception("pop_attr : Attribute stack is empty");
    m_stack.pop_back();
}

path_style& path_renderer::cur_attr()
{
    if (m_stack.empty())
        throw exception("cur_attr : Attribute stack is empty");
    return m_stack.back();
}

void path_renderer::begin_path()
{
    push_attr();
    path_style style = cur_attr();
    style.index = m_storage.start_new_path();
    m_styles.push_back(style);
    m_path_open = true;
}

void path_renderer::end_path()
{
    if (m_styles.empty() || !m_path_open)
        throw exception("end_path : The path was not begun");
    path_style style = cur_attr();
    style.index = m_styles.back().index;
    m_styles.back() = style;
    pop_attr();
    m_path_open = false;
}

void path_renderer::StartGradient(bool radial)
{
    if (m_current_gradient)
        std::fprintf(stderr, "path_renderer::StartGradient() - ERROR: previous gradient (%s) not finished!\n",
                     m_current_gradient->id.c_str());
    if (radial)
        m_gradients.push_back(std::make_unique<radial_gradient>());
    else
        m_gradients.push_back(std::make_unique<linear_gradient>());
    m_current_gradient = m_gradients.back().get();
}

void path_renderer::EndGradient()
{
    if (!m_current_gradient)
    {
        std::fprintf(stderr, "path_renderer::EndGradient() - ERROR: no gradient started!\n");
        return;
    }
    m_current_gradient->finish();
    m_current_gradient = nullptr;
}

const gradient* path_renderer::find_gradient(const std::string& id) const
{
    for (const auto& g : m_gradients)
        if (g->id == id)
            return g.get();
    return nullptr;
}

void path_renderer::bounding_box(double& x, double& y, double& w, double& h)
{
    double x1 = 1, y1 = 1, x2 = 0, y2 = 0;
    bool first = true;
    for (const path_style& style : m_styles)
    {
        m_storage.rewind(style.index);
        double vx = 0, vy = 0;
        unsigned cmd;
        while (!is_stop(cmd = m_storage.vertex(&vx, &vy)))
        {
            if (!is_vertex(cmd))
                continue;
            style.transform.transform(&vx, &vy);
            if (first)
            {
                x1 = x2 = vx;
                y1 = y2 = vy;
                first = false;
            }
            else
            {
                x1 = std::min(x1, vx);
                y1 = std::min(y1, vy);
                x2 = std::max(x2, vx);
                y2 = std::max(y2, vy);
            }
        }
    }
    x = x1;
    y = y1;
    w = x2 - x1;
    h = y2 - y1;
}

void path_renderer::render(const orvo::gui::wx::RawSurface& surface, const trans_affine& mtx, int clipX1, int clipY1,
                           int clipX2, int clipY2, double opacity)
{
    using Format = orvo::gui::wx::RawSurface::Format;
    if (!surface.topRow || surface.width <= 0 || surface.height <= 0)
        return;
    switch (surface.format)
    {
    case Format::Rgba32:
        renderAll<pixfmt_rgba32_plain>(m_storage, m_styles, *this, surface, mtx, clipX1, clipY1, clipX2, clipY2, opacity);
        break;
    case Format::Bgra32:
        renderAll<pixfmt_bgra32_plain>(m_storage, m_styles, *this, surface, mtx, clipX1, clipY1, clipX2, clipY2, opacity);
        break;
    case Format::Rgb24:
        renderAll<pixfmt_rgb24>(m_storage, m_styles, *this, surface, mtx, clipX1, clipY1, clipX2, clipY2, opacity);
        break;
    case Format::Bgr24:
        renderAll<pixfmt_bgr24>(m_storage, m_styles, *this, surface, mtx, clipX1, clipY1, clipX2, clipY2, opacity);
        break;
    }
}

void parse_path_data(path_storage& storage, const char* text)
{
    readPath(storage, text ? text : "");
}

} // namespace agg::svg
