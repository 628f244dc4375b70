#include "orvo/orvo_axistickpainter.h"

#include <algorithm>
#include <cstdlib>

namespace orvo::gui::wx {

namespace {

GridRect axisUnion(const GridRect& a, const GridRect& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    const int l = std::min(a.x, b.x);
    const int t = std::min(a.y, b.y);
    const int r = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return GridRect{l, t, r - l, bottom - t};
}

bool axisOverlaps(const GridRect& a, const GridRect& b)
{
    return !a.intersect(b).isEmpty();
}

} // namespace

AxisTickPainter::AxisTickPainter(AxisTickGen& ticks, const AxisLayoutStyle& style, const GridRect& rect, bool drawLabels,
                                 AxisTextMeasure measure)
    : m_ticks(ticks), m_style(style), m_rect(rect), m_drawLabels(drawLabels), m_measure(std::move(measure)),
      m_x1(rect.x), m_x2(rect.x + rect.width - 1), m_y1(rect.y), m_y2(rect.y + rect.height - 1)
{
}

bool AxisTickPainter::next()
{
    bool hasLabel = false;
    if (!m_ticks.nextTick(m_isMinor, hasLabel, m_offset))
        return false;
    m_tickHasLabel = hasLabel;
    m_skip = false;
    m_labelWidth = m_labelHeight = 0;
    m_text.clear();
    const bool far = m_style.oppositeSide;
    if (m_style.horizontal) {
        // Ticks before the start (the minor ticks below the first decade of a logarithmic
        // axis) lie off the axis like those beyond its end.
        m_x1 = m_x2 = m_rect.x + m_offset;
        if (m_offset < 0 || m_x1 > m_rect.x + m_rect.width - 1) {
            m_skip = true;
            return true;
        }
        m_y1 = far ? m_rect.y - 1 : m_rect.y + m_rect.height;
    } else {
        m_y1 = m_y2 = m_rect.y + m_rect.height - m_offset - 1;
        if (m_offset < 0 || m_y1 < m_rect.y) {
            m_skip = true;
            return true;
        }
        m_x1 = far ? m_rect.x + m_rect.width : m_rect.x - 1;
    }
    m_length = m_isMinor ? m_style.minorTickLength : m_style.majorTickLength;
    if (far)
        m_length = -m_length;
    m_magnitude = std::abs(m_length);
    if (!hasLabel || !m_drawLabels)
        return true;
    m_ticks.currentLabel(m_text);
    if (m_text.empty())
        return true;
    const AxisTextExtent extent = m_measure ? m_measure(m_text) : AxisTextExtent{};
    m_labelWidth = extent.width;
    m_labelHeight = extent.height;
    // The same gap between the tick row and the label on either side of the axis.
    const int reach = m_style.majorTickLength + m_style.labelPadding;
    if (m_style.horizontal) {
        m_labelX = m_x1 - m_labelWidth / 2;
        m_labelY = far ? m_y1 - m_labelHeight - reach + 1 : m_y1 + reach;
    } else {
        m_labelY = m_y1 - m_labelHeight / 2;
        m_labelX = far ? m_x1 + m_magnitude + m_style.labelPadding
                       : m_x1 - m_magnitude - m_style.labelPadding - m_labelWidth + 1;
    }
    return true;
}

GridRect AxisTickPainter::measureLabels()
{
    GridRect all{0, 0, 0, 0};
    while (next())
        if (!m_skip && hasLabel())
            all = axisUnion(all, labelRect());
    if (all.isEmpty())
        return all;
    const int grow = m_style.majorTickLength + m_style.labelPadding;
    const bool far = m_style.oppositeSide;
    if (m_style.horizontal) {
        if (!far)
            all.y -= grow;
        all.height += grow;
    } else {
        if (far)
            all.x -= grow;
        all.width += grow;
    }
    return all;
}

std::vector<int> PrimeFactors(int n)
{
    std::vector<int> factors;
    if (n < 2)
        return factors;
    int rest = n;
    for (int d = 2; d <= rest / d; ++d)
        while (rest % d == 0) {
            factors.push_back(d);
            rest /= d;
        }
    if (rest > 1)
        factors.push_back(rest);
    return factors;
}

// ---- IndexAxisLayout -------------------------------------------------------------------------

void IndexAxisLayout::setCount(int n)
{
    m_count = std::max(0, n);
    m_factors = PrimeFactors(m_count - 1);
    m_initialStep = 1;
    if (m_factors.size() == 1)
        m_initialStep = m_factors.front();
    else
        for (std::size_t i = 0; i + 1 < m_factors.size(); ++i)
            m_initialStep *= m_factors[i];
}

int IndexAxisLayout::pixelOf(int index, const AxisLayoutStyle& style, const GridRect& rect) const
{
    // The last position falls on the last pixel inside the rectangle.
    const int span = std::max(0, (style.horizontal ? rect.width : rect.height) - 1);
    const long long along = m_count < 2 ? 0 : (long long)index * span / (m_count - 1);
    return style.horizontal ? rect.x + int(along) : rect.y + rect.height - 1 - int(along);
}

std::vector<IndexAxisLabel> IndexAxisLayout::place(const AxisLayoutStyle& style, const GridRect& rect,
                                                   const std::function<AxisTextExtent(int index)>& extentOf) const
{
    std::vector<IndexAxisLabel> placed;
    if (m_count <= 0 || !extentOf)
        return placed;
    std::vector<bool> isPlaced(std::size_t(m_count), false);
    auto labelFor = [&](int index) {
        const AxisTextExtent e = extentOf(index);
        const int w = e.width + 2 * style.labelPadding;
        const int h = e.height + 2 * style.labelPadding;
        const int pixel = pixelOf(index, style, rect);
        GridRect r{0, 0, w, h};
        if (style.horizontal) {
            r.x = pixel - w / 2;
            r.y = style.oppositeSide ? rect.y - style.majorTickLength - h : rect.y + rect.height + style.majorTickLength;
        } else {
            r.y = pixel - h / 2;
            r.x = style.oppositeSide ? rect.x + rect.width + style.majorTickLength : rect.x - style.majorTickLength - w;
        }
        return IndexAxisLabel{index, r};
    };
    auto fits = [&](const IndexAxisLabel& label, const std::vector<IndexAxisLabel>& others) {
        return std::none_of(others.begin(), others.end(),
                            [&](const IndexAxisLabel& o) { return axisOverlaps(o.rect, label.rect); });
    };
    auto keep = [&](const IndexAxisLabel& label) {
        placed.push_back(label);
        isPlaced[std::size_t(label.index)] = true;
    };

    keep(labelFor(0));
    if (m_count < 2)
        return placed;
    const IndexAxisLabel last = labelFor(m_count - 1);
    if (!fits(last, placed))
        return placed;
    keep(last);

    // The last factor is the current one; the others are taken off from the end, each
    // dividing the step for the next, finer pass.
    std::vector<int> work(m_factors);
    int current = 1;
    if (!work.empty()) {
        current = work.back();
        work.pop_back();
    }
    int step = m_initialStep;
    for (;;) {
        std::vector<IndexAxisLabel> pass;
        bool stopped = false;
        for (int m = 0; m < m_count; m += step) {
            if (isPlaced[std::size_t(m)])
                continue;
            const IndexAxisLabel candidate = labelFor(m);
            if (!fits(candidate, placed) || !fits(candidate, pass)) {
                stopped = true;
                break;
            }
            pass.push_back(candidate);
        }
        if (stopped)
            step *= current;
        else
            for (const IndexAxisLabel& l : pass)
                keep(l);
        if (!work.empty()) {
            current = work.back();
            work.pop_back();
            step = std::max(1, step / current);
            continue;
        }
        if (step < 2)
            break;
        step = 1;
        current = 1;
    }
    std::sort(placed.begin(), placed.end(), [](const IndexAxisLabel& a, const IndexAxisLabel& b) { return a.index < b.index; });
    return placed;
}

std::vector<IndexAxisTick> IndexAxisLayout::ticks(const AxisLayoutStyle& style, const GridRect& rect,
                                                  const std::vector<IndexAxisLabel>& placed) const
{
    std::vector<IndexAxisTick> out;
    if (m_count <= 0)
        return out;
    std::vector<bool> isPlaced(std::size_t(m_count), false);
    for (const IndexAxisLabel& l : placed) {
        if (l.index >= 0 && l.index < m_count)
            isPlaced[std::size_t(l.index)] = true;
        out.push_back({pixelOf(l.index, style, rect), true});
    }
    if (m_count < 2)
        return out;
    // The smallest product of leading factors whose neighbouring ticks stand apart.
    const int span = std::max(0, (style.horizontal ? rect.width : rect.height) - 1);
    int k = 1;
    std::size_t used = 0;
    while ((long long)k * span <= (long long)(m_count - 1) && used < m_factors.size())
        k *= m_factors[used++];
    if ((long long)k * span <= (long long)(m_count - 1))
        return out;
    for (int i = 0; i < m_count; i += k)
        if (!isPlaced[std::size_t(i)])
            out.push_back({pixelOf(i, style, rect), false});
    return out;
}

} // namespace orvo::gui::wx
