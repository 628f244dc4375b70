#include "orvo/orvo_gui_wx_numericedits.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

#include <wx/sizer.h>

#include "orvo/orvo_gui_wx_checkbox.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_settingsproperties.h"
#include "orvo/orvo_stringarg.h"

namespace orvo::gui::wx {

Buddyable::~Buddyable() = default;

namespace {

std::uint64_t toUnsigned(double x)
{
    if (!(x > 0.0))
        return 0;
    if (x >= 18446744073709551615.0)
        return std::numeric_limits<std::uint64_t>::max();
    return std::uint64_t(x);
}

std::int64_t toSigned(double x)
{
    if (!(x == x))
        return 0;
    if (x >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (x <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(x);
}

} // namespace

// ---- UIntEdit --------------------------------------------------------------------------------

UIntEdit::UIntEdit(wxWindow* parent, std::uint64_t value, int base, long style)
    : TextEdit(parent, FormatUnsigned(value, base), style), m_base(base)
{
    setValidator(RCPtr<Validator>(new UIntValidator(base)));
    editingFinished.connect(this, &UIntEdit::onFinished);
}

UIntEdit::UIntEdit(wxWindow* parent, std::uint64_t maximum, int base)
    : TextEdit(parent, FormatUnsigned(0, base), 0), m_base(base)
{
    setValidator(RCPtr<Validator>(new UIntValidator(maximum, base)));
    editingFinished.connect(this, &UIntEdit::onFinished);
}

void UIntEdit::onFinished()
{
    std::uint64_t v = 0;
    if (ParseWholeUnsigned(text(), m_base, v))
        valueChanged.emit(v);
}

std::uint64_t UIntEdit::value() const
{
    std::uint64_t v = 0;
    return ParseWholeUnsigned(text(), m_base, v) ? v : 0;
}

void UIntEdit::setValue(std::uint64_t value)
{
    setText(FormatUnsigned(value, m_base));
}

double UIntEdit::buddyValue() const
{
    return double(value());
}

void UIntEdit::setBuddyValue(double x)
{
    GuardedPtr<UIntEdit> self(this);
    setValue(toUnsigned(x));
    if (!self)
        return;
    Update();
    valueChanged.emit(value());
}

BuddyRange UIntEdit::buddyRange() const
{
    return {0.0, 4294967295.0, 1.0};
}

// ---- IntEdit ---------------------------------------------------------------------------------

IntEdit::IntEdit(wxWindow* parent, std::int64_t value, int base, long style)
    : TextEdit(parent, FormatSigned(value, base), style), m_base(base)
{
    setValidator(RCPtr<Validator>(new IntValidator(base)));
    editingFinished.connect(this, &IntEdit::onFinished);
}

void IntEdit::onFinished()
{
    std::int64_t v = 0;
    if (ParseWholeSigned(text(), m_base, v))
        valueChanged.emit(v);
}

std::int64_t IntEdit::value() const
{
    std::int64_t v = 0;
    return ParseWholeSigned(text(), m_base, v) ? v : 0;
}

void IntEdit::setValue(std::int64_t value)
{
    setText(FormatSigned(value, m_base));
}

double IntEdit::buddyValue() const
{
    return double(value());
}

void IntEdit::setBuddyValue(double x)
{
    GuardedPtr<IntEdit> self(this);
    setValue(toSigned(std::trunc(x)));
    if (!self)
        return;
    Update();
    valueChanged.emit(value());
}

BuddyRange IntEdit::buddyRange() const
{
    return {-2147483648.0, 2147483647.0, 1.0};
}

// ---- DoubleEdit ------------------------------------------------------------------------------

DoubleEdit::DoubleEdit(wxWindow* parent, long style, double value)
    : TextEdit(parent, String(), style), m_value(value)
{
    TextEdit::setText(format(value));
    setCommittedText(format(value));
    setValidator(RCPtr<Validator>(new DoubleValidator()));
    editingFinished.connect(this, &DoubleEdit::onFinished);
}

double DoubleEdit::roundAndClamp(double x) const
{
    if (std::isnan(x))
        return x;
    if (m_roundingDecimals >= 0) {
        const double scale = std::pow(10.0, m_roundingDecimals);
        x = std::round(x * scale) / scale;
    }
    if (m_minimum != -std::numeric_limits<double>::max()) {
        if (x > m_maximum)
            x = m_maximum;
        else if (x < m_minimum)
            x = m_minimum;
    } else if (m_maximum != std::numeric_limits<double>::max()) {
        if (x > m_maximum)
            x = m_maximum;
    }
    return x;
}

String DoubleEdit::format(double x) const
{
    if (m_allowEmpty && std::isnan(x))
        return String();
    std::ostringstream out;
    out.imbue(std::locale::classic());
    if (m_decimals >= 0) {
        out << std::fixed << std::setprecision(m_decimals) << x;
        return String(out.str());
    }
    if (m_maximumDecimals >= 0) {
        out << std::fixed << std::setprecision(m_maximumDecimals) << x;
        std::string s = out.str();
        if (s.find('.') != std::string::npos) {
            while (!s.empty() && s.back() == '0')
                s.pop_back();
            if (!s.empty() && s.back() == '.')
                s.pop_back();
        }
        return String(s);
    }
    out << x;
    return String(out.str());
}

bool DoubleEdit::parse(const String& t)
{
    if (t.empty() && m_allowEmpty)
        return false;
    double parsed = 0.0;
    if (!ParseWholeDouble(t, parsed))
        return false;
    m_value = roundAndClamp(parsed);
    return true;
}

void DoubleEdit::onFinished()
{
    GuardedPtr<DoubleEdit> self(this);
    if (parse(text())) {
        valueChanged.emit(m_value);
        if (!self)
            return;
    }
    const String formatted = format(m_value);
    if (formatted != text())
        setText(formatted);
}

void DoubleEdit::setValue(double x)
{
    m_value = roundAndClamp(x);
    TextEdit::setText(format(m_value));
}

void DoubleEdit::setText(const String& t)
{
    TextEdit::setText(t);
    parse(text());
}

void DoubleEdit::setMinimum(double minimum)
{
    m_minimum = minimum;
    const double clamped = roundAndClamp(m_value);
    if (clamped != m_value)
        setValue(clamped);
}

void DoubleEdit::setMaximum(double maximum)
{
    m_maximum = maximum;
    const double clamped = roundAndClamp(m_value);
    if (clamped != m_value)
        setValue(clamped);
}

void DoubleEdit::setPrecision(int decimals)
{
    if (decimals == m_maximumDecimals)
        return;
    m_maximumDecimals = decimals;
    setText(format(m_value));
}

void DoubleEdit::setDecimals(int decimals)
{
    m_decimals = decimals;
    setText(format(m_value));
}

void DoubleEdit::setRoundingDecimals(int decimals)
{
    m_roundingDecimals = decimals;
}

void DoubleEdit::setAllowEmpty(bool allow)
{
    m_allowEmpty = allow;
    if (auto* v = dynamic_cast<DoubleValidator*>(validator().get()))
        v->setAllowEmpty(allow);
}

std::shared_ptr<SettingsProperty> DoubleEdit::valueSetting(const String& key)
{
    DoubleEdit* edit = this;
    return std::make_shared<SettingsPropertyLambda>(
        key, [edit]() { return Variant(edit->text()); },
        [edit](const Variant& v) {
            if (v.type() != Variant::Type::Empty && v.type() != Variant::Type::Null)
                edit->setText(v.toString());
        });
}

double DoubleEdit::buddyValue() const
{
    return m_value;
}

void DoubleEdit::setBuddyValue(double x)
{
    if (x == m_value)
        return;
    GuardedPtr<DoubleEdit> self(this);
    setValue(x);
    if (!self)
        return;
    Update();
    valueChanged.emit(m_value);
}

BuddyRange DoubleEdit::buddyRange() const
{
    double step = 0.1;
    if (m_decimals >= 0 || m_roundingDecimals >= 0) {
        const int n = std::max(m_decimals, m_roundingDecimals);
        step = n > 0 ? std::pow(10.0, -n) : 1.0;
    }
    return {m_minimum, m_maximum, step};
}

// ---- UIntEditWithHexOption -------------------------------------------------------------------

UIntEditWithHexOption::UIntEditWithHexOption(wxWindow* parent, std::uint64_t value, long style)
    : Panel(parent, style)
{
    m_edit = new UIntEdit(this, value, 10, 0);
    m_hexBox = new CheckBox(this, translate(String("hex")));
    m_validator = RCPtr<UIntValidator>(new UIntValidator(10));
    m_edit->setValidator(RCPtr<Validator>(m_validator.get()));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_edit, 1, wxEXPAND | wxRIGHT, DefaultMargin());
    row->Add(m_hexBox, 0, wxALIGN_CENTRE_VERTICAL);
    SetSizer(row);
    m_hexBox->toggled.connect(this, &UIntEditWithHexOption::setHexMode);
    m_edit->editingFinished.connect(this, &UIntEditWithHexOption::onFinished);
}

void UIntEditWithHexOption::onFinished()
{
    std::uint64_t v = 0;
    if (ParseWholeUnsigned(m_edit->text(), m_validator->base(), v))
        valueChanged.emit(v);
}

void UIntEditWithHexOption::setHexMode(bool hex)
{
    m_hexBox->SetValue(hex);
    const std::uint64_t v = value();
    m_validator->setBase(hex ? 16 : 10);
    m_validator->setMinimumLength(hex ? m_hexDigits : 0);
    String shown = FormatUnsigned(v, m_validator->base());
    m_validator->fixup(shown);
    m_edit->setText(shown);
}

bool UIntEditWithHexOption::isHex() const
{
    return m_hexBox->GetValue();
}

int UIntEditWithHexOption::base() const
{
    return m_validator->base();
}

std::uint64_t UIntEditWithHexOption::value() const
{
    std::uint64_t v = 0;
    return ParseWholeUnsigned(m_edit->text(), m_validator->base(), v) ? v : 0;
}

void UIntEditWithHexOption::setValue(std::uint64_t value)
{
    String shown = FormatUnsigned(value, m_validator->base());
    m_validator->fixup(shown);
    m_edit->setText(shown);
}

double UIntEditWithHexOption::buddyValue() const
{
    return double(value());
}

void UIntEditWithHexOption::setBuddyValue(double x)
{
    GuardedPtr<GuardedObject> self(this);
    setValue(toUnsigned(x));
    if (!self)
        return;
    Update();
    valueChanged.emit(value());
}

BuddyRange UIntEditWithHexOption::buddyRange() const
{
    return {0.0, 4294967295.0, 1.0};
}

} // namespace orvo::gui::wx
