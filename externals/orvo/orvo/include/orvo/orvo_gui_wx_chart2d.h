#pragma once
// A small XY chart that draws through a ChartRenderer: layers each draw one data set as a line,
// axes stack around the plot with nice ticks, grid lines, a zero line, titles and a border.
// Data sets are functions of a sample value, so a line of a million samples is computed per
// pixel column without copying the data.

#include <wx/font.h>
#include <wx/gdicmn.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "orvo/orvo_axistickgen.h"
#include "orvo/orvo_chartline.h"
#include "orvo/orvo_gui_wx_chartrenderer.h"
#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

class Chart2D;

struct ChartRange
{
    double min = 0.0;
    double max = 0.0;
};

class ChartAxis
{
public:
    static std::shared_ptr<ChartAxis> create()
    {
        return std::make_shared<ChartAxis>();
    }

    const ChartRange& activeRange() const noexcept
    {
        return useAutoRange ? autoRange : range;
    }

    String title;
    bool useAutoRange = false;
    bool logScale = false;
    ChartRange range;
    ChartRange autoRange;
    AxisLogRange logRange;
    /// An X axis; false makes it a Y axis.
    bool horizontal = true;
    bool timeLabels = false;
    /// Top instead of bottom, right instead of left.
    bool oppositeSide = false;
    bool showGrid = true;
    bool showLabels = true;
    bool showTitle = true;
    /// The labels are drawn turned by 90 degrees (their width and height swap).
    bool rotatedLabels = false;
    bool verticalTitle = false;
    // Settings of the owner that the chart reads none of.
    int ownerSetting = 1;
    std::array<int, 3> ownerValues{-1, -1, -1};
    std::array<Rgba, 3> ownerColours{Rgba{0, 0, 0, 255}, Rgba{0, 0, 0, 255}, Rgba{0, 0, 0, 255}};
};

struct ChartDimension
{
    /// The coordinate at a sample value.
    std::function<double(double sample)> value;
    /// The sample value at a coordinate, for the readout; may be empty.
    std::function<double(double coordinate)> inverse;
    std::shared_ptr<ChartAxis> axis;
    /// Optional: the coordinates of a block of samples at once, as value gives them one by one
    /// (a data set held in memory answers a long line far quicker this way).
    ChartBulkValues values;
};

struct ChartDataSet
{
    /// Red, a lighter red in the dark theme.
    ChartDataSet();

    /// The first dimension on a horizontal axis, and the first on a vertical one.
    const ChartDimension* xDimension() const;
    const ChartDimension* yDimension() const;

    String name;
    std::vector<ChartDimension> dimensions;
    double start = 0.0;
    double end = 0.0;
    double step = 1.0;
    Rgba colour;
};

class ChartLayer2D
{
public:
    virtual ~ChartLayer2D();
    virtual void draw(Chart2D& chart, ChartRenderer& renderer) = 0;

    std::shared_ptr<ChartDataSet> dataSet;
    double xScale = 1.0;
    double xOffset = 0.0;
    double yScale = 1.0;
    double yOffset = 0.0;
    /// The pixel points of the last draw.
    std::vector<ChartPoint> points;
    double lineWidth = 2.0;
    /// False draws a staircase.
    bool connectDirect = true;
};

class ChartLayer2DLine : public ChartLayer2D
{
public:
    void draw(Chart2D& chart, ChartRenderer& renderer) override;
};

struct ChartStyle
{
    static ChartStyle light();
    static ChartStyle dark();
    /// Of the theme in use.
    static ChartStyle themeDefaults();

    Rgba chartBackground;
    Rgba plotBackground;
    Rgba text;
    Rgba minorGrid;
    Rgba majorGrid;
    Rgba zeroLine;
    Rgba axis;
    Rgba border;
};

/// Measures tick labels through the renderer the chart is drawing with.
class ChartAxisTickGenMetrics : public AxisTickGenMetrics
{
public:
    /// Throws InternalException "ChartAxisTickGenMetrics: Invalid renderer pointer" without one.
    void begin() override;
    void end() override;
    AxisTextExtent textExtent(const String& text) override;

    ChartRenderer* renderer = nullptr;
};

struct ChartAxisLayout
{
    std::shared_ptr<ChartAxis> axis;
    wxRect titleRect;
    wxRect labelRect;
    wxRect axisRect;
    int majorTickLength = 5;
    int minorTickLength = 3;
    int gap = 5;
    wxSize labelExtent;
    wxSize titleExtent;
    AxisTickGen ticks;
    wxFont labelFont;
    wxFont titleFont;
};

class Chart2D
{
public:
    Chart2D();
    virtual ~Chart2D();
    Chart2D(const Chart2D&) = delete;
    Chart2D& operator=(const Chart2D&) = delete;

    virtual void clearLayers();
    virtual void addLayer(std::shared_ptr<ChartLayer2D> layer);
    virtual void rebuildAxes(ChartRenderer& renderer);
    virtual void invalidate();
    virtual void layout(const wxRect& rect, ChartRenderer& renderer);
    virtual void draw(ChartRenderer& renderer);
    virtual void drawBackground(ChartRenderer& renderer);
    /// After the layers, before the border; nothing here.
    virtual void drawOverlay(ChartRenderer& renderer);
    virtual void drawGridAndAxes(ChartRenderer& renderer);
    virtual void drawTitles(ChartRenderer& renderer);
    virtual void drawLayers(ChartRenderer& renderer);
    virtual void drawBorder(ChartRenderer& renderer);
    virtual void arrangeAxes(ChartRenderer& renderer);
    virtual void measure(ChartRenderer& renderer);
    virtual void measureAxis(ChartRenderer& renderer, ChartAxisLayout& axis);
    virtual void drawAxis(ChartRenderer& renderer, ChartAxisLayout& axis);
    virtual void drawAxisTitle(ChartRenderer& renderer, ChartAxisLayout& axis);

    const wxRect& chartRect() const noexcept
    {
        return m_chartRect;
    }
    const wxRect& plotRect() const noexcept
    {
        return m_plotRect;
    }
    const std::vector<std::shared_ptr<ChartLayer2D>>& layers() const noexcept
    {
        return m_layers;
    }
    ChartStyle& style() noexcept
    {
        return m_style;
    }
    const ChartStyle& style() const noexcept
    {
        return m_style;
    }
    const std::vector<ChartAxisLayout*>& axes() const noexcept
    {
        return m_axes;
    }
    const std::vector<ChartAxisLayout*>& xAxes() const noexcept
    {
        return m_xAxes;
    }
    const std::vector<ChartAxisLayout*>& yAxes() const noexcept
    {
        return m_yAxes;
    }
    /// The layout of an axis, null when no layer shows it.
    ChartAxisLayout* layoutOf(const ChartAxis* axis) const;
    bool needsRebuild() const noexcept
    {
        return m_needsRebuild;
    }
    const std::shared_ptr<ChartAxisTickGenMetrics>& metrics() const noexcept
    {
        return m_metrics;
    }

    wxFont labelFont;
    wxFont titleFont;
    // Kept for the owner; the chart reads neither.
    int ownerValue1 = -1;
    int ownerValue2 = -1;
    /// -1: the width of " " in the label font.
    int labelGap = -1;

protected:
    /// Binds the renderer to the tick metrics for a scope, restoring the previous binding.
    class RendererBinding
    {
    public:
        RendererBinding(ChartAxisTickGenMetrics& metrics, ChartRenderer& renderer)
            : m_metrics(metrics), m_previous(metrics.renderer)
        {
            metrics.renderer = &renderer;
        }
        ~RendererBinding()
        {
            m_metrics.renderer = m_previous;
        }
        RendererBinding(const RendererBinding&) = delete;
        RendererBinding& operator=(const RendererBinding&) = delete;

    private:
        ChartAxisTickGenMetrics& m_metrics;
        ChartRenderer* m_previous;
    };

    /// Length along the plot, range, flags and metrics of the axis into its generator.
    void configureTicks(ChartAxisLayout& axis);
    /// The pixel of a tick position across the plot: x for X axes, y for Y axes.
    int tickPixel(const ChartAxisLayout& axis, int position) const;

private:
    wxRect m_chartRect;
    wxRect m_plotRect;
    std::vector<std::shared_ptr<ChartLayer2D>> m_layers;
    ChartStyle m_style;
    std::vector<std::unique_ptr<ChartAxisLayout>> m_bottom, m_top, m_left, m_right;
    std::vector<ChartAxisLayout*> m_axes, m_xAxes, m_yAxes;
    std::shared_ptr<ChartAxisTickGenMetrics> m_metrics;
    String m_text;
    bool m_needsRebuild = true;
};

} // namespace orvo::gui::wx
