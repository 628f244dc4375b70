#pragma once
// Numeric text edits over TextEdit: unsigned and signed integers in a base, real numbers with
// limits, rounding and display precision, and an unsigned edit with a "hex" box. Each polices
// its text with a validator and reports a committed number on valueChanged.

#include <cstdint>
#include <limits>
#include <memory>

#include "orvo/orvo_gui_wx_buddyable.h"
#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_gui_wx_textedit.h"

namespace orvo {
class SettingsProperty;
}

namespace orvo::gui::wx {

class CheckBox;

class UIntEdit : public TextEdit, public Buddyable
{
public:
    UIntEdit(wxWindow* parent, std::uint64_t value, int base, long style);
    /// Value 0, a validator up to the maximum.
    UIntEdit(wxWindow* parent, std::uint64_t maximum, int base);

    Signal<std::uint64_t> valueChanged;

    /// The text in the base; 0 when it does not parse.
    std::uint64_t value() const;
    /// Shows the value; no valueChanged.
    void setValue(std::uint64_t value);
    int base() const noexcept
    {
        return m_base;
    }

    double buddyValue() const override;
    void setBuddyValue(double value) override;
    BuddyRange buddyRange() const override;

private:
    void onFinished();

    int m_base;
    bool m_flag = false;
};

class IntEdit : public TextEdit, public Buddyable
{
public:
    IntEdit(wxWindow* parent, std::int64_t value, int base, long style = 0);

    Signal<std::int64_t> valueChanged;

    std::int64_t value() const;
    void setValue(std::int64_t value);
    int base() const noexcept
    {
        return m_base;
    }

    double buddyValue() const override;
    void setBuddyValue(double value) override;
    BuddyRange buddyRange() const override;

private:
    void onFinished();

    int m_base;
    bool m_flag = false;
};

class DoubleEdit : public TextEdit, public Buddyable
{
public:
    DoubleEdit(wxWindow* parent, long style, double value);

    Signal<double> valueChanged;

    double value() const noexcept
    {
        return m_value;
    }
    /// Stores the rounded and clamped value and shows it; no valueChanged.
    void setValue(double value);
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    /// The most decimals shown (trailing zeros dropped).
    void setPrecision(int decimals);
    /// Exactly this many decimals (-1 leaves it to the precision).
    void setDecimals(int decimals);
    void setRoundingDecimals(int decimals);
    void setAllowEmpty(bool allow);
    /// Sets the text, then reads it into the stored value (no signal).
    void setText(const String& text) override;
    /// A setting that keeps the edit's text between runs; the owner keeps it no longer than the edit.
    std::shared_ptr<SettingsProperty> valueSetting(const String& key);

    /// The value as the edit shows it.
    String format(double value) const;
    double roundAndClamp(double value) const;

    double buddyValue() const override;
    void setBuddyValue(double value) override;
    BuddyRange buddyRange() const override;

private:
    /// False when nothing was read (an allowed empty text, or a text that is no number).
    bool parse(const String& text);
    void onFinished();

    double m_value;
    int m_decimals = -1;
    int m_roundingDecimals = -1;
    int m_maximumDecimals = -1;
    bool m_allowEmpty = false;
    double m_minimum = -std::numeric_limits<double>::max();
    double m_maximum = std::numeric_limits<double>::max();
};

class UIntEditWithHexOption : public Panel, public Buddyable
{
public:
    UIntEditWithHexOption(wxWindow* parent, std::uint64_t value, long style = 0);

    Signal<std::uint64_t> valueChanged;

    void setHexMode(bool hex);
    bool isHex() const;
    int base() const;
    std::uint64_t value() const;
    void setValue(std::uint64_t value);
    /// The least number of digits shown in hexadecimal (0 = no minimum).
    void setHexDigits(int digits) noexcept
    {
        m_hexDigits = digits;
    }
    UIntEdit* edit() const noexcept
    {
        return m_edit;
    }
    CheckBox* hexBox() const noexcept
    {
        return m_hexBox;
    }

    double buddyValue() const override;
    void setBuddyValue(double value) override;
    BuddyRange buddyRange() const override;

private:
    void onFinished();

    UIntEdit* m_edit;
    CheckBox* m_hexBox;
    RCPtr<UIntValidator> m_validator;
    int m_hexDigits = 0;
    bool m_flag = false;
};

} // namespace orvo::gui::wx
