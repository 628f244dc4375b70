#include "orvo/orvo_gridaxis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace orvo::gui {

namespace {

int truncToInt(double value)
{
    if (!(value == value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

} // namespace

// ---- GridAxis --------------------------------------------------------------------------------

GridAxis::~GridAxis() = default;

float GridAxis::baseSize() const
{
    return defaultSize();
}

void GridAxis::setMinimumSize(float size)
{
    m_minimumSize = size;
}

bool GridAxis::isOnResizeGrip(int pixel) const
{
    return float(offsetToCellEnd(pixel)) >= size(indexAt(pixel));
}

int GridAxis::snapToBoundary(int pixel) const
{
    const int d = offsetToCellEnd(pixel);
    const int i = indexAt(pixel);
    if (i < 0)
        return 0;
    const int half = int(size(i) * 0.5f);
    return d < half ? pixel - d : pixel + d;
}

void GridAxis::setLineWidth(int width)
{
    m_lineWidth = width;
}

void GridAxis::setMinimumExtent(int)
{
}

void GridAxis::setMaximumExtent(int)
{
}

void GridAxis::setStretch(bool)
{
}

int GridAxis::minimumExtent() const
{
    return -1;
}

int GridAxis::maximumExtent() const
{
    return -1;
}

int GridAxis::distanceToBoundary(int pixel) const
{
    return std::abs(snapToBoundary(pixel) - pixel);
}

// ---- GridAxisFixed ---------------------------------------------------------------------------

bool GridAxisFixed::isFixed() const
{
    return true;
}

float GridAxisFixed::defaultSize() const
{
    return m_cellSize;
}

void GridAxisFixed::setDefaultSize(float size)
{
    m_cellSize = size;
}

int GridAxisFixed::totalSize() const
{
    return position(m_count);
}

float GridAxisFixed::size(int index) const
{
    return float(position(index + 1) - position(index));
}

int GridAxisFixed::position(int index) const
{
    // In double: a float product loses whole pixels long before ten million rows.
    return truncToInt(double(index) * double(m_cellSize));
}

int GridAxisFixed::indexAt(int pixel) const
{
    if (pixel < 0)
        return -1;
    if (pixel >= totalSize() || m_cellSize <= 0.0f)
        return m_count;
    // The quotient alone can disagree with the truncated positions by one cell when the size
    // is fractional (a stretched axis); the positions decide.
    int i = std::clamp(truncToInt(double(pixel) / double(m_cellSize)), 0, m_count - 1);
    while (i + 1 < m_count && position(i + 1) <= pixel)
        ++i;
    while (i > 0 && position(i) > pixel)
        --i;
    return i;
}

int GridAxisFixed::offsetToCellEnd(int pixel) const
{
    const int total = totalSize();
    if (pixel >= total)
        return pixel - total;
    return position(indexAt(pixel) + 1) - pixel;
}

int GridAxisFixed::count() const
{
    return m_count;
}

void GridAxisFixed::setCount(int count)
{
    m_count = std::max(count, 0);
}

void GridAxisFixed::setNewCellSize(float size)
{
    m_cellSize = size;
}

bool GridAxisFixed::resize(int, float size)
{
    m_cellSize = std::max(size, minimumSize());
    return true;
}

bool GridAxisFixed::setRelativeSizes(const float*, unsigned)
{
    return false;
}

bool GridAxisFixed::setSizes(const int* sizes, unsigned count)
{
    if (count > 0 && sizes)
        m_cellSize = std::max(float(sizes[0]), minimumSize());
    return true;
}

bool GridAxisFixed::isResizable(int) const
{
    return m_resizable;
}

void GridAxisFixed::setResizable(int, bool resizable)
{
    m_resizable = resizable;
}

float GridAxisFixed::fraction(int index) const
{
    const int total = totalSize();
    return total > 0 ? size(index) / float(total) : 0.0f;
}

float GridAxisFixed::sizeWeight(int index) const
{
    return fraction(index);
}

int GridAxisFixed::snapToBoundary(int pixel) const
{
    if (pixel < 0 || pixel >= totalSize())
        return GridAxis::snapToBoundary(pixel);
    return position(indexAt(pixel) + 1);
}

void GridAxisFixed::setExtent(int extent)
{
    if (m_stretch && m_count > 0)
        m_cellSize = float(std::clamp(extent, m_minimumExtent, std::max(m_minimumExtent, m_maximumExtent))) /
                     float(m_count);
}

void GridAxisFixed::setMinimumExtent(int extent)
{
    m_minimumExtent = extent;
}

void GridAxisFixed::setMaximumExtent(int extent)
{
    m_maximumExtent = extent;
}

void GridAxisFixed::setStretch(bool stretch)
{
    m_stretch = stretch;
}

int GridAxisFixed::minimumExtent() const
{
    return m_minimumExtent;
}

int GridAxisFixed::maximumExtent() const
{
    return m_maximumExtent;
}

// ---- GridAxisVariableResize ------------------------------------------------------------------

bool GridAxisVariableResize::isFixed() const
{
    return false;
}

float GridAxisVariableResize::defaultSize() const
{
    return m_newCellSize;
}

void GridAxisVariableResize::setDefaultSize(float size)
{
    m_newCellSize = size;
    double sum = 0.0;
    for (int i = 0; i < m_count && i < int(m_ends.size()); ++i) {
        sum += double(size);
        m_ends[std::size_t(i)] = truncToInt(sum);
    }
}

int GridAxisVariableResize::totalSize() const
{
    return position(m_count);
}

float GridAxisVariableResize::size(int index) const
{
    if (index < 0 || index >= int(m_ends.size()))
        return 0.0f;
    if (index == 0)
        return float(m_ends[0]);
    return float(m_ends[std::size_t(index)] - m_ends[std::size_t(index - 1)]);
}

int GridAxisVariableResize::position(int index) const
{
    if (index <= 0 || m_ends.empty())
        return 0;
    index = std::min(index, int(m_ends.size()));
    return m_ends[std::size_t(index - 1)];
}

int GridAxisVariableResize::indexAt(int pixel) const
{
    if (pixel < 0)
        return -1;
    // The ends do not decrease, so the first end above the pixel is found by halving.
    const auto first = m_ends.begin();
    const auto last = first + std::min<std::ptrdiff_t>(m_count, std::ptrdiff_t(m_ends.size()));
    return int(std::upper_bound(first, last, pixel) - first);
}

int GridAxisVariableResize::endUnder(int pixel) const
{
    if (m_count <= 0)
        return 0;
    const int i = std::clamp(indexAt(pixel), 0, m_count - 1);
    return position(i + 1);
}

int GridAxisVariableResize::offsetToCellEnd(int pixel) const
{
    return pixel - endUnder(pixel);
}

int GridAxisVariableResize::count() const
{
    return m_count;
}

void GridAxisVariableResize::setCount(int count)
{
    count = std::max(count, 0);
    if (count == m_count)
        return;
    const int stored = int(m_ends.size());
    if (stored < count) {
        m_ends.resize(std::size_t(count));
        double end = stored > 0 ? double(m_ends[std::size_t(stored - 1)]) : 0.0;
        for (int i = stored; i < count; ++i) {
            end += double(m_newCellSize);
            m_ends[std::size_t(i)] = truncToInt(end);
        }
    }
    m_count = count;
}

void GridAxisVariableResize::setNewCellSize(float size)
{
    m_newCellSize = size;
}

bool GridAxisVariableResize::resize(int index, float size)
{
    if (index < 0 || index >= m_count)
        return false;
    const int start = index == 0 ? 0 : m_ends[std::size_t(index - 1)];
    const int newEnd = truncToInt(double(start) + double(size));
    const int delta = newEnd - m_ends[std::size_t(index)];
    for (int i = index; i < m_count; ++i)
        m_ends[std::size_t(i)] += delta;
    return true;
}

bool GridAxisVariableResize::setRelativeSizes(const float* weights, unsigned count)
{
    const double length = double(std::max(m_referenceExtent, minimumExtent()));
    double sum = 0.0;
    for (int i = 0; i < m_count && unsigned(i) < count && weights; ++i) {
        sum += length * double(weights[i]);
        m_ends[std::size_t(i)] = truncToInt(sum);
    }
    return true;
}

bool GridAxisVariableResize::setSizes(const int* sizes, unsigned count)
{
    double sum = 0.0;
    for (int i = 0; i < m_count && unsigned(i) < count && sizes; ++i) {
        sum += double(float(sizes[i]));
        m_ends[std::size_t(i)] = truncToInt(sum);
    }
    return true;
}

bool GridAxisVariableResize::isResizable(int) const
{
    return true;
}

void GridAxisVariableResize::setResizable(int, bool)
{
}

float GridAxisVariableResize::fraction(int index) const
{
    const int total = totalSize();
    return total > 0 ? size(index) / float(total) : 0.0f;
}

float GridAxisVariableResize::sizeWeight(int index) const
{
    return float(position(index + 1));
}

bool GridAxisVariableResize::isOnResizeGrip(int pixel) const
{
    if (pixel < 0 || pixel >= totalSize())
        return false;
    return pixel >= endUnder(pixel) - lineWidth();
}

void GridAxisVariableResize::setExtent(int extent)
{
    m_referenceExtent = extent;
}

// ---- GridAxisVariable ------------------------------------------------------------------------

void GridAxisVariable::setCount(int count)
{
    if (int(m_resizable.size()) < count)
        m_resizable.resize(std::size_t(count), false);
    GridAxisVariableResize::setCount(count);
}

bool GridAxisVariable::isResizable(int index) const
{
    return index >= 0 && index < int(m_resizable.size()) && m_resizable[std::size_t(index)];
}

void GridAxisVariable::setResizable(int index, bool resizable)
{
    if (index >= 0 && index < int(m_resizable.size()))
        m_resizable[std::size_t(index)] = resizable;
}

// ---- GridAxisAutoVariable --------------------------------------------------------------------

bool GridAxisAutoVariable::isFixed() const
{
    return false;
}

float GridAxisAutoVariable::defaultSize() const
{
    return m_newCellSize;
}

void GridAxisAutoVariable::setDefaultSize(float)
{
}

int GridAxisAutoVariable::totalSize() const
{
    return truncToInt(m_extent);
}

float GridAxisAutoVariable::size(int index) const
{
    return float(double(fraction(index)) * m_extent);
}

double GridAxisAutoVariable::weightBefore(int index) const
{
    index = std::clamp(index, 0, m_count);
    if (!m_prefixValid) {
        m_prefix.assign(std::size_t(m_count) + 1, 0.0);
        for (int i = 0; i < m_count; ++i)
            m_prefix[std::size_t(i) + 1] = m_prefix[std::size_t(i)] + m_weights[std::size_t(i)];
        m_prefixValid = true;
    }
    return m_prefix[std::size_t(index)];
}

void GridAxisAutoVariable::weightsChanged()
{
    m_totalWeight = 0.0;
    for (int i = 0; i < m_count && i < int(m_weights.size()); ++i)
        m_totalWeight += m_weights[std::size_t(i)];
    m_prefixValid = false;
}

int GridAxisAutoVariable::position(int index) const
{
    if (m_totalWeight == 0.0)
        return 0;
    return truncToInt(weightBefore(index) * m_extent / m_totalWeight);
}

int GridAxisAutoVariable::indexAt(int pixel) const
{
    if (pixel < 0)
        return -1;
    if (m_extent == 0.0 || m_count == 0)
        return m_count;
    const double target = double(pixel) * m_totalWeight / m_extent;
    weightBefore(0);
    // The first cell whose running sum (the prefix after it) exceeds the target.
    const auto first = m_prefix.begin() + 1;
    const auto last = first + m_count;
    return int(std::upper_bound(first, last, target) - first);
}

int GridAxisAutoVariable::offsetToCellEnd(int pixel) const
{
    if (m_extent == 0.0 || m_count == 0)
        return pixel;
    const int i = std::clamp(indexAt(pixel), 0, m_count - 1);
    return pixel - position(i + 1);
}

int GridAxisAutoVariable::count() const
{
    return m_count;
}

void GridAxisAutoVariable::setCount(int count)
{
    count = std::max(count, 0);
    if (count == m_count)
        return;
    if (int(m_resizable.size()) < count)
        m_resizable.resize(std::size_t(count), false);
    m_count = count;
    if (int(m_weights.size()) < count)
        m_weights.resize(std::size_t(count), 1.0);
    weightsChanged();
}

void GridAxisAutoVariable::setNewCellSize(float size)
{
    m_newCellSize = size;
}

bool GridAxisAutoVariable::resize(int index, float size)
{
    if (index < 0 || index + 1 >= m_count || m_extent == 0.0)
        return false;
    const double minimumWeight = double(minimumSize()) * m_totalWeight / m_extent;
    const double wanted = double(size) * m_totalWeight / m_extent;
    double& cell = m_weights[std::size_t(index)];
    double& next = m_weights[std::size_t(index) + 1];
    const double delta = std::min(std::max(0.0, next - minimumWeight), wanted - cell);
    cell += delta;
    next -= delta;
    m_prefixValid = false;
    return true;
}

bool GridAxisAutoVariable::setRelativeSizes(const float* weights, unsigned count)
{
    for (int i = 0; i < m_count && unsigned(i) < count && weights; ++i)
        m_weights[std::size_t(i)] = double(weights[i]);
    weightsChanged();
    return true;
}

bool GridAxisAutoVariable::setSizes(const int* sizes, unsigned count)
{
    for (int i = 0; i < m_count && unsigned(i) < count && sizes; ++i)
        m_weights[std::size_t(i)] = double(sizes[i]);
    weightsChanged();
    return true;
}

bool GridAxisAutoVariable::isResizable(int index) const
{
    return index >= 0 && index < m_count && index < int(m_resizable.size()) && m_resizable[std::size_t(index)];
}

void GridAxisAutoVariable::setResizable(int index, bool resizable)
{
    if (index >= 0 && index < int(m_resizable.size()))
        m_resizable[std::size_t(index)] = resizable;
}

double GridAxisAutoVariable::weight(int index) const
{
    return index >= 0 && index < int(m_weights.size()) ? m_weights[std::size_t(index)] : 0.0;
}

float GridAxisAutoVariable::fraction(int index) const
{
    if (index < 0 || index >= int(m_weights.size()) || m_totalWeight == 0.0)
        return 0.0f;
    return float(m_weights[std::size_t(index)] / m_totalWeight);
}

float GridAxisAutoVariable::sizeWeight(int index) const
{
    return float(weight(index));
}

bool GridAxisAutoVariable::isOnResizeGrip(int pixel) const
{
    if (pixel < 0 || pixel >= totalSize() || m_extent == 0.0 || m_count == 0)
        return false;
    // The line width is taken in weight units, so the grip is as wide as the line.
    const int i = std::clamp(indexAt(pixel), 0, m_count - 1);
    const double scale = m_totalWeight / m_extent;
    return double(pixel) * scale >= weightBefore(i + 1) - double(lineWidth()) * scale;
}

void GridAxisAutoVariable::setExtent(int extent)
{
    m_extent = double(extent);
}

} // namespace orvo::gui
