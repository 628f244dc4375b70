#include "orvo/orvo_gui_wx_spinbox.h"

#include <wx/sizer.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <sstream>

#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_iconsource.h"
#include "orvo/orvo_gui_wx_numericedits.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_svgdocument.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

String SpinDoubleText(double value)
{
    std::wostringstream out;
    out << value;
    return String(out.str());
}

double SpinLogStep(double value, int direction)
{
    if (value == 0.0 || !std::isfinite(value))
        return value == 0.0 ? 1.0 : value;
    if (value < 0)
        return -SpinLogStep(-value, -direction);
    const int k = int(std::trunc(std::log10(value)));
    return std::pow(10.0, k + direction);
}

namespace {

/// Up and down arrow keys step the value; any other key goes on.
template <class Step>
void stepOnArrowKey(wxKeyEvent& event, Step step)
{
    switch (event.GetKeyCode())
    {
    case WXK_UP:
        step(1);
        break;
    case WXK_DOWN:
        step(-1);
        break;
    default:
        event.Skip();
    }
}

Icon arrowIcon(const char* path)
{
    auto document = std::make_unique<SvgDocument>();
    document->presetBounds(SvgDocument::Bounds{0, 0, 10, 5});
    document->addPath(path, GetSystemColour(wxSYS_COLOUR_BTNTEXT));
    return Icon(std::make_shared<IconSourceSvg>(std::move(document), -1));
}

const Icon& upArrow()
{
    static const Icon icon = arrowIcon("M 8,4 H 2 L 5,1 Z");
    return icon;
}

const Icon& downArrow()
{
    static const Icon icon = arrowIcon("M 2,1 H 8 L 5,4 Z");
    return icon;
}

String intText(int value)
{
    return String(wxString::Format("%d", value));
}

/// The whole text as a signed integer.
bool parseInt(const String& text, int& out)
{
    long long v = 0;
    if (!wxString(text).Strip(wxString::both).ToLongLong(&v, 10) || v < INT_MIN || v > INT_MAX)
        return false;
    out = int(v);
    return true;
}

bool parseDouble(const String& text, double& out)
{
    const wxString t = wxString(text).Strip(wxString::both);
    return !t.empty() && t.ToCDouble(&out) && std::isfinite(out);
}

} // namespace

SpinButton::SpinButton(wxWindow* parent) : Panel(parent)
{
    m_up = new Button(this, upArrow(), String());
    m_down = new Button(this, downArrow(), String());
    for (Button* button : {m_up, m_down})
        button->SetMinSize(ScaleSize(this, 16, 5));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_up, 1, wxEXPAND);
    sizer->Add(m_down, 1, wxEXPAND);
    SetSizer(sizer);
    m_up->clicked.connect([this] { stepRequested.emit(1); });
    m_down->clicked.connect([this] { stepRequested.emit(-1); });
}

void SpinButton::setFocusPolicy(int policy)
{
    if (policy == -1)
        policy = 0;
    m_up->setFocusable(policy == 0);
    m_down->setFocusable(policy == 0);
    Panel::setFocusPolicy(policy);
}

// ---------------------------------------------------------------------------------------------

SpinBox::SpinBox(wxWindow* parent, int minimum, int maximum, int value, long style)
    : Panel(parent, style & wxBORDER_MASK), m_value(value), m_minimum(minimum), m_maximum(maximum)
{
    setBackground(SmartColour(wxSYS_COLOUR_WINDOW));
    setForeground(SmartColour(wxSYS_COLOUR_WINDOWTEXT));
    setThemedBorder(true);
    setFocusIncludesChildren(true);
    m_edit = new IntEdit(this, value, 10, (style & 0xF00) | wxBORDER_NONE | wxWANTS_CHARS);
    m_arrows = new SpinButton(this);
    m_arrows->setFocusPolicy(1);
    m_arrows->stepRequested.connect(this, &SpinBox::step);
    m_edit->editingFinished.connect([this](const String&) { commit(); });
    m_edit->enterPressed.connect([this](const String&) {
        GuardedPtr<SpinBox> self(this);
        commit();
        if (self)
            valueEntered.emit(m_value);
    });
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_edit, 1, wxEXPAND | wxLEFT, 2);
    sizer->Add(m_arrows, 0, wxEXPAND);
    SetSizer(sizer);
    SetMinSize(wxSize(80, -1));
    for (wxWindow* w : {static_cast<wxWindow*>(m_edit), static_cast<wxWindow*>(m_arrows), static_cast<wxWindow*>(this)})
        w->Bind(wxEVT_CHAR, &SpinBox::onChar, this);
}

SpinBox::~SpinBox() = default;

void SpinBox::setValue(int value)
{
    value = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
    if (value == m_value)
        return;
    m_value = value;
    m_edit->setText(intText(value));
    valueChanged.emit(value);
}

void SpinBox::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    setValue(m_value);
}

void SpinBox::setMinimum(int minimum)
{
    setRange(minimum, m_maximum);
}

void SpinBox::setMaximum(int maximum)
{
    setRange(m_minimum, maximum);
}

void SpinBox::step(int direction)
{
    GuardedPtr<SpinBox> self(this);
    // Widened so a step at the limits of int cannot overflow before the clamp.
    const long long target = (long long)m_value + direction;
    setValue(int(std::clamp<long long>(target, INT_MIN, INT_MAX)));
    if (self)
        stepped.emit(direction);
}

void SpinBox::setText(const String& text)
{
    m_edit->setText(text);
    commit();
}

void SpinBox::selectAll()
{
    m_edit->SelectAll();
}

void SpinBox::commit()
{
    int parsed = 0;
    if (parseInt(m_edit->text(), parsed))
        setValue(parsed);
    if (m_edit->text() != intText(m_value))
        m_edit->setText(intText(m_value));
}

void SpinBox::onChar(wxKeyEvent& event)
{
    stepOnArrowKey(event, [this](int direction) { step(direction); });
}

double SpinBox::buddyValue() const
{
    return m_value;
}

void SpinBox::setBuddyValue(double value)
{
    const double t = std::trunc(value);
    setValue(std::isfinite(t) ? int(std::clamp(t, double(INT_MIN), double(INT_MAX))) : m_value);
    Refresh();
    Update();
    valueChanged.emit(m_value);
}

BuddyRange SpinBox::buddyRange() const
{
    return BuddyRange{double(m_minimum), double(m_maximum), 1.0};
}

void SpinBox::DoSetToolTip(wxToolTip* tip)
{
    Panel::DoSetToolTip(tip);
    m_edit->SetToolTip(tip ? tip->GetTip() : wxString());
}

// ---------------------------------------------------------------------------------------------

SpinBoxDouble::SpinBoxDouble(wxWindow* parent, double minimum, double maximum, double value, double step)
    : Panel(parent, wxBORDER_THEME), m_value(value), m_minimum(minimum), m_maximum(maximum), m_step(step)
{
    setBackground(SmartColour(wxSYS_COLOUR_WINDOW));
    setForeground(SmartColour(wxSYS_COLOUR_WINDOWTEXT));
    setThemedBorder(true);
    setFocusIncludesChildren(true);
    m_edit = new DoubleEdit(this, wxBORDER_NONE | wxWANTS_CHARS | wxTE_RIGHT, value);
    m_edit->setText(SpinDoubleText(value));
    m_arrows = new SpinButton(this);
    m_arrows->setFocusPolicy(1);
    m_arrows->stepRequested.connect(this, &SpinBoxDouble::step);
    m_edit->editingFinished.connect([this](const String&) { commit(); });
    m_edit->enterPressed.connect([this](const String&) {
        GuardedPtr<SpinBoxDouble> self(this);
        commit();
        if (self)
            valueEntered.emit(m_value);
    });
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_edit, 1, wxEXPAND | wxLEFT, 2);
    sizer->Add(m_arrows, 0, wxEXPAND);
    SetSizer(sizer);
    SetInitialSize(ScaleSize(this, 60, -1));
    for (wxWindow* w : {static_cast<wxWindow*>(m_edit), static_cast<wxWindow*>(m_arrows), static_cast<wxWindow*>(this)})
        w->Bind(wxEVT_CHAR, &SpinBoxDouble::onChar, this);
}

SpinBoxDouble::~SpinBoxDouble() = default;

void SpinBoxDouble::setValue(double value)
{
    if (std::isnan(value))
        return;
    if (value > m_maximum)
        value = m_maximum;
    if (value < m_minimum)
        value = m_minimum;
    if (value == m_value)
        return;
    m_value = value;
    m_edit->setText(SpinDoubleText(value));
    valueChanged.emit(value);
}

void SpinBoxDouble::setRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    setValue(m_value);
}

void SpinBoxDouble::step(int direction)
{
    GuardedPtr<SpinBoxDouble> self(this);
    setValue(logarithmic ? SpinLogStep(m_value, direction) : m_value + direction * m_step);
    if (self)
        stepped.emit(direction);
}

void SpinBoxDouble::commit()
{
    double parsed = 0;
    if (parseDouble(m_edit->text(), parsed))
        setValue(parsed);
    if (m_edit->text() != SpinDoubleText(m_value))
        m_edit->setText(SpinDoubleText(m_value));
}

void SpinBoxDouble::onChar(wxKeyEvent& event)
{
    stepOnArrowKey(event, [this](int direction) { step(direction); });
}

double SpinBoxDouble::buddyValue() const
{
    return m_value;
}

void SpinBoxDouble::setBuddyValue(double value)
{
    setValue(value);
    Refresh();
    Update();
    valueChanged.emit(m_value);
}

BuddyRange SpinBoxDouble::buddyRange() const
{
    return BuddyRange{m_minimum, m_maximum, 0.1};
}

void SpinBoxDouble::DoSetToolTip(wxToolTip* tip)
{
    Panel::DoSetToolTip(tip);
    m_edit->SetToolTip(tip ? tip->GetTip() : wxString());
}

} // namespace orvo::gui::wx
