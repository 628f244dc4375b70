#include "orvo/orvo_gui_wx_knobedit.h"

#include <wx/sizer.h>

#include <cfloat>
#include <cmath>

#include "orvo/orvo_gui_wx_knob.h"
#include "orvo/orvo_gui_wx_spinbox.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_validators.h"

namespace orvo::gui::wx {

EditValue::~EditValue() = default;

namespace {

bool parseWhole(const String& text, double& out)
{
    const wxString t = wxString(text).Strip(wxString::both);
    return !t.empty() && t.ToCDouble(&out);
}

} // namespace

AbstractKnobEdit::AbstractKnobEdit(wxWindow* parent, long style) : Panel(parent, String("orvopanel"), style & ~wxBORDER_MASK)
{
    m_edit = new TextEdit(this, String(), (style & wxBORDER_MASK) | (style & wxWANTS_CHARS));
    m_edit->SetName("AbstractKnobEdit::edit_");
    m_knob = new Knob(this);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_edit, 1, wxEXPAND);
    sizer->Add(m_knob, 0, wxEXPAND | wxSHAPED);
    SetSizer(sizer);
    sizer->Fit(this);
    m_edit->editingFinished.connect(this, &AbstractKnobEdit::onEditCommitted);
    m_knob->valueChanged.connect(this, &AbstractKnobEdit::onKnobChanged);
    for (wxWindow* w : {static_cast<wxWindow*>(m_edit), static_cast<wxWindow*>(m_knob)})
    {
        w->Bind(wxEVT_KEY_DOWN, &AbstractKnobEdit::forwardKey, this);
        w->Bind(wxEVT_KEY_UP, &AbstractKnobEdit::forwardKey, this);
    }
    Bind(wxEVT_SIZE, &AbstractKnobEdit::onSize, this);
    Bind(wxEVT_NAVIGATION_KEY, [](wxNavigationKeyEvent& event) { event.Skip(); });
    SetMinSize(m_edit->GetBestSize());
    SetSize(GetBestSize());
}

AbstractKnobEdit::~AbstractKnobEdit() = default;

void AbstractKnobEdit::forwardKey(wxKeyEvent& event)
{
    // The panel sees the key first; what it leaves goes on to the child.
    wxKeyEvent copy(event);
    copy.SetEventObject(this);
    if (!GetEventHandler()->ProcessEvent(copy))
        event.Skip();
}

double AbstractKnobEdit::value() const
{
    return m_adapter ? m_adapter->value() : m_knob->value();
}

void AbstractKnobEdit::moveKnob(double position)
{
    ++m_knob->notificationHold;
    m_knob->setPosition(position);
    --m_knob->notificationHold;
}

void AbstractKnobEdit::setValue(double x)
{
    if (m_adapter)
    {
        if (m_adapter->value() != x)
            m_adapter->setValue(x);
        const String text = m_adapter->text();
        const double position = m_adapter->knobPosition();
        if (m_edit->text() != text)
            m_edit->setText(text);
        if (m_knob->position() != position)
            moveKnob(position);
        return;
    }
    const String text = SpinDoubleText(x);
    if (m_knob->value() != x)
    {
        ++m_knob->notificationHold;
        m_knob->setValue(x);
        --m_knob->notificationHold;
    }
    if (m_edit->text() != text)
        m_edit->setText(text);
}

void AbstractKnobEdit::setAdapter(const RCPtr<EditValue>& adapter)
{
    m_adapter = adapter;
    if (m_adapter)
        applyText(m_adapter->text());
}

void AbstractKnobEdit::setValidator(const RCPtr<Validator>& validator)
{
    m_edit->setValidator(validator);
    applyText(m_edit->text());
}

void AbstractKnobEdit::setScale(double scale)
{
    m_knob->setScale(scale);
}

void AbstractKnobEdit::setOffset(double offset)
{
    m_knob->setOffset(offset);
}

void AbstractKnobEdit::refreshFromAdapter()
{
    if (!m_adapter)
        return;
    m_edit->setText(m_adapter->text());
    moveKnob(m_adapter->knobPosition());
}

void AbstractKnobEdit::SetValue(const wxString& text)
{
    m_edit->SetValue(text);
}

wxString AbstractKnobEdit::GetValue() const
{
    return m_edit->text();
}

double AbstractKnobEdit::buddyValue() const
{
    return value();
}

void AbstractKnobEdit::setBuddyValue(double x)
{
    setValue(x);
    Refresh();
    Update();
    valueChanged.emit(value());
}

BuddyRange AbstractKnobEdit::buddyRange() const
{
    if (m_adapter)
        return m_adapter->range();
    return BuddyRange{-DBL_MAX, DBL_MAX, 0.1};
}

bool AbstractKnobEdit::SetBackgroundColour(const wxColour& colour)
{
    if (m_knob)
        m_knob->SetBackgroundColour(colour);
    return Panel::SetBackgroundColour(colour);
}

bool AbstractKnobEdit::SetFont(const wxFont& font)
{
    if (!Panel::SetFont(font))
        return false;
    if (m_edit)
        m_edit->SetFont(font);
    return true;
}

void AbstractKnobEdit::SetFocus()
{
    m_edit->SetFocus();
}

void AbstractKnobEdit::onEditCommitted(const String& text)
{
    const double old = value();
    if (m_adapter)
    {
        m_adapter->setText(text);
        m_edit->setText(m_adapter->text());
        moveKnob(m_adapter->knobPosition());
    }
    else
    {
        double parsed = 0;
        if (parseWhole(text, parsed))
        {
            ++m_knob->notificationHold;
            m_knob->setValue(parsed);
            --m_knob->notificationHold;
        }
    }
    const double now = value();
    if (now != old)
        valueChanged.emit(now);
}

void AbstractKnobEdit::onKnobChanged(double)
{
    if (m_adapter)
    {
        m_adapter->setKnobPosition(m_knob->position());
        m_edit->setText(m_adapter->text());
    }
    else
        m_edit->setText(SpinDoubleText(m_knob->value()));
    valueChanged.emit(value());
}

void AbstractKnobEdit::onSpin(int delta)
{
    double x;
    if (m_adapter)
    {
        m_adapter->step(delta);
        x = m_adapter->value();
    }
    else
    {
        ++m_knob->notificationHold;
        m_knob->step(delta);
        --m_knob->notificationHold;
        x = m_knob->value();
    }
    GuardedPtr<AbstractKnobEdit> self(this);
    setValue(x);
    valueChanged.emit(value());
}

void AbstractKnobEdit::applyText(const String& text)
{
    m_edit->setText(text);
    if (m_adapter)
    {
        if (m_adapter->text() != text)
            m_adapter->setText(m_edit->text());
        m_edit->setText(m_adapter->text());
        moveKnob(m_adapter->knobPosition());
        return;
    }
    double parsed = 0;
    if (parseWhole(text, parsed))
    {
        ++m_knob->notificationHold;
        m_knob->setValue(parsed);
        --m_knob->notificationHold;
    }
}

void AbstractKnobEdit::onSize(wxSizeEvent& event)
{
    event.Skip();
    const int side = event.GetSize().y;
    if (side > 0 && m_knob)
    {
        m_knob->SetMinSize(wxSize(side, side));
        m_knob->SetSize(wxSize(side, side));
    }
    Layout();
}

KnobEdit::KnobEdit(wxWindow* parent, int, long style) : AbstractKnobEdit(parent, style) {}

SpinKnobEdit::SpinKnobEdit(wxWindow* parent, int, long style) : KnobEdit(parent, 0, style)
{
    m_spin = new SpinButton(this);
    m_spin->SetMinSize(wxSize(-1, edit()->GetSize().y));
    GetSizer()->Add(m_spin, 0, wxEXPAND);
    Layout();
    Fit();
    m_spin->stepRequested.connect([this](int delta) { onSpin(delta); });
}

} // namespace orvo::gui::wx
