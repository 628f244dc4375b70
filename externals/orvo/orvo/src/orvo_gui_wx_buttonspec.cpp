#include "orvo/orvo_gui_wx_buttonspec.h"

#include <wx/stockitem.h>
#include <wx/utils.h>

#include "orvo/orvo_stringarg.h"

namespace orvo::gui::wx {

String ButtonSpec::displayLabel() const
{
    if (!label.empty())
        return label;
    return StockButtonLabel(id);
}

String StockButtonLabel(int id, bool withMnemonic)
{
    if (wxIsStockID(id))
        return String(wxGetStockLabel(id, withMnemonic ? wxSTOCK_WITH_MNEMONIC : wxSTOCK_NOFLAGS));
    const wchar_t* own = nullptr;
    switch (id)
    {
    case wxID_ABORT: own = L"&Abort"; break;
    case wxID_RETRY: own = L"&Retry"; break;
    case wxID_IGNORE: own = L"&Ignore"; break;
    case wxID_RESET: own = L"&Reset"; break;
    case wxID_MORE: own = L"&More"; break;
    case wxID_SETUP: own = L"&Setup"; break;
    default: return String();
    }
    const String label = translate(own);
    return withMnemonic ? label : String(wxStripMenuCodes(label));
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
