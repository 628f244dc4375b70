#pragma once
// A spin control made of two sibling windows: a text part and a native arrow part, both
// children of the control's parent. The control window itself stays hidden and disabled and
// only places, shows and enables its parts. Derived classes supply the text and base
// operations and the change report; values are doubles inside [minimum, maximum]. GUI thread.

#include <wx/spinbutt.h>
#include <wx/spinctrl.h>

#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_string.h"

class wxKeyEvent;
class wxSpinEvent;

namespace orvo::gui::wx {

class SpinCtrlGenericBase;

class SpinCtrlTextGeneric : public TextEdit
{
public:
    SpinCtrlTextGeneric(SpinCtrlGenericBase* spin, const String& value);
    ~SpinCtrlTextGeneric() override;

    SpinCtrlGenericBase* spin() const noexcept
    {
        return m_spin;
    }
    void detachSpin() noexcept
    {
        m_spin = nullptr;
    }

private:
    void onEnter(wxCommandEvent& event);
    void onChar(wxKeyEvent& event);
    void onFocusLost(wxFocusEvent& event);

    SpinCtrlGenericBase* m_spin;
};

class SpinCtrlButtonGeneric : public wxSpinButton
{
public:
    explicit SpinCtrlButtonGeneric(SpinCtrlGenericBase* spin);
    ~SpinCtrlButtonGeneric() override;

    SpinCtrlGenericBase* spin() const noexcept
    {
        return m_spin;
    }

private:
    friend class SpinCtrlGenericBase;
    void onSpin(wxSpinEvent& event);

    SpinCtrlGenericBase* m_spin;
};

class SpinCtrlGenericBase : public wxSpinCtrlBase
{
public:
    ~SpinCtrlGenericBase() override;

    bool GetSnapToTicks() const override
    {
        return m_snapToTicks;
    }
    /// Takes the text when it parses to a value in range; otherwise shows it as typed, selected.
    void SetValue(const wxString& text) override;
    /// Snaps the current value at once when switched on.
    void SetSnapToTicks(bool snap) override;
    void SetSelection(long from, long to) override;

    virtual String formatValue(double value) const;
    virtual bool parseText(const String& text, double& value) const;
    /// False for a value out of range or one that changes neither the value nor the text.
    virtual bool DoSetValue(double value);
    /// The typed text, limited to the range, becomes the value; unparsable text is replaced.
    virtual void syncFromText();
    virtual void notifyValueChanged() = 0;

    bool Show(bool show = true) override;
    bool Enable(bool enable = true) override;
    /// Moves the parts; the control window stays where it is.
    bool Reparent(wxWindowBase* parent) override;
    /// What the control reports, not what the hidden window is.
    bool IsShown() const override
    {
        return m_shownState;
    }
    bool IsThisEnabled() const override
    {
        return m_enabledState;
    }

    double value() const noexcept
    {
        return m_value;
    }
    double minimum() const noexcept
    {
        return m_minimum;
    }
    double maximum() const noexcept
    {
        return m_maximum;
    }
    double increment() const noexcept
    {
        return m_increment;
    }
    const String& format() const noexcept
    {
        return m_format;
    }
    void setFormat(const String& format)
    {
        m_format = format;
    }
    int lastSpinPosition() const noexcept
    {
        return m_lastSpinPosition;
    }
    SpinCtrlTextGeneric* textPart() const noexcept
    {
        return m_text;
    }
    SpinCtrlButtonGeneric* arrowPart() const noexcept
    {
        return m_arrows;
    }

    /// Below the minimum gives the maximum under wxSP_WRAP, else the minimum; above likewise.
    double fitToInterval(double value) const;
    /// The text part's keys: Up, Down, Page Up and Page Down step under wxSP_ARROW_KEYS.
    void stepOnKey(wxKeyEvent& event);
    /// An arrow part event of the given position.
    void spinArrow(bool up, int position);

protected:
    SpinCtrlGenericBase() = default;
    /// Two-step creation; the caller's style is not kept (only wxBORDER_NONE).
    bool Create(wxWindow* parent, const String& text, double minimum, double maximum, double initial,
                double increment, const String& name);

    wxSize DoGetBestSize() const override;
    void DoMoveWindow(int x, int y, int width, int height) override;

private:
    friend class SpinCtrlTextGeneric;
    friend class SpinCtrlButtonGeneric;

    double m_value = 0.0;
    double m_minimum = 0.0;
    double m_maximum = 100.0;
    double m_increment = 1.0;
    bool m_snapToTicks = false;
    String m_format{L"%g"};
    int m_lastSpinPosition = 0;
    SpinCtrlTextGeneric* m_text = nullptr;
    SpinCtrlButtonGeneric* m_arrows = nullptr;
    bool m_shownState = true;
    bool m_enabledState = true;
};

} // namespace orvo::gui::wx
