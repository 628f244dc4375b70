#pragma once
// Compact value editors: a text edit with a small knob beside it (KnobEdit), and spin arrows as
// well (SpinKnobEdit). The value is the knob's own (offset + position x scale) or belongs to an
// attached EditValue adapter that converts between an object's value, its text and a knob
// position.

#include "orvo/orvo_gui_wx_buddyable.h"
#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

class wxKeyEvent;
class wxSizeEvent;

namespace orvo::gui::wx {

class Knob;
class SpinButton;
class TextEdit;
class Validator;

/// The value a knob edit shows, held by an object of the caller's.
class EditValue : public RCObject
{
public:
    ~EditValue() override;
    virtual void setText(const String& text) = 0;
    virtual void setKnobPosition(double position) = 0;
    virtual void setValue(double value) = 0;
    virtual String text() const = 0;
    virtual double knobPosition() const = 0;
    virtual double value() const = 0;
    virtual void step(int delta) = 0;
    virtual BuddyRange range() const
    {
        return BuddyRange{0, 0, 0.1};
    }
};

class AbstractKnobEdit : public Panel, public Buddyable
{
public:
    ~AbstractKnobEdit() override;

    Signal<double> valueChanged;

    double value() const;
    /// Shows the value; emits nothing.
    void setValue(double value);
    void setAdapter(const RCPtr<EditValue>& adapter);
    const RCPtr<EditValue>& adapter() const
    {
        return m_adapter;
    }
    void setValidator(const RCPtr<Validator>& validator);
    void setScale(double scale);
    void setOffset(double offset);
    void refreshFromAdapter();

    /// The edit's text stands for the control's value text.
    void SetValue(const wxString& text);
    wxString GetValue() const;

    TextEdit* edit() const
    {
        return m_edit;
    }
    Knob* knob() const
    {
        return m_knob;
    }

    double buddyValue() const override;
    void setBuddyValue(double value) override;
    BuddyRange buddyRange() const override;

    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetFont(const wxFont& font) override;
    void SetFocus() override;
    bool AcceptsFocus() const override
    {
        return true;
    }
    bool AcceptsFocusFromKeyboard() const override
    {
        return true;
    }

protected:
    AbstractKnobEdit(wxWindow* parent, long style);
    void onSpin(int delta);

private:
    void onEditCommitted(const String& text);
    void onKnobChanged(double value);
    void applyText(const String& text);
    void moveKnob(double position);
    void onSize(wxSizeEvent& event);
    void forwardKey(wxKeyEvent& event);

    TextEdit* m_edit = nullptr;
    Knob* m_knob = nullptr;
    RCPtr<EditValue> m_adapter;
};

class KnobEdit : public AbstractKnobEdit
{
public:
    KnobEdit(wxWindow* parent, int unused = 0, long style = 0);
};

class SpinKnobEdit : public KnobEdit
{
public:
    SpinKnobEdit(wxWindow* parent, int unused = 0, long style = 0);
    SpinButton* spin() const
    {
        return m_spin;
    }

private:
    SpinButton* m_spin;
};

} // namespace orvo::gui::wx
