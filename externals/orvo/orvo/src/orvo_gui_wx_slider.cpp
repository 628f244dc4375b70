#include "orvo/orvo_gui_wx_slider.h"

#include <wx/sizer.h>

#include <algorithm>
#include <climits>

#include "orvo/orvo_gui_wx_label.h"
#include "orvo/orvo_gui_wx_numericedits.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

Slider::Slider(wxWindow* parent, int value, int minimum, int maximum)
    : wxSlider(parent, wxID_ANY, value, minimum, maximum, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL,
               wxDefaultValidator, "slider"),
      m_last(GetValue()), m_minimum(minimum), m_maximum(maximum)
{
    for (const wxEventTypeTag<wxScrollEvent>& type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                                   wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                                   wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        Bind(type, &Slider::onScroll, this);
}

Slider::~Slider() = default;

void Slider::setValue(int value)
{
    if (value == GetValue())
        return;
    SetValue(value);
    m_last = GetValue();
    emitValue();
}

void Slider::onScroll(wxScrollEvent& event)
{
    event.Skip();
    const int position = GetValue();
    if (position == m_last)
        return;
    m_last = position;
    emitValue();
}

void Slider::emitValue()
{
    const int value = m_last;
    GuardedPtr<Slider> self(this);
    valueChanged.emit(value);
    if (!self || !fractionChanged.hasSlots())
        return;
    // The range as given: the native slider widens an empty one by a step of its own.
    const int minimum = m_minimum, maximum = m_maximum;
    fractionChanged.emit(maximum <= minimum ? 0.0 : double(value - minimum) / double(maximum - minimum));
}

wxBoxSizer* SliderWithValueAndUnits::create(wxWindow* parent, int value, int minimum, int maximum, const String& units,
                                            int labelWidth)
{
    m_slider = new Slider(parent, value, minimum, maximum);
    m_edit = new IntEdit(parent, value, 10, wxTE_RIGHT);
    m_edit->SetInitialSize(wxSize(WindowScalePercent(parent) * 40 / 100, -1));
    m_units = new Label(parent, units);
    if (labelWidth >= 0)
        m_units->SetMinSize(wxSize(labelWidth, -1));
    GuardedPtr<IntEdit> edit(m_edit);
    m_slider->valueChanged.connect([edit](int v) {
        if (edit)
            edit->setValue(std::int64_t(v));
    });
    GuardedPtr<Slider> slider(m_slider);
    m_edit->valueChanged.connect([slider, edit](std::int64_t v) {
        if (!slider)
            return;
        // Out of range: the slider holds its end and the edit shows it.
        slider->setValue(int(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)));
        if (edit && slider && slider->GetValue() != v)
            edit->setValue(slider->GetValue());
    });
    m_sizer = new wxBoxSizer(wxHORIZONTAL);
    m_sizer->Add(m_slider, 1, wxEXPAND);
    m_sizer->AddSpacer(DefaultMargin());
    m_sizer->Add(m_edit, 0, wxEXPAND);
    m_sizer->AddSpacer(DefaultMargin());
    m_sizer->Add(m_units, 0, wxEXPAND);
    return m_sizer;
}

void SliderWithValueAndUnits::setValue(int value)
{
    if (m_slider)
        m_slider->setValue(value);
    if (m_edit)
        m_edit->setValue(value);
}

} // namespace orvo::gui::wx
