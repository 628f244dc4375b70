#include "orvo/orvo_gui_wx_axisrenderer.h"

#include <wx/dc.h>

#include <map>

#include "orvo/orvo_gui_wx_rotatedtextextent.h"

namespace orvo::gui::wx {

namespace {

AxisTextMeasure axisDcMeasure(wxDC& dc)
{
    return [&dc](const String& text) {
        const wxSize s = dc.GetTextExtent(text);
        return AxisTextExtent{s.x, s.y};
    };
}

gui::GridRect axisGridRect(const wxRect& r)
{
    return gui::GridRect{r.x, r.y, r.width, r.height};
}

/// A one-pixel line with both end points drawn in full (an anti-aliasing device context covers
/// the first pixel only in part).
void axisLine(wxDC& dc, int x1, int y1, int x2, int y2)
{
    dc.DrawLine(x1, y1, x2, y2);
    dc.DrawPoint(x1, y1);
    dc.DrawPoint(x2, y2);
}

} // namespace

AxisRenderer::AxisRenderer() = default;

AxisRenderer::~AxisRenderer() = default;

bool AxisRenderer::prepare(wxDC& dc, const wxRect& rect)
{
    const AxisRange& r = activeRange();
    const int length = style.horizontal ? rect.width : rect.height;
    if (!(r.max - r.min > 0.0) || length <= 0)
        return false;
    ConfigureAxisTickGen(ticks, length - 1, dc.GetFont(), timeLabels, style.horizontal, logScale, r.min, r.max);
    ticks.resetIteration();
    return !ticks.isEmpty();
}

void AxisRenderer::drawGrid(wxDC& dc, const wxRect& rect, bool major)
{
    dc.SetPen(wxPen(major ? style.majorGridColour.toWxColour() : style.minorGridColour.toWxColour(), 1));
    ticks.resetIteration();
    bool minor = false, labelled = false;
    int position = 0;
    while (ticks.nextTick(minor, labelled, position)) {
        if (minor == major || position < 0)
            continue;
        if (style.horizontal) {
            const int x = rect.x + position;
            if (x <= rect.GetRight())
                axisLine(dc, x, rect.y, x, rect.GetBottom());
        } else {
            const int y = rect.GetBottom() - position;
            if (y >= rect.y)
                axisLine(dc, rect.x, y, rect.GetRight(), y);
        }
    }
}

void AxisRenderer::draw(wxDC& dc, const wxRect& rect)
{
    if (!prepare(dc, rect))
        return;
    if (style.showGrid) {
        drawGrid(dc, rect, false);
        drawGrid(dc, rect, true);
    }
    ticks.resetIteration();
    dc.SetPen(wxPen(style.textColour.toWxColour(), 1));
    dc.SetTextForeground(style.textColour.toWxColour());
    AxisTickPainter painter(ticks, style, axisGridRect(rect), style.showLabels, axisDcMeasure(dc));
    while (painter.next()) {
        if (painter.skip())
            continue;
        const int length = painter.tickLength();
        if (style.horizontal)
            axisLine(dc, painter.x1(), painter.y1(), painter.x1(), painter.y1() + length);
        else
            axisLine(dc, painter.x1() - length, painter.y1(), painter.x1(), painter.y1());
        if (painter.hasLabel() && !painter.labelText().empty())
            dc.DrawText(painter.labelText(), painter.labelRect().x, painter.labelRect().y);
    }
}

wxRect AxisRenderer::measure(wxDC& dc, const wxRect& rect)
{
    if (!prepare(dc, rect))
        return wxRect();
    AxisTickPainter painter(ticks, style, axisGridRect(rect), style.showLabels, axisDcMeasure(dc));
    const gui::GridRect r = painter.measureLabels();
    return wxRect(r.x, r.y, r.width, r.height);
}

// ---- IndexAxisRenderer -----------------------------------------------------------------------

void IndexAxisRenderer::setCount(int n)
{
    m_layout.setCount(n);
}

void IndexAxisRenderer::setLabelText(std::function<String(int index)> text)
{
    m_labelText = std::move(text);
}

void IndexAxisRenderer::draw(wxDC& dc, const wxRect& rect)
{
    dc.SetPen(wxPen(style.textColour.toWxColour(), 1));
    dc.SetTextForeground(style.textColour.toWxColour());
    m_placed.clear();
    if (!m_labelText || m_layout.count() <= 0)
        return;
    std::map<int, String> texts;
    auto textOf = [&](int index) -> const String& {
        auto it = texts.find(index);
        if (it == texts.end())
            it = texts.emplace(index, m_labelText(index)).first;
        return it->second;
    };
    m_placed = m_layout.place(style, axisGridRect(rect), [&](int index) {
        const wxSize s = dc.GetTextExtent(textOf(index));
        return AxisTextExtent{s.x, s.y};
    });
    for (const IndexAxisLabel& label : m_placed)
        dc.DrawText(textOf(label.index), label.rect.x + style.labelPadding, label.rect.y + style.labelPadding);
    const bool far = style.oppositeSide;
    for (const IndexAxisTick& tick : m_layout.ticks(style, axisGridRect(rect), m_placed)) {
        const int length = tick.major ? style.majorTickLength : style.minorTickLength;
        if (style.horizontal) {
            const int edge = far ? rect.y - 1 : rect.GetBottom() + 1;
            axisLine(dc, tick.pixel, edge, tick.pixel, far ? edge - length : edge + length);
        } else {
            const int edge = far ? rect.GetRight() + 1 : rect.x - 1;
            axisLine(dc, far ? edge + length : edge - length, tick.pixel, edge, tick.pixel);
        }
    }
}

} // namespace orvo::gui::wx
