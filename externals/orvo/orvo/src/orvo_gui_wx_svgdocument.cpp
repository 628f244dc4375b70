#include "orvo/orvo_gui_wx_svgdocument.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_gui_wx_bitmapsurface.h"
#include "orvo/orvo_gui_wx_svgparser.h"
#include "orvo/orvo_gui_wx_svgpathrenderer.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <algorithm>
#include <cmath>

namespace orvo::gui::wx {

SvgDocument::SvgDocument() : m_renderer(std::make_unique<agg::svg::path_renderer>())
{
}

SvgDocument::~SvgDocument() = default;

void SvgDocument::load(const std::string& svgText)
{
    try
    {
        agg::svg::parser parser(*m_renderer);
        parser.parse(svgText.data(), svgText.size());
        double box[4];
        if (parser.view_box(box))
            m_bounds = Bounds{box[0], box[1], box[2], box[3]};
        m_title = parser.title();
    }
    catch (const agg::svg::exception& e)
    {
        throw Exception(FromUtf8(e.what()));
    }
    m_source = svgText;
}

void SvgDocument::addPath(const std::string& pathData, const wxColour& fill)
{
    try
    {
        m_renderer->push_attr();
        agg::svg::path_style& style = m_renderer->cur_attr();
        style.fill_color = agg::rgba8(fill.Red(), fill.Green(), fill.Blue(), fill.Alpha());
        style.fill_flag = true;
        m_renderer->begin_path();
        agg::svg::parse_path_data(m_renderer->storage(), pathData.c_str());
        m_renderer->end_path();
        m_renderer->pop_attr();
    }
    catch (const agg::svg::exception& e)
    {
        throw Exception(FromUtf8(e.what()));
    }
}

SvgDocument::Bounds SvgDocument::bounds() const
{
    if (m_bounds.width != 0.0 && m_bounds.height != 0.0)
        return m_bounds;
    Bounds b;
    m_renderer->bounding_box(b.x, b.y, b.width, b.height);
    return b;
}

std::size_t SvgDocument::pathCount() const
{
    return m_renderer->path_count();
}

void SvgDocument::render(double opacity, const RawSurface& target, double x, double y, double width,
                         double height) const
{
    const Bounds b = bounds();
    if (b.width == 0.0 || b.height == 0.0 || !target.topRow)
        return;
    const double m = std::min(width / b.width, height / b.height);
    if (!std::isfinite(m) || m <= 0.0)
        return;
    agg::trans_affine mtx = agg::trans_affine_scaling(m);
    mtx *= agg::trans_affine_translation(width / 2 + x - m * b.width / 2 - m * b.x,
                                         height / 2 + y - m * b.height / 2 - m * b.y);
    if (!mtx.is_valid(1e-300) || !std::isfinite(mtx.tx) || !std::isfinite(mtx.ty))
        return;
    m_renderer->render(target, mtx, 0, 0, target.width - 1, target.height - 1, opacity);
}

void SvgDocument::render(double opacity, wxBitmap& target, const wxRect& destination) const
{
    if (!target.IsOk())
        return;
    PixelLease lease(target);
    if (!lease.ok())
        return;
    render(opacity, lease.surface(), destination.x, destination.y, destination.width, destination.height);
}

} // namespace orvo::gui::wx
