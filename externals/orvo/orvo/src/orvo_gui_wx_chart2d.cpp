#include "orvo/orvo_gui_wx_chart2d.h"

#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_gui_wx_app.h"

namespace orvo::gui::wx {

namespace {

constexpr Rgba kChartBlack{0, 0, 0, 255};

bool chartAxisIsX(const ChartAxisLayout& layout)
{
    return layout.axis->horizontal;
}

double chartLog10(double v)
{
    return v > 0.0 ? std::log10(v) : std::numeric_limits<double>::quiet_NaN();
}

/// The range the transform maps: log10 of the ends on logarithmic axes.
void chartMappedRange(const ChartAxis& axis, double& lo, double& hi)
{
    const ChartRange& r = axis.activeRange();
    lo = axis.logScale ? chartLog10(r.min) : r.min;
    hi = axis.logScale ? chartLog10(r.max) : r.max;
}

} // namespace

// ---- data sets -------------------------------------------------------------------------------

ChartDataSet::ChartDataSet() : colour(App::isDarkTheme() ? Rgba{238, 51, 51, 255} : Rgba{255, 0, 0, 255})
{
}

const ChartDimension* ChartDataSet::xDimension() const
{
    for (const ChartDimension& d : dimensions)
        if (d.axis && d.axis->horizontal)
            return &d;
    return nullptr;
}

const ChartDimension* ChartDataSet::yDimension() const
{
    for (const ChartDimension& d : dimensions)
        if (d.axis && !d.axis->horizontal)
            return &d;
    return nullptr;
}

ChartLayer2D::~ChartLayer2D() = default;

void ChartLayer2DLine::draw(Chart2D& chart, ChartRenderer& renderer)
{
    if (!dataSet)
        return;
    const ChartDimension* xd = dataSet->xDimension();
    const ChartDimension* yd = dataSet->yDimension();
    if (!xd || !yd)
        return;
    points.clear();
    const wxRect plot = chart.plotRect();
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    chartMappedRange(*xd->axis, x0, x1);
    chartMappedRange(*yd->axis, y0, y1);
    ChartTransform t;
    if (!t.map(x0, x1, y0, y1, gui::GridRect{plot.x, plot.y, plot.width, plot.height}))
        return;
    xScale = t.xScale;
    xOffset = t.xOffset;
    yScale = t.yScale;
    yOffset = t.yOffset;
    // A dimension without a value function plots the sample value itself; logarithmic axes
    // plot log10 of the value. The plain case passes the data set's function straight on.
    auto coordinate = [](const ChartDimension& d) -> std::function<double(double)> {
        const bool log = d.axis->logScale;
        if (!d.value)
            return log ? std::function<double(double)>(chartLog10) : std::function<double(double)>([](double s) { return s; });
        if (log)
            return [f = &d.value](double s) { return chartLog10((*f)(s)); };
        return {};
    };
    const std::function<double(double)> xWrapped = coordinate(*xd);
    const std::function<double(double)> yWrapped = coordinate(*yd);
    // The block form likewise: the data set's own, or the sample values themselves.
    auto bulk = [](const ChartDimension& d) -> ChartBulkValues {
        const bool log = d.axis->logScale;
        if (!d.values && d.value)
            return {};
        return [&d, log](const double* samples, std::size_t count, double* out) {
            if (d.values)
                d.values(samples, count, out);
            else
                std::copy(samples, samples + count, out);
            if (log)
                for (std::size_t i = 0; i < count; ++i)
                    out[i] = chartLog10(out[i]);
        };
    };
    ComputeChartLinePoints(dataSet->start, dataSet->end, dataSet->step, xWrapped ? xWrapped : xd->value,
                           yWrapped ? yWrapped : yd->value, bulk(*xd), bulk(*yd), t, connectDirect,
                           gui::GridRect{plot.x, plot.y, plot.width, plot.height}, points);
    if (points.empty())
        return;
    renderer.setClip(plot);
    renderer.setPen(dataSet->colour, lineWidth);
    renderer.polyline(points.data(), points.size());
    renderer.setClip(chart.chartRect());
}

// ---- style -----------------------------------------------------------------------------------

ChartStyle ChartStyle::light()
{
    return ChartStyle{{238, 238, 238, 255}, {255, 255, 255, 255}, kChartBlack,         {238, 238, 255, 255},
                      {221, 221, 255, 255}, {170, 170, 238, 255}, kChartBlack,         kChartBlack};
}

ChartStyle ChartStyle::dark()
{
    return ChartStyle{{34, 34, 34, 255}, {34, 34, 34, 255},    {241, 241, 241, 255}, {40, 40, 40, 255},
                      {52, 52, 52, 255}, {102, 102, 102, 255}, {136, 136, 136, 255}, {136, 136, 136, 255}};
}

ChartStyle ChartStyle::themeDefaults()
{
    return App::isDarkTheme() ? dark() : light();
}

// ---- metrics ---------------------------------------------------------------------------------

void ChartAxisTickGenMetrics::begin()
{
    if (!renderer)
        throw InternalException(L"ChartAxisTickGenMetrics: Invalid renderer pointer");
}

void ChartAxisTickGenMetrics::end()
{
}

AxisTextExtent ChartAxisTickGenMetrics::textExtent(const String& text)
{
    if (!renderer)
        throw InternalException(L"ChartAxisTickGenMetrics: Invalid renderer pointer");
    const wxSize s = renderer->textExtent(text);
    return {s.x, s.y};
}

// ---- Chart2D ---------------------------------------------------------------------------------

Chart2D::Chart2D()
    : labelFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)), titleFont(labelFont),
      m_style(ChartStyle::themeDefaults()), m_metrics(std::make_shared<ChartAxisTickGenMetrics>())
{
    titleFont.SetNumericWeight(700);
}

Chart2D::~Chart2D() = default;

void Chart2D::clearLayers()
{
    m_layers.clear();
    m_needsRebuild = true;
}

void Chart2D::addLayer(std::shared_ptr<ChartLayer2D> layer)
{
    m_layers.push_back(std::move(layer));
    m_needsRebuild = true;
}

void Chart2D::invalidate()
{
    m_needsRebuild = true;
}

ChartAxisLayout* Chart2D::layoutOf(const ChartAxis* axis) const
{
    for (ChartAxisLayout* layout : m_axes)
        if (layout->axis.get() == axis)
            return layout;
    return nullptr;
}

void Chart2D::rebuildAxes(ChartRenderer& renderer)
{
    m_bottom.clear();
    m_top.clear();
    m_left.clear();
    m_right.clear();
    m_axes.clear();
    m_xAxes.clear();
    m_yAxes.clear();
    auto add = [&](const std::shared_ptr<ChartAxis>& axis) {
        if (!axis || layoutOf(axis.get()))
            return;
        auto layout = std::make_unique<ChartAxisLayout>();
        layout->axis = axis;
        layout->labelFont = labelFont;
        layout->titleFont = titleFont;
        ChartAxisLayout* raw = layout.get();
        auto& side = axis->horizontal ? (axis->oppositeSide ? m_top : m_bottom) : (axis->oppositeSide ? m_right : m_left);
        side.push_back(std::move(layout));
        m_axes.push_back(raw);
        (axis->horizontal ? m_xAxes : m_yAxes).push_back(raw);
    };
    for (const auto& layer : m_layers) {
        if (!layer || !layer->dataSet)
            continue;
        const ChartDimension* x = layer->dataSet->xDimension();
        const ChartDimension* y = layer->dataSet->yDimension();
        // A data set that cannot be drawn brings no axes.
        if (!x || !y)
            continue;
        add(x->axis);
        add(y->axis);
    }
    measure(renderer);
    m_needsRebuild = false;
}

void Chart2D::configureTicks(ChartAxisLayout& layout)
{
    const ChartAxis& axis = *layout.axis;
    const int length = chartAxisIsX(layout) ? m_plotRect.width : m_plotRect.height;
    const ChartRange& r = axis.activeRange();
    layout.ticks.swapExtent = axis.rotatedLabels;
    layout.ticks.configure(length, m_metrics, axis.timeLabels, axis.horizontal, axis.logScale, r.min, r.max);
}

void Chart2D::measure(ChartRenderer& renderer)
{
    RendererBinding binding(*m_metrics, renderer);
    m_plotRect = m_chartRect;
    for (ChartAxisLayout* layout : m_axes)
        configureTicks(*layout);
    for (ChartAxisLayout* layout : m_axes)
        measureAxis(renderer, *layout);
}

void Chart2D::measureAxis(ChartRenderer& renderer, ChartAxisLayout& layout)
{
    const ChartAxis& axis = *layout.axis;
    renderer.setFont(layout.labelFont, m_style.text);
    layout.labelExtent = wxSize(0, 0);
    if (axis.showLabels) {
        layout.ticks.widestLabel(m_text);
        if (!m_text.empty())
            layout.labelExtent = renderer.textExtent(m_text);
        if (axis.rotatedLabels)
            layout.labelExtent = wxSize(layout.labelExtent.y, layout.labelExtent.x);
    }
    layout.gap = labelGap >= 0 ? labelGap : renderer.textExtent(L" ").x;
    layout.titleExtent = wxSize(0, 0);
    if (axis.showTitle && !axis.title.empty()) {
        renderer.setFont(layout.titleFont, m_style.text);
        layout.titleExtent = renderer.textExtent(axis.title);
        if (axis.verticalTitle)
            layout.titleExtent = wxSize(layout.titleExtent.y, layout.titleExtent.x);
        renderer.setFont(layout.labelFont, m_style.text);
    }
}

void Chart2D::arrangeAxes(ChartRenderer& renderer)
{
    RendererBinding binding(*m_metrics, renderer);
    m_plotRect = m_chartRect;
    const int margin = renderer.textExtent(L"0000").x;
    const wxRect c = m_chartRect;
    // Each side from the chart's edge inwards; the list's last axis is the outermost.
    auto stack = [&](std::vector<std::unique_ptr<ChartAxisLayout>>& side, bool vertical, int edge, int direction) {
        if (side.empty())
            return edge + direction * margin;
        int cursor = edge;
        for (auto it = side.rbegin(); it != side.rend(); ++it) {
            ChartAxisLayout& a = **it;
            const int titleThickness = vertical ? a.titleExtent.x : a.titleExtent.y;
            const int titleBand = titleThickness > 0 ? titleThickness + a.gap : 0;
            const int labelThickness = vertical ? a.labelExtent.x : a.labelExtent.y;
            const int labelBand = labelThickness + a.majorTickLength + a.gap;
            // The gap of the title band stands at the chart's edge.
            const int titleStart = direction > 0 ? cursor + (titleBand > 0 ? a.gap : 0) : cursor - titleBand;
            cursor += direction * titleBand;
            const int labelStart = direction > 0 ? cursor : cursor - labelBand;
            cursor += direction * labelBand;
            if (vertical) {
                a.titleRect = wxRect(titleStart, 0, titleBand > 0 ? titleThickness : 0, a.titleExtent.y);
                a.labelRect = wxRect(labelStart, 0, labelBand, 0);
            } else {
                a.titleRect = wxRect(0, titleStart, a.titleExtent.x, titleBand > 0 ? titleThickness : 0);
                a.labelRect = wxRect(0, labelStart, 0, labelBand);
            }
            if (std::next(it) != side.rend())
                cursor += direction * a.gap;
        }
        return cursor;
    };
    const int bottom = stack(m_bottom, false, c.y + c.height, -1);
    const int top = stack(m_top, false, c.y, +1);
    const int left = stack(m_left, true, c.x, +1);
    const int right = stack(m_right, true, c.x + c.width, -1);
    m_plotRect = wxRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
    // Along the plot: the bands run its length and the titles stand in their middle.
    for (ChartAxisLayout* a : m_axes) {
        if (chartAxisIsX(*a)) {
            a->labelRect.x = m_plotRect.x;
            a->labelRect.width = m_plotRect.width;
            a->titleRect.x = m_plotRect.x + (m_plotRect.width - a->titleRect.width) / 2;
        } else {
            a->labelRect.y = m_plotRect.y;
            a->labelRect.height = m_plotRect.height;
            a->titleRect.y = m_plotRect.y + (m_plotRect.height - a->titleRect.height) / 2;
        }
        a->axisRect = a->labelRect;
        configureTicks(*a);
    }
}

void Chart2D::layout(const wxRect& rect, ChartRenderer& renderer)
{
    RendererBinding binding(*m_metrics, renderer);
    renderer.setFont(labelFont, kChartBlack);
    m_chartRect = rect;
    if (m_needsRebuild)
        rebuildAxes(renderer);
    arrangeAxes(renderer);
}

void Chart2D::draw(ChartRenderer& renderer)
{
    RendererBinding binding(*m_metrics, renderer);
    drawBackground(renderer);
    const bool plot = !m_plotRect.IsEmpty();
    if (plot)
        drawGridAndAxes(renderer);
    drawTitles(renderer);
    if (plot) {
        drawLayers(renderer);
        drawOverlay(renderer);
        drawBorder(renderer);
    }
}

void Chart2D::drawBackground(ChartRenderer& renderer)
{
    renderer.setBrush(m_style.chartBackground);
    const wxRect& c = m_chartRect;
    const wxRect p = m_plotRect.Intersect(c);
    if (p.IsEmpty() || m_style.plotBackground.alpha != 255) {
        renderer.fillRect(c.x, c.y, c.width, c.height);
        return;
    }
    // The plot's own background covers its part: the bands around it are enough.
    renderer.fillRect(c.x, c.y, c.width, p.y - c.y);
    renderer.fillRect(c.x, p.GetBottom() + 1, c.width, c.GetBottom() - p.GetBottom());
    renderer.fillRect(c.x, p.y, p.x - c.x, p.height);
    renderer.fillRect(p.GetRight() + 1, p.y, c.GetRight() - p.GetRight(), p.height);
}

void Chart2D::drawOverlay(ChartRenderer&)
{
}

int Chart2D::tickPixel(const ChartAxisLayout& layout, int position) const
{
    // Value min stands on the first column of the plot, and below its last row.
    return chartAxisIsX(layout) ? m_plotRect.x + position : m_plotRect.y + m_plotRect.height - position;
}

void Chart2D::drawGridAndAxes(ChartRenderer& renderer)
{
    const wxRect& p = m_plotRect;
    renderer.setBrush(m_style.plotBackground);
    renderer.fillRect(p.x, p.y, p.width, p.height);
    auto inside = [&](const ChartAxisLayout& a, int pixel) {
        return chartAxisIsX(a) ? pixel >= p.x && pixel < p.x + p.width : pixel >= p.y && pixel < p.y + p.height;
    };
    auto across = [&](const ChartAxisLayout& a, int pixel) {
        if (chartAxisIsX(a))
            renderer.pixelLine(pixel, p.y, pixel, p.y + p.height - 1);
        else
            renderer.pixelLine(p.x, pixel, p.x + p.width - 1, pixel);
    };
    for (const bool majorPass : {false, true}) {
        for (ChartAxisLayout* a : m_axes) {
            if (!a->axis->showGrid)
                continue;
            renderer.setPen(majorPass ? m_style.majorGrid : m_style.minorGrid, 1.0);
            a->ticks.resetIteration();
            bool minor = false, labelled = false;
            int position = 0;
            while (a->ticks.nextTick(minor, labelled, position)) {
                const int pixel = tickPixel(*a, position);
                if (minor != majorPass && inside(*a, pixel))
                    across(*a, pixel);
            }
            if (majorPass && !a->axis->logScale && !a->ticks.isEmpty()) {
                const double zero = a->ticks.zeroPosition();
                if (std::isfinite(zero) && std::fabs(zero) < 1e9) {
                    const int pixel = tickPixel(*a, int(std::floor(zero)));
                    const bool strictly = chartAxisIsX(*a) ? pixel > p.x && pixel < p.x + p.width - 1
                                                           : pixel > p.y && pixel < p.y + p.height - 1;
                    if (strictly) {
                        renderer.setPen(m_style.zeroLine, 1.0);
                        across(*a, pixel);
                    }
                }
            }
        }
    }
    for (ChartAxisLayout* a : m_axes)
        drawAxis(renderer, *a);
}

void Chart2D::drawAxis(ChartRenderer& renderer, ChartAxisLayout& a)
{
    const ChartAxis& axis = *a.axis;
    const wxRect& p = m_plotRect;
    const wxRect& band = a.labelRect;
    const bool x = chartAxisIsX(a);
    const bool far = axis.oppositeSide;
    // The edge of the band next to the plot, and the direction away from it.
    const int edge = x ? (far ? band.y + band.height - 1 : band.y) : (far ? band.x : band.x + band.width - 1);
    const int out = x ? (far ? -1 : 1) : (far ? 1 : -1);
    renderer.setPen(m_style.axis, 1.0);
    if (x)
        renderer.pixelLine(p.x, edge, p.x + p.width - 1, edge);
    else
        renderer.pixelLine(edge, p.y, edge, p.y + p.height - 1);
    renderer.setFont(a.labelFont, m_style.text);
    const int reach = a.majorTickLength + a.gap;
    a.ticks.resetIteration();
    bool minor = false, labelled = false;
    int position = 0;
    while (a.ticks.nextTick(minor, labelled, position)) {
        if (position < 0 || position > (x ? p.width : p.height))
            continue;
        const int pixel = tickPixel(a, position);
        const int length = minor ? a.minorTickLength : a.majorTickLength;
        if (x)
            renderer.pixelLine(pixel, edge, pixel, edge + out * length);
        else
            renderer.pixelLine(edge, pixel, edge + out * length, pixel);
        if (!labelled || !axis.showLabels)
            continue;
        a.ticks.currentLabel(m_text);
        if (m_text.empty())
            continue;
        const wxSize e = renderer.textExtent(m_text);
        if (axis.rotatedLabels) {
            // Turned a quarter counter-clockwise about its origin: it covers [x, x + h] x [y - w, y].
            if (x)
                renderer.drawRotatedText(m_text, pixel - e.y / 2, far ? edge - reach : edge + reach + e.x,
                                         std::numbers::pi / 2);
            else
                renderer.drawRotatedText(m_text, far ? edge + reach : edge - reach - e.y, pixel + e.x / 2,
                                         std::numbers::pi / 2);
            continue;
        }
        if (x)
            renderer.drawText(m_text, pixel - e.x / 2, (far ? edge - reach - e.y : edge + reach) - 2);
        else
            renderer.drawText(m_text, far ? edge + reach : edge - reach - e.x, pixel - e.y / 2 - 2);
    }
}

void Chart2D::drawTitles(ChartRenderer& renderer)
{
    for (auto* side : {&m_bottom, &m_top, &m_left, &m_right})
        for (auto& a : *side)
            drawAxisTitle(renderer, *a);
}

void Chart2D::drawAxisTitle(ChartRenderer& renderer, ChartAxisLayout& a)
{
    const wxRect& r = a.titleRect;
    if (r.IsEmpty())
        return;
    renderer.setFont(a.titleFont, m_style.text);
    if (a.axis->verticalTitle)
        renderer.drawRotatedText(a.axis->title, r.x, r.y + r.height, std::numbers::pi / 2);
    else
        renderer.drawText(a.axis->title, r.x, r.y);
    renderer.setFont(a.labelFont, m_style.text);
}

void Chart2D::drawLayers(ChartRenderer& renderer)
{
    for (const auto& layer : m_layers)
        if (layer)
            layer->draw(*this, renderer);
}

void Chart2D::drawBorder(ChartRenderer& renderer)
{
    renderer.setPen(m_style.border, 1.0);
    renderer.pixelRect(m_plotRect.x - 1, m_plotRect.y - 1, m_plotRect.width + 2, m_plotRect.height + 2);
}

} // namespace orvo::gui::wx
