#include "orvo/orvo_gui_wx_chart2dview.h"

#include <cmath>

#include "orvo/orvo_gui_wx_mainstatus.h"

namespace orvo::gui::wx {

Chart2DView::Chart2DView(wxWindow* parent) : Panel(parent, wxBORDER_NONE), m_chart(std::make_unique<Chart2D>())
{
    m_canvas.attachBitmap(this, [this](wxBitmap& bitmap) { paintChart(bitmap); });
    Bind(wxEVT_MOTION, &Chart2DView::onMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &Chart2DView::onLeave, this);
    applyColours();
}

Chart2DView::~Chart2DView()
{
    m_canvas.detach();
}


void Chart2DView::paintChart(wxBitmap& bitmap)
{
    m_renderer.begin(bitmap);
    m_chart->layout(wxRect(wxPoint(0, 0), bitmap.GetSize()), m_renderer);
    m_chart->draw(m_renderer);
    m_renderer.end();
}

void Chart2DView::applyColours()
{
    ChartStyle& style = m_chart->style();
    style = ChartStyle::themeDefaults();
    style.chartBackground = ToRgba(backgroundColour());
    style.text = ToRgba(GetForegroundColour());
    m_chart->invalidate();
    m_canvas.invalidate();
}

void Chart2DView::refreshChart()
{
    m_chart->invalidate();
    m_canvas.invalidate();
}

void Chart2DView::onColourChanged(IColourSource* changed)
{
    Panel::onColourChanged(changed);
    applyColours();
}

bool Chart2DView::readoutAt(const wxPoint& point, double& x, double& y) const
{
    const wxRect& plot = m_chart->plotRect();
    // One pixel wider to the right: the end of the X range stands on the border.
    const bool over = point.x >= plot.x && point.x <= plot.x + plot.width && point.y >= plot.y &&
                      point.y < plot.y + plot.height;
    if (!over || m_chart->layers().empty() || !m_chart->layers().front())
        return false;
    const ChartLayer2D& layer = *m_chart->layers().front();
    const double raw = (point.x - layer.xOffset) / layer.xScale;
    const ChartDimension* xd = layer.dataSet ? layer.dataSet->xDimension() : nullptr;
    if (!xd) {
        x = y = raw;
        return true;
    }
    const ChartAxis& axis = *xd->axis;
    const ChartRange& range = axis.activeRange();
    x = axis.logScale ? std::pow(10.0, raw) : raw;
    x = ChartReadoutRound(x, std::fabs(range.max - range.min));
    const ChartDimension* yd = layer.dataSet->yDimension();
    if (yd && xd->inverse) {
        const double s = xd->inverse(x);
        y = yd->value ? yd->value(s) : s;
    } else {
        y = x;
    }
    return true;
}

void Chart2DView::onMotion(wxMouseEvent& event)
{
    event.Skip();
    double x = 0, y = 0;
    if (readoutAt(event.GetPosition(), x, y))
        setMainStatusText(translate(String(L"X = %0, Y = %1")).arg(ChartNumberText(x)).arg(ChartNumberText(y)));
    else
        setMainStatusText(String());
}

void Chart2DView::onLeave(wxMouseEvent& event)
{
    event.Skip();
    setMainStatusText(String());
}

} // namespace orvo::gui::wx
