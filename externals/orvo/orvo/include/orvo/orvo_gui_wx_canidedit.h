#pragma once
// The compact entry of one CAN identifier: an edit for the number, a button that shows and
// toggles the kind (S standard, E extended) and a clear button. Numbers show in hexadecimal or
// decimal as the preference "app/hex_can_ids" says, also when it changes while the edit is open.

#include <cstdint>

#include "orvo/orvo_canid.h"
#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_signal.h"

namespace orvo::gui::wx {

class Button;
class SettingsChangedEvent;
class TextEdit;

class CanIdEdit : public Panel
{
public:
    /// Bit 0 register alignment, bit 1 decimal (orvo::CanIdTextOption).
    struct Options
    {
        /// Decimal unless the application prefers hexadecimal identifiers.
        Options();
        explicit Options(std::uint8_t bits) : bits(bits) {}
        std::uint8_t bits = 0;
    };

    CanIdEdit(wxWindow* parent, CanId id, Options options = Options(), long editStyle = 0);
    ~CanIdEdit() override;

    Signal<CanId> idChanged;
    /// The user pressed Enter (after the typed identifier was taken).
    Signal<CanId> idEntered;

    CanId id() const
    {
        return m_id;
    }
    /// True when the identifier changed (and idChanged was emitted).
    bool setId(CanId id);
    /// Identifier 0, or none when empty identifiers are allowed.
    void clear();
    void setExtended(bool extended);
    void toggleKind();
    void setOptions(Options options);
    Options options() const
    {
        return Options(m_options);
    }
    /// Whether the kind may become extended (true at the start).
    void setExtendedAllowed(bool allowed);
    bool extendedAllowed() const
    {
        return m_extendedAllowed;
    }
    /// Whether no identifier may be entered (false at the start): an empty text then clears it,
    /// and the clear button is shown.
    void setEmptyAllowed(bool allowed);
    bool emptyAllowed() const
    {
        return m_emptyAllowed;
    }
    CanId lastExtendedId() const
    {
        return m_lastExtendedId;
    }

    /// The user finished editing the text.
    void setFromText(const String& text);
    TextEdit* edit() const
    {
        return m_edit;
    }
    Button* kindButton() const
    {
        return m_kindButton;
    }
    Button* clearButton() const
    {
        return m_clearButton;
    }
    /// " - ", " E " or " S ".
    static String kindLabel(CanId id);

protected:
    void DoSetToolTip(wxToolTip* tip) override;

private:
    void updateDisplay();
    void enterText(const String& text);
    void onSettingsChanged(SettingsChangedEvent& event);

    CanId m_id;
    CanId m_lastExtendedId;
    std::uint8_t m_options = 0;
    Button* m_kindButton = nullptr;
    Button* m_clearButton = nullptr;
    TextEdit* m_edit = nullptr;
    bool m_extendedAllowed = true;
    bool m_emptyAllowed = false;
};

} // namespace orvo::gui::wx
