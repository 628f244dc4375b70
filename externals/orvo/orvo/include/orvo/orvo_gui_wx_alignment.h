#pragma once
// Where a rectangle sits inside another one: bits 0-1 horizontal (0 left, 1 centre, 2 right),
// bits 2-3 vertical (0 top, 4 centre, 8 bottom). Its text is two letters ("LT" to "RB"); in an
// archive it is the attribute "align" of the current element.

#include <wx/gdicmn.h>

#include "orvo/orvo_enumnames.h"
#include "orvo/orvo_string.h"

namespace orvo {
class Archive;
}

namespace orvo::gui::wx {

class Alignment
{
public:
    enum Value : int
    {
        LeftTop = 0,
        CentreTop = 1,
        RightTop = 2,
        LeftCentre = 4,
        CentreCentre = 5,
        RightCentre = 6,
        LeftBottom = 8,
        CentreBottom = 9,
        RightBottom = 10,
    };

    Alignment() = default;
    Alignment(int value) : value(value) {}

    /// First character C or R (any case) centre or right, else left; second character B or C
    /// bottom or centre, else top; an empty text is left-top.
    void fromText(const String& text);
    /// The letters of both parts; a part holding 3 gives none.
    String toText() const;
    /// The rectangle moved into the container; a part holding 3 keeps its position there.
    wxRect place(const wxRect& rect, const wxRect& container) const;
    /// An absent or empty attribute gives the default.
    void serialize(Archive& archive, int defaultValue);

    bool operator==(const Alignment&) const = default;

    int value = LeftTop;
};

/// The names of the choice property.
void describeEnumNames(EnumNames<Alignment::Value>& names, Alignment::Value);

} // namespace orvo::gui::wx
