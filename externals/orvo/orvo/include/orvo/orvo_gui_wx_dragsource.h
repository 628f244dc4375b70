#pragma once
// What a dragged control may carry: the library's own mouse-drag service asks the source for
// its data object, and drop targets ask whether it offers a clipboard format by name.

#include "orvo/orvo_string.h"

class wxDataObject;

namespace orvo::gui::wx {

class IDragSource
{
public:
    virtual ~IDragSource();
    /// Called once when the drag ends.
    virtual void onDragFinished(bool cancelled) = 0;
    /// The data the drag carries; none by default.
    virtual wxDataObject* dataObject() const;

    /// Whether the data object offers the named clipboard format for reading.
    bool hasFormat(const String& formatName) const;
};

} // namespace orvo::gui::wx
