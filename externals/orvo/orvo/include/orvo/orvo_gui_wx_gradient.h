#pragma once
// A colour gradient value: stops (position in [0, 1], smart colour, midpoint) sampled at any
// position, drawn into a rectangle and archived. Copies share their data until one changes.

#include <list>
#include <vector>

#include "orvo/orvo_colourrgba.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_rcobject.h"

class wxDC;
class wxRect;

namespace orvo {
class Archive;
}

namespace orvo::gui::wx {

struct GradientStop
{
    GradientStop() = default;
    GradientStop(const SmartColour& c, double mid = 0.5) : colour(c)
    {
        setMidpoint(mid);
    }
    void setMidpoint(double mid)
    {
        midpoint = mid;
        bias = 1.0 - 1.0 / mid;
    }

    SmartColour colour;
    /// Bends the blend towards the next stop; 0.5 blends linearly.
    double midpoint = 0.5;
    double bias = -1.0;
};

class Gradient
{
public:
    struct Data : RCObjectShareable
    {
        struct Entry
        {
            GradientStop* stop;
            double position;
        };
        std::vector<Entry> entries;
        /// Records stay put when entries go, so entries may point into the list.
        std::list<GradientStop> stops;
        SmartColour invalidColour;
    };

    /// Two default-colour stops at 0 and 1.
    Gradient();
    Gradient(const Gradient& other);
    Gradient& operator=(const Gradient& other);
    ~Gradient();

    void clear();
    void setStops(const GradientStop& first, const GradientStop& last);
    /// n records at i / (n - 1); one record fills both ends; none gives the default stops.
    void setEvenStops(const std::vector<GradientStop>& stops);
    void setTwoColours(const SmartColour& a, double midpointA, const SmartColour& b);
    /// Returns the new stop's index.
    int addStop(double position, const GradientStop& stop);
    /// Returns the stop's index after sorting.
    int setStopPosition(int index, double position);
    /// The first and the last stop stay.
    void removeStop(int index);
    int count() const;
    const GradientStop& stop(int index) const;
    double position(int index) const;
    /// A changeable stop; the value is copied rather than shared from now on.
    GradientStop& stopAt(int index);
    void setInvalidColour(const SmartColour& colour);
    const SmartColour& invalidColour() const;

    /// NaN gives the invalid colour.
    ColourRgba sample(double position) const;
    /// Direction 0 bottom to top, 1 left to right, 2 top to bottom, 3 right to left; returns the
    /// number of lines drawn (the direction itself for any other).
    int draw(wxDC& dc, const wxRect& rect, int direction) const;
    void drawSwatch(wxDC& dc, const wxRect& rect, const wxColour& border) const;

    /// Stops, positions, colours and midpoints; the invalid colour is not compared.
    bool operator==(const Gradient& other) const;
    bool operator!=(const Gradient& other) const
    {
        return !(*this == other);
    }
    /// True when every stop colour resolved (reading).
    bool serialize(Archive& archive);

private:
    void makeUnique();
    void resetEmpty();
    void normalize();
    void sortEntries();
    static Data* copyOf(const Data& data);

    Data* m_data;
};

} // namespace orvo::gui::wx
