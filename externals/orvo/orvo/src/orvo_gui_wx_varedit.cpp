#include "orvo/orvo_gui_wx_varedit.h"

#include <wx/sizer.h>

#include <cfloat>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_dragvaluecontroller.h"
#include "orvo/orvo_gui_wx_iconlookup.h"
#include "orvo/orvo_gui_wx_textedit.h"

namespace orvocom {

namespace {

const char* const kAdjustVerticalPath = "M 8,1 12,6 4,6 Z M 8,15 4,10 12,10 Z";
const char* const kResetDefaultPath = "M 8,3 A 5,5 0 1 1 3,8 H 5 A 3,3 0 1 0 8,5 V 7 L 4.5,4 8,1 Z";

bool sameValue(const Var& a, const Var& b)
{
    return a.type == b.type && a.payload == b.payload;
}

} // namespace

orvo::String VarEditSettings::textOf(const Var& v) const
{
    if (v.isUndefined())
        return undefinedText;
    if (typedText)
        return v.toTaggedText();
    if (hexText)
        return v.toHexText();
    return v.toString();
}

Var VarEditSettings::valueOf(const orvo::String& text, const Var& current) const
{
    if (!undefinedText.empty() && text == undefinedText)
        return Var();
    if (text.empty())
        return defaultOffered ? defaultValue : current;
    Var v = Var::fromString(text);
    if (v.isUndefined())
        return current;
    if (targetType != 0)
        v.convertTo(targetType);
    return v;
}

// ---- value adjuster ------------------------------------------------------------------------

ValueAdjuster::ValueAdjuster(wxWindow* parent)
    : ImageWidget(parent, orvo::gui::wx::FindThemedPngOr("adjust-vertical.png", kAdjustVerticalPath), 0),
      m_controller(std::make_unique<orvo::gui::wx::DragValueController>(this))
{
}

ValueAdjuster::~ValueAdjuster() = default;

// ---- editor --------------------------------------------------------------------------------

VarEdit::VarEdit(wxWindow* parent, const VarEditSettings& settings)
    : Panel(parent, orvo::gui::wx::DarkThemeBorderStyleThemeOnly(settings.style)), m_settings(settings)
{
    m_adjuster = new ValueAdjuster(this);
    m_edit = new orvo::gui::wx::TextEdit(this, orvo::String(), wxBORDER_NONE | wxTE_RIGHT);
    m_reset = new orvo::gui::wx::Button(this, orvo::gui::wx::FindThemedPngOr("reset-default.png", kResetDefaultPath),
                                        orvo::String(), 3, wxID_ANY);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_edit, 1, wxEXPAND);
    row->Add(m_adjuster, 0, wxEXPAND | wxSHAPED);
    row->Add(m_reset, 0, wxEXPAND | wxSHAPED);
    SetSizer(row);

    m_reset->clicked.connect(this, &VarEdit::resetToDefault);
    m_edit->editingFinished.connect(this, &VarEdit::onEditingFinished);
    m_adjuster->controller().setTarget(this);

    if (m_settings.targetType != 0 && !m_settings.value.isUndefined())
        m_settings.value.convertTo(m_settings.targetType);
    row->Show(m_reset, m_settings.defaultOffered);
    row->Show(m_adjuster, m_settings.adjusterShown);
    showValue();
    Layout();
}

VarEdit::~VarEdit()
{
    m_adjuster->controller().setTarget(nullptr);
}

void VarEdit::setValue(Var v)
{
    if (m_settings.targetType != 0 && !v.isUndefined())
        v.convertTo(m_settings.targetType);
    if (sameValue(v, m_settings.value))
        return;
    m_settings.value = v;
    showValue();
    valueChanged.emit(m_settings.value);
}

void VarEdit::resetToDefault()
{
    setValue(m_settings.defaultValue);
}

void VarEdit::clear()
{
    m_edit->setText(orvo::String());
}

void VarEdit::showValue()
{
    m_edit->setText(m_settings.textOf(m_settings.value));
}

void VarEdit::onEditingFinished(const orvo::String& text)
{
    setValue(m_settings.valueOf(text, m_settings.value));
}

double VarEdit::buddyValue() const
{
    const Var& v = m_settings.value;
    if (v.isFloating())
        return v.toDouble();
    if (v.isSigned())
        return double(std::int64_t(v.payload));
    return double(v.payload);
}

void VarEdit::setBuddyValue(double value)
{
    setValue(Var::fromDouble(value));
    Update();
}

orvo::gui::wx::BuddyRange VarEdit::buddyRange() const
{
    if (Var::isFloating(m_settings.value.type) || Var::isFloating(m_settings.targetType))
        return {-DBL_MAX, DBL_MAX, 0.1};
    return {-2147483648.0, 2147483647.0, 1.0};
}

} // namespace orvocom
