#pragma once
// The completion popup of a colour or gradient picker: the auto-complete handler over the
// picker's flat list of choices, below the picker. The recent entries are left out, since each
// of them is offered again by its own group. GUI thread.

#include <memory>

#include "orvo/orvo_gui_wx_choicepicker.h"
#include "orvo/orvo_rcobject.h"

namespace orvo::gui::wx {

class AutoCompleteHandler;
class ChoiceAutoCompleteModel;
class GridCellRenderer;

/// The exclusion test of a picker's completion: true for the entries the list leaves out.
bool ChoiceCompletionExcludes(const ChoiceAutoCompleteModel& list, const ModelIndex& index);

class ChoicePickerAutoComplete : public ChoicePickerCompletion
{
public:
    /// Completes in the text field over the list; accepted entries are indexes of the list.
    ChoicePickerAutoComplete(wxWindow* textField, ChoiceAutoCompleteModel* list);
    ~ChoicePickerAutoComplete() override;

    AutoCompleteHandler& handler() const
    {
        return *m_handler;
    }
    /// The popup list's renderer; it is given the popup grid's rows.
    void setCellRenderer(const RCPtr<GridCellRenderer>& renderer);

    void showPopup(wxWindow* below, const String& typed) override;
    void hidePopup() override;
    bool isPopupShown() const override;
    void onKeyDown(wxKeyEvent& event) override;
    void moveSelection(int rows) override;

private:
    std::unique_ptr<AutoCompleteHandler> m_handler;
};

} // namespace orvo::gui::wx
