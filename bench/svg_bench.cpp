// Rasterising a 64-path SVG icon at 32 and 256 pixels: our renderer against librsvg (the
// library behind rsvg-convert) on the same document in the same run.
#include "orvo/orvo_gui_wx_svgdocument.h"

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string icon64()
{
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 64 64'>"
                      "<defs><linearGradient id='g' gradientUnits='userSpaceOnUse' x1='0' y1='0' x2='64' y2='0'>"
                      "<stop offset='0' stop-color='#204080'/><stop offset='1' stop-color='#80c0ff'/></linearGradient>"
                      "<radialGradient id='r' gradientUnits='userSpaceOnUse' cx='32' cy='32' r='30' fx='32' fy='32'>"
                      "<stop offset='0' stop-color='#ffffff'/><stop offset='1' stop-color='#ff8000'/></radialGradient></defs>";
    char buffer[512];
    for (int i = 0; i < 64; ++i)
    {
        const double a = i * 2 * M_PI / 64, cx = 32 + 22 * std::cos(a), cy = 32 + 22 * std::sin(a);
        const char* fill = i % 8 == 0 ? "url(#g)" : (i % 8 == 4 ? "url(#r)" : "#3070c0");
        std::snprintf(buffer, sizeof buffer,
                      "<path d='M%.2f %.2f C%.2f %.2f %.2f %.2f %.2f %.2f Q%.2f %.2f %.2f %.2f Z' fill='%s' "
                      "fill-opacity='0.8' stroke='#102040' stroke-width='%.1f' stroke-linejoin='round'/>",
                      cx, cy, cx + 6, cy - 8, cx + 10, cy + 4, cx + 3, cy + 9, cx - 6, cy + 6, cx, cy, fill,
                      0.5 + (i % 3) * 0.5);
        svg += buffer;
    }
    return svg + "</svg>";
}

const std::string& document()
{
    static const std::string text = icon64();
    return text;
}

void BM_OurSvg(benchmark::State& state)
{
    const int side = int(state.range(0));
    orvo::gui::wx::SvgDocument doc;
    doc.load(document());
    std::vector<std::uint8_t> pixels(std::size_t(side) * side * 4);
    const orvo::gui::wx::RawSurface surface{pixels.data(), side, side, side * 4,
                                            orvo::gui::wx::RawSurface::Format::Rgba32};
    for (auto _ : state)
    {
        std::fill(pixels.begin(), pixels.end(), 0);
        doc.render(1.0, surface, 0, 0, side, side);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void BM_Librsvg(benchmark::State& state)
{
    const int side = int(state.range(0));
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(document().data()),
                                                   document().size(), &error);
    if (!handle)
    {
        state.SkipWithError("librsvg could not read the document");
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    const RsvgRectangle viewport{0, 0, double(side), double(side)};
    for (auto _ : state)
    {
        cairo_t* cr = cairo_create(surface);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        rsvg_handle_render_document(handle, cr, &viewport, nullptr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_surface_destroy(surface);
    g_object_unref(handle);
}

BENCHMARK(BM_OurSvg)->Arg(32)->Arg(256);
BENCHMARK(BM_Librsvg)->Arg(32)->Arg(256);

} // namespace
