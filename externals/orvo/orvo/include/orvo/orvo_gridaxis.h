#pragma once
// The geometry of one dimension of a grid: how many cells, how large each is, where each
// starts, which cell lies under a pixel and how cells are resized. Positions are device pixels
// of the grid's content before scrolling; cell i covers [position(i), position(i + 1)), whose
// last lineWidth pixels belong to the grid line after it. No windows, no drawing.

#include <cstdint>
#include <vector>

namespace orvo::gui {

class GridAxis
{
public:
    GridAxis() = default;
    GridAxis(const GridAxis&) = default;
    GridAxis& operator=(const GridAxis&) = default;
    virtual ~GridAxis();

    virtual bool isFixed() const = 0;
    virtual float defaultSize() const = 0;
    virtual void setDefaultSize(float size) = 0;
    virtual int totalSize() const = 0;
    virtual float baseSize() const;
    virtual float size(int index) const = 0;
    virtual int position(int index) const = 0;
    /// -1 before the first cell, count() at or past the end.
    virtual int indexAt(int pixel) const = 0;
    virtual int offsetToCellEnd(int pixel) const = 0;
    virtual int count() const = 0;
    virtual void setCount(int count) = 0;
    virtual void setNewCellSize(float size) = 0;
    /// False when refused.
    virtual bool resize(int index, float size) = 0;
    virtual bool setRelativeSizes(const float* weights, unsigned count) = 0;
    virtual bool setSizes(const int* sizes, unsigned count) = 0;
    virtual bool isResizable(int index) const = 0;
    virtual void setResizable(int index, bool resizable) = 0;
    virtual void setMinimumSize(float size);
    virtual float fraction(int index) const = 0;
    virtual float sizeWeight(int index) const = 0;
    virtual bool isOnResizeGrip(int pixel) const;
    /// The nearest cell boundary the pixel snaps to (the cell's end inside variable cells).
    virtual int snapToBoundary(int pixel) const;
    virtual void setLineWidth(int width);
    virtual void setExtent(int extent) = 0;
    virtual void setMinimumExtent(int extent);
    virtual void setMaximumExtent(int extent);
    virtual void setStretch(bool stretch);
    /// -1 for axes that have no such bound.
    virtual int minimumExtent() const;
    virtual int maximumExtent() const;

    // The same operations under the names the grid framework's callers use.
    int length() const
    {
        return totalSize();
    }
    void stretchTo(int length)
    {
        setExtent(length);
    }
    void setMinimumLength(int length)
    {
        setMinimumExtent(length);
    }
    void setMaximumLength(int length)
    {
        setMaximumExtent(length);
    }
    int minimumLength() const
    {
        return minimumExtent();
    }
    int maximumLength() const
    {
        return maximumExtent();
    }

    int lineWidth() const noexcept
    {
        return m_lineWidth;
    }
    float minimumSize() const noexcept
    {
        return m_minimumSize;
    }
    int distanceToBoundary(int pixel) const;

private:
    int m_lineWidth = 0;
    float m_minimumSize = 10.0f;
};

/// One size for every cell, optionally stretched so that the cells fill the visible extent.
class GridAxisFixed : public GridAxis
{
public:
    bool isFixed() const override;
    float defaultSize() const override;
    void setDefaultSize(float size) override;
    int totalSize() const override;
    float size(int index) const override;
    int position(int index) const override;
    int indexAt(int pixel) const override;
    int offsetToCellEnd(int pixel) const override;
    int count() const override;
    void setCount(int count) override;
    void setNewCellSize(float size) override;
    bool resize(int index, float size) override;
    bool setRelativeSizes(const float* weights, unsigned count) override;
    bool setSizes(const int* sizes, unsigned count) override;
    bool isResizable(int index) const override;
    void setResizable(int index, bool resizable) override;
    float fraction(int index) const override;
    float sizeWeight(int index) const override;
    /// Inside the cells the end of the cell under the pixel: the base rule, which expects the
    /// offset to the end to be negative, would mirror the last half of a cell.
    int snapToBoundary(int pixel) const override;
    void setExtent(int extent) override;
    void setMinimumExtent(int extent) override;
    void setMaximumExtent(int extent) override;
    void setStretch(bool stretch) override;
    int minimumExtent() const override;
    int maximumExtent() const override;

private:
    int m_count = 0;
    float m_cellSize = 16.0f;
    bool m_resizable = false;
    int m_maximumExtent = 2147483647;
    int m_minimumExtent = 0;
    bool m_stretch = false;
};

/// A size per cell; every cell can be resized.
class GridAxisVariableResize : public GridAxis
{
public:
    bool isFixed() const override;
    float defaultSize() const override;
    void setDefaultSize(float size) override;
    int totalSize() const override;
    float size(int index) const override;
    int position(int index) const override;
    int indexAt(int pixel) const override;
    int offsetToCellEnd(int pixel) const override;
    int count() const override;
    void setCount(int count) override;
    void setNewCellSize(float size) override;
    bool resize(int index, float size) override;
    bool setRelativeSizes(const float* weights, unsigned count) override;
    bool setSizes(const int* sizes, unsigned count) override;
    bool isResizable(int index) const override;
    void setResizable(int index, bool resizable) override;
    float fraction(int index) const override;
    float sizeWeight(int index) const override;
    bool isOnResizeGrip(int pixel) const override;
    void setExtent(int extent) override;

    /// The stored boundaries, which may reach past count() (cells removed by shrinking).
    const std::vector<std::int32_t>& ends() const noexcept
    {
        return m_ends;
    }

private:
    /// The end of the cell under the pixel, the last end past the last cell.
    int endUnder(int pixel) const;

    std::vector<std::int32_t> m_ends;
    float m_newCellSize = 120.0f;
    int m_count = 0;
    int m_referenceExtent = 200;
};

/// As GridAxisVariableResize, but the user may resize only cells marked resizable.
class GridAxisVariable : public GridAxisVariableResize
{
public:
    void setCount(int count) override;
    bool isResizable(int index) const override;
    void setResizable(int index, bool resizable) override;

private:
    std::vector<bool> m_resizable;
};

/// Relative weights; the cells always share exactly the current extent.
class GridAxisAutoVariable : public GridAxis
{
public:
    bool isFixed() const override;
    float defaultSize() const override;
    void setDefaultSize(float size) override;
    int totalSize() const override;
    float size(int index) const override;
    int position(int index) const override;
    int indexAt(int pixel) const override;
    int offsetToCellEnd(int pixel) const override;
    int count() const override;
    void setCount(int count) override;
    void setNewCellSize(float size) override;
    bool resize(int index, float size) override;
    bool setRelativeSizes(const float* weights, unsigned count) override;
    bool setSizes(const int* sizes, unsigned count) override;
    bool isResizable(int index) const override;
    void setResizable(int index, bool resizable) override;
    float fraction(int index) const override;
    float sizeWeight(int index) const override;
    bool isOnResizeGrip(int pixel) const override;
    void setExtent(int extent) override;

    double weight(int index) const;
    double totalWeight() const noexcept
    {
        return m_totalWeight;
    }

private:
    /// Sum of the weights of cells 0 .. index-1 (index clamped to 0 .. count).
    double weightBefore(int index) const;
    void weightsChanged();

    std::vector<double> m_weights;
    std::vector<bool> m_resizable;
    double m_extent = 20.0;
    float m_newCellSize = 20.0f;
    int m_count = 0;
    double m_totalWeight = 0.0;
    // Running sums of the weights, rebuilt on demand: hit tests and positions stay logarithmic.
    mutable std::vector<double> m_prefix;
    mutable bool m_prefixValid = false;
};

} // namespace orvo::gui
