#pragma once
// The editor of one typed ECU value: a text field, a drag handle that steps the value when
// dragged up or down, and a button that puts the default back. The value keeps the type the
// definition gives it (every value set or typed is converted to the target type).

#include <cstdint>
#include <memory>

#include "orvo/orvo_gui_wx_buddyable.h"
#include "orvo/orvo_gui_wx_imagewidget.h"
#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvocom_var.h"

namespace orvo::gui::wx {
class Button;
class DragValueController;
class TextEdit;
} // namespace orvo::gui::wx

namespace orvocom {

struct VarEditSettings
{
    /// The border style of the editor's panel.
    long style = wxBORDER_THEME;
    Var value;
    Var defaultValue;
    /// Shows the reset button; an empty text then means the default.
    bool defaultOffered = false;
    bool adjusterShown = false;
    /// "@" size "f"/"i"/"u" ":" value.
    bool typedText = false;
    /// The payload in hexadecimal, two digits per byte of the type.
    bool hexText = false;
    /// Every value set or typed is converted to it; 0 keeps the value's own type.
    std::uint32_t targetType = 0;
    /// Shown for an undefined value and read as one.
    orvo::String undefinedText;

    /// What the editor shows for a value.
    orvo::String textOf(const Var& value) const;
    /// The value a confirmed text gives, with the value held now.
    Var valueOf(const orvo::String& text, const Var& current) const;
};

/// A small handle that drives its target by dragging up and down.
class ValueAdjuster : public orvo::gui::wx::ImageWidget
{
public:
    explicit ValueAdjuster(wxWindow* parent);
    ~ValueAdjuster() override;

    orvo::gui::wx::DragValueController& controller() const
    {
        return *m_controller;
    }

private:
    std::unique_ptr<orvo::gui::wx::DragValueController> m_controller;
};

class VarEdit : public orvo::gui::wx::Panel, public orvo::gui::wx::Buddyable
{
public:
    VarEdit(wxWindow* parent, const VarEditSettings& settings);
    ~VarEdit() override;

    orvo::Signal<const Var&> valueChanged;

    const Var& value() const
    {
        return m_settings.value;
    }
    /// Converts, and when type or payload differ stores, shows and reports the value.
    void setValue(Var value);
    void resetToDefault();
    /// Empties the text; the value stays.
    void clear();
    const VarEditSettings& settings() const
    {
        return m_settings;
    }

    ValueAdjuster* adjuster() const
    {
        return m_adjuster;
    }
    orvo::gui::wx::TextEdit* edit() const
    {
        return m_edit;
    }
    orvo::gui::wx::Button* resetButton() const
    {
        return m_reset;
    }

    double buddyValue() const override;
    void setBuddyValue(double value) override;
    orvo::gui::wx::BuddyRange buddyRange() const override;

private:
    void showValue();
    void onEditingFinished(const orvo::String& text);

    VarEditSettings m_settings;
    ValueAdjuster* m_adjuster = nullptr;
    orvo::gui::wx::TextEdit* m_edit = nullptr;
    orvo::gui::wx::Button* m_reset = nullptr;
};

} // namespace orvocom
