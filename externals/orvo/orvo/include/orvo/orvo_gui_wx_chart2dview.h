#pragma once
// The window of a Chart2D: draws it on a cached canvas and writes the data value under the
// mouse to the main window's status bar ("X = %0, Y = %1"); follows the window's colours.

#include <memory>

#include "orvo/orvo_gui_wx_canvas.h"
#include "orvo/orvo_gui_wx_chart2d.h"
#include "orvo/orvo_gui_wx_chartrenderer.h"
#include "orvo/orvo_gui_wx_panel.h"

namespace orvo::gui::wx {

class Chart2DView : public Panel
{
public:
    explicit Chart2DView(wxWindow* parent);
    ~Chart2DView() override;

    Chart2D& chart() noexcept
    {
        return *m_chart;
    }
    Canvas& canvas() noexcept
    {
        return m_canvas;
    }
    /// The values the readout shows for a point of the window; false when it is not over the
    /// plot or there is no layer.
    bool readoutAt(const wxPoint& point, double& x, double& y) const;
    /// Marks the chart for a new layout and repaints.
    void refreshChart();

    void onColourChanged(IColourSource* changed) override;

private:
    void paintChart(wxBitmap& bitmap);
    void applyColours();
    void onMotion(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);

    std::unique_ptr<Chart2D> m_chart;
    ChartRendererGC m_renderer;
    Canvas m_canvas;
};

} // namespace orvo::gui::wx
