#pragma once
// Measuring text for axes: the extent of a text drawn at an angle, and tick metrics that
// measure in one wx font on a screen device context.

#include <wx/font.h>

#include <memory>

#include "orvo/orvo_axistickgen.h"
#include "orvo/orvo_string.h"

class wxDC;
class wxScreenDC;

namespace orvo::gui::wx {

/// The bounding box of the text turned counter-clockwise by the angle (degrees) in the DC's
/// font (the stock Swiss font when the DC has none).
void GetRotatedTextExtent(const String& text, wxDC& dc, int& width, int& height, double angleDegrees);

class AxisTickGenMetricsWxFont : public AxisTickGenMetrics
{
public:
    explicit AxisTickGenMetricsWxFont(const wxFont& font);
    ~AxisTickGenMetricsWxFont() override;

    void begin() override;
    void end() override;
    AxisTextExtent textExtent(const String& text) override;

    const wxFont& font() const noexcept
    {
        return m_font;
    }

private:
    wxFont m_font;
    std::unique_ptr<wxScreenDC> m_dc;
};

/// The generator's configure with metrics made for the font.
void ConfigureAxisTickGen(AxisTickGen& ticks, int length, const wxFont& font, bool timeLabels, bool horizontal,
                          bool logScale, double min, double max);

} // namespace orvo::gui::wx
