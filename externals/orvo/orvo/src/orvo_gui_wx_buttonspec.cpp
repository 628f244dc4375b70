#include "orvo/orvo_gui_wx_buttonspec.h"

#include <wx/stockitem.h>

namespace orvo::gui::wx {

String ButtonSpec::displayLabel() const
{
    if (!label.empty())
        return label;
    return String(wxGetStockLabel(id, wxSTOCK_WITH_MNEMONIC));
}

ButtonSpecList ButtonSpecListOf(const ButtonSpec& button)
{
    return ButtonSpecList{button};
}

ButtonSpecList& AppendButtonSpec(ButtonSpecList& list, const ButtonSpec& button)
{
    list.push_back(button);
    return list;
}

String& AppTitle()
{
    static String title;
    return title;
}

} // namespace orvo::gui::wx
