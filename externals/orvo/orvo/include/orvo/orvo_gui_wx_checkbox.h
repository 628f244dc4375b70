#pragma once
// The native check box with typed signals: toggled when the user clicks it, valueChanged
// whenever its three-state value changes, by the user or by the program.

#include <wx/checkbox.h>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"

namespace orvo::gui::wx {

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
    /// Bit 0 the value, bit 1 mixed: both set is undetermined.
    void setFromFlags(unsigned char flags);
    /// Owner-drawn control flags: the checked flag becomes the undetermined flag while mixed.
    int drawFlags(int flags) const;

private:
    void onClicked(wxCommandEvent& event);

    bool m_inSet = false;
};

} // namespace orvo::gui::wx
