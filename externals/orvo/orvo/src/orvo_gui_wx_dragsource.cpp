#include "orvo/orvo_gui_wx_dragsource.h"

#include <wx/dataobj.h>

namespace orvo::gui::wx {

IDragSource::~IDragSource() = default;

wxDataObject* IDragSource::dataObject() const
{
    return nullptr;
}

bool IDragSource::hasFormat(const String& formatName) const
{
    const wxDataObject* data = dataObject();
    if (!data)
        return false;
    return data->IsSupported(wxDataFormat(formatName), wxDataObject::Get);
}

} // namespace orvo::gui::wx
