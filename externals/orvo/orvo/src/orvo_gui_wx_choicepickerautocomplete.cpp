#include "orvo/orvo_gui_wx_choicepickerautocomplete.h"

#include <wx/window.h>

#include "orvo/orvo_gui_wx_autocompletehandler.h"
#include "orvo/orvo_gui_wx_choicemodel.h"
#include "orvo/orvo_gui_wx_gridcellrenderer.h"

namespace orvo::gui::wx {

bool ChoiceCompletionExcludes(const ChoiceAutoCompleteModel& list, const ModelIndex& index)
{
    return list.isRecentEntry(index);
}

ChoicePickerAutoComplete::ChoicePickerAutoComplete(wxWindow* textField, ChoiceAutoCompleteModel* list)
    : m_handler(std::make_unique<AutoCompleteHandler>(textField))
{
    m_handler->setModel(list);
    GuardedPtr<Model> guarded(list);
    m_handler->setExcludeFilter([guarded](const ModelIndex& index) {
        const auto* model = dynamic_cast<const ChoiceAutoCompleteModel*>(guarded.get());
        return model && ChoiceCompletionExcludes(*model, index);
    });
}

ChoicePickerAutoComplete::~ChoicePickerAutoComplete() = default;

void ChoicePickerAutoComplete::setCellRenderer(const RCPtr<GridCellRenderer>& renderer)
{
    m_handler->setCellRenderer(renderer);
}

void ChoicePickerAutoComplete::showPopup(wxWindow* below, const String& typed)
{
    m_handler->showPopup(typed, below ? below->GetScreenRect() : wxRect());
}

void ChoicePickerAutoComplete::hidePopup()
{
    m_handler->hidePopup();
}

bool ChoicePickerAutoComplete::isPopupShown() const
{
    return m_handler->isPopupShown();
}

void ChoicePickerAutoComplete::onKeyDown(wxKeyEvent& event)
{
    m_handler->onKeyDown(event);
}

void ChoicePickerAutoComplete::moveSelection(int rows)
{
    m_handler->moveSelection(rows);
}

} // namespace orvo::gui::wx
