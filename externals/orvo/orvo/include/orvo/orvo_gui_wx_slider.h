#pragma once
// The native slider with signals, and the common row of a slider, a number edit and a units
// label kept in step with each other.

#include <wx/slider.h>

#include <cstdint>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

class wxBoxSizer;

namespace orvo::gui::wx {

class IntEdit;
class Label;

class Slider : public wxSlider, public GuardedObject
{
public:
    Slider(wxWindow* parent, int value, int minimum, int maximum);
    ~Slider() override;

    Signal<int> valueChanged;
    /// (value - minimum) / (maximum - minimum); 0 for an empty range. Computed only while
    /// something listens.
    Signal<double> fractionChanged;

    /// Emits when the value differs from the slider's.
    void setValue(int value);
    int lastValue() const noexcept
    {
        return m_last;
    }

private:
    void onScroll(wxScrollEvent& event);
    void emitValue();

    int m_last = 0;
    int m_minimum = 0;
    int m_maximum = 0;
};

class SliderWithValueAndUnits
{
public:
    /// The row: slider (proportion 1), edit and units label (given the minimum width when it
    /// is not negative), separated by the default margin.
    wxBoxSizer* create(wxWindow* parent, int value, int minimum, int maximum, const String& units, int labelWidth);
    void setValue(int value);

    Slider* slider() const noexcept
    {
        return m_slider;
    }
    IntEdit* edit() const noexcept
    {
        return m_edit;
    }
    Label* unitsLabel() const noexcept
    {
        return m_units;
    }
    wxBoxSizer* sizer() const noexcept
    {
        return m_sizer;
    }

private:
    Slider* m_slider = nullptr;
    IntEdit* m_edit = nullptr;
    Label* m_units = nullptr;
    wxBoxSizer* m_sizer = nullptr;
};

} // namespace orvo::gui::wx
