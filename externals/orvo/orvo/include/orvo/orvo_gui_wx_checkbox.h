#pragma once
// The native check box with typed signals: toggled when the user clicks it, valueChanged
// whenever its three-state value changes, by the user or by the program.

#include <wx/checkbox.h>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"

namespace orvo::gui::wx {

/// The three-state value (0 unchecked, 1 checked, 2 undetermined) of a property over several
/// objects: bit 0 of the flags says some object has it set, bit 1 that some has it clear.
int triStateFromFlags(unsigned char flags);

class CheckBox : public wxCheckBox, public GuardedObject
{
public:
    CheckBox(wxWindow* parent, const wxString& label, long style = 0);

    Signal<bool> toggled;
    Signal<bool> valueChanged;

    /// Nothing when the state is unchanged. An undetermined state on a two-state box becomes
    /// unchecked (and is logged).
    void Set3StateValue(wxCheckBoxState state);
    void SetValue(bool value) override;
    /// Sets the state that triStateFromFlags gives for the flags.
    void setFromFlags(unsigned char flags);
    /// Owner-drawn control flags: the checked flag becomes the undetermined flag while mixed.
    int drawFlags(int flags) const;

private:
    void onClicked(wxCommandEvent& event);

    bool m_inSet = false;
};

} // namespace orvo::gui::wx
