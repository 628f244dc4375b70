#pragma once
// The adapter between a real-valued property and a knob or slider, which work on a position
// from 0 to 1 over the range offset .. offset + scale.

#include <algorithm>
#include <cmath>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_propertypolicy.h"
#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_string.h"

namespace orvo {

struct RealEditorRange
{
    double minimum;
    double maximum;
    double step;
};

/// P is a typed property of doubles. Once the property is gone everything answers 0 or nothing.
template <class P>
class RealPropertyEditorTarget : public RCObject
{
public:
    /// Negative decimals: no rounding.
    RealPropertyEditorTarget(P* property, double offset, double scale, int decimals = -1)
        : m_property(property), m_offset(offset), m_scale(scale), m_decimals(decimals)
    {
    }

    double value() const
    {
        P* p = m_property.get();
        return p ? p->value() : 0.0;
    }
    String text() const
    {
        P* p = m_property.get();
        return p ? p->valueText() : String();
    }
    double position()
    {
        P* p = m_property.get();
        if (p == nullptr)
            return 0.0;
        const double v = p->value();
        // Compared after rounding, so that a knob between two rounded values stays where it was put.
        if (m_position >= 0 && std::fabs(valueAt(m_position) - v) < 1e-6)
            return m_position;
        m_position = m_scale != 0 ? (v - m_offset) / m_scale : 0.0;
        return m_position;
    }
    void setPosition(double position)
    {
        if (!m_property)
            return;
        m_position = position;
        apply(m_offset + m_scale * position);
    }
    /// Rounded to the decimals and limited to the range.
    double valueAt(double position) const
    {
        return limit(m_offset + m_scale * position);
    }
    void setValue(double v)
    {
        if (m_property)
            apply(v);
    }
    /// Needs a positive scale; does nothing otherwise.
    void step(int n)
    {
        if (!m_property || !(m_scale > 0))
            return;
        double b = m_scale;
        while (b < 10)
            b *= 10;
        setPosition(position() + n / b);
    }
    RealEditorRange range() const
    {
        return {0.0, 0.0, 0.1};
    }

private:
    double limit(double v) const
    {
        return std::clamp(roundToDecimals(v, m_decimals), std::min(m_offset, m_offset + m_scale),
                          std::max(m_offset, m_offset + m_scale));
    }
    void apply(double v)
    {
        v = limit(v);
        P* p = m_property.get();
        if (p && v != p->value())
            p->setValue(v);
    }

    GuardedPtr<P> m_property;
    double m_offset;
    double m_scale;
    int m_decimals;
    double m_position = -1.0;
};

} // namespace orvo
