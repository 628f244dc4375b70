#pragma once
// Caller-defined dialog buttons and the process-wide application title.

#include <vector>

#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

struct ButtonSpec
{
    /// Exactly this value of flags makes the button the default one.
    static constexpr int kDefault = 1;
    /// The dialog stays open when the button is pressed.
    static constexpr int kKeepOpen = 2;

    ButtonSpec(int id, const String& label = String(), int flags = 0, int alignment = 0x900, const Icon& icon = Icon(),
               const String& note = String())
        : id(id), label(label), flags(flags), alignment(alignment), icon(icon), note(note)
    {
    }

    /// The label, or the toolkit's stock label of the id with its mnemonic when it is empty.
    String displayLabel() const;
    bool isDefault() const
    {
        return flags == kDefault;
    }
    bool keepsDialogOpen() const
    {
        return (flags & kKeepOpen) != 0;
    }

    int id;
    String label;
    int flags;
    int alignment;
    Icon icon;
    String note;
};

using ButtonSpecList = std::vector<ButtonSpec>;

ButtonSpecList ButtonSpecListOf(const ButtonSpec& button);
ButtonSpecList& AppendButtonSpec(ButtonSpecList& list, const ButtonSpec& button);

/// The toolkit's stock label of a button id; the toolkit lacks some ids the message boxes use,
/// which get labels of our own; any other id gets an empty label.
String StockButtonLabel(int id, bool withMnemonic = true);

/// The application's name, the caption of boxes and dialogs that have none of their own.
String& AppTitle();

} // namespace orvo::gui::wx
