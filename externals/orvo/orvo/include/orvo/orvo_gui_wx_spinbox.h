#pragma once
// Spin boxes: an integer or real edit with two arrow buttons beside it. Up and Down step the
// value, the arrows step it, a committed text sets it; the value always stays inside the range
// after a change. Another control (a knob, a value editor) drives them through Buddyable.

#include <cstdint>

#include "orvo/orvo_gui_wx_buddyable.h"
#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

class wxKeyEvent;

namespace orvo::gui::wx {

class Button;
class DoubleEdit;
class IntEdit;

/// The text of a real value: general format, six significant digits, no trailing zeros.
String SpinDoubleText(double value);
/// A decade step: 0 goes to 1; otherwise 10^(trunc(log10 |v|) + direction). Negative values
/// mirror positive ones, so up still raises the value.
double SpinLogStep(double value, int direction);

/// Two stacked arrow buttons.
class SpinButton : public Panel
{
public:
    explicit SpinButton(wxWindow* parent);

    /// +1 for the up arrow, -1 for the down arrow.
    Signal<int> stepRequested;

    /// The arrows take the keyboard focus only for policy 0 (-1 counts as 0).
    void setFocusPolicy(int policy) override;
    Button* upButton() const
    {
        return m_up;
    }
    Button* downButton() const
    {
        return m_down;
    }

private:
    Button* m_up;
    Button* m_down;
};

class SpinBox : public Panel, public Buddyable
{
public:
    SpinBox(wxWindow* parent, int minimum, int maximum, int value, long style = 0);
    ~SpinBox() override;

    Signal<int> valueChanged;
    Signal<int> valueEntered;
    Signal<int> stepped;

    int value() const
    {
        return m_value;
    }
    void setValue(int value);
    void setRange(int minimum, int maximum);
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    int minimum() const
    {
        return m_minimum;
    }
    int maximum() const
    {
        return m_maximum;
    }
    void step(int direction);
    void setText(const String& text);
    void selectAll();
    IntEdit* edit() const
    {
        return m_edit;
    }
    SpinButton* arrows() const
    {
        return m_arrows;
    }

    double buddyValue() const override;
    void setBuddyValue(double value) override;
    BuddyRange buddyRange() const override;

protected:
    void DoSetToolTip(wxToolTip* tip) override;

private:
    void commit();
    void onChar(wxKeyEvent& event);

    IntEdit* m_edit;
    SpinButton* m_arrows;
    int m_value;
    int m_minimum;
    int m_maximum;
};

class SpinBoxDouble : public Panel, public Buddyable
{
public:
    SpinBoxDouble(wxWindow* parent, double minimum, double maximum, double value, double step);
    ~SpinBoxDouble() override;

    Signal<double> valueChanged;
    Signal<double> valueEntered;
    Signal<int> stepped;

    double value() const
    {
        return m_value;
    }
    void setValue(double value);
    void setRange(double minimum, double maximum);
    double minimum() const
    {
        return m_minimum;
    }
    double maximum() const
    {
        return m_maximum;
    }
    void step(int direction);
    /// Arrows step by decades while set.
    bool logarithmic = false;
    DoubleEdit* edit() const
    {
        return m_edit;
    }
    SpinButton* arrows() const
    {
        return m_arrows;
    }

    double buddyValue() const override;
    void setBuddyValue(double value) override;
    BuddyRange buddyRange() const override;

protected:
    void DoSetToolTip(wxToolTip* tip) override;

private:
    void commit();
    void onChar(wxKeyEvent& event);

    DoubleEdit* m_edit;
    SpinButton* m_arrows;
    double m_value;
    double m_minimum;
    double m_maximum;
    double m_step;
};

} // namespace orvo::gui::wx
