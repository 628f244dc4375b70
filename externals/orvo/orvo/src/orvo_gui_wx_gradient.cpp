#include "orvo/orvo_gui_wx_gradient.h"

#include <wx/dc.h>

#include <algorithm>
#include <cmath>

#include "orvo/orvo_archive.h"

namespace orvo::gui::wx {

namespace {

double clampPosition(double p)
{
    return std::clamp(p, 0.0, 1.0);
}

// Schlick's bias curve; the ends of the midpoint range divide zero by zero at one end of a
// segment, where the nearer stop's colour is the sensible answer.
double biased(double c, const GradientStop& lower)
{
    if (lower.midpoint <= 0.0)
        return c >= 1.0 ? 1.0 : 0.0;
    if (lower.midpoint >= 1.0)
        return c <= 0.0 ? 0.0 : 1.0;
    const double t = c / ((c - 1.0) * lower.bias + c);
    return std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : c;
}

std::uint8_t blend(std::uint8_t a, std::uint8_t z, double t)
{
    const double v = a + (double(z) - double(a)) * t;
    return std::uint8_t(std::clamp(v, 0.0, 255.0));
}

} // namespace

Gradient::Data* Gradient::copyOf(const Data& data)
{
    auto* copy = new Data;
    for (const Data::Entry& e : data.entries) {
        copy->stops.push_back(*e.stop);
        copy->entries.push_back({&copy->stops.back(), e.position});
    }
    // The invalid colour belongs to the value, not to one stop: changing a stop keeps it.
    copy->invalidColour = data.invalidColour;
    return copy;
}

Gradient::Gradient() : m_data(new Data)
{
    m_data->addRef();
    normalize();
}

Gradient::Gradient(const Gradient& other)
    : m_data(other.m_data->isShareable() ? other.m_data : copyOf(*other.m_data))
{
    m_data->addRef();
}

Gradient& Gradient::operator=(const Gradient& other)
{
    if (m_data == other.m_data)
        return *this;
    Data* next = other.m_data->isShareable() ? other.m_data : copyOf(*other.m_data);
    next->addRef();
    m_data->release();
    m_data = next;
    return *this;
}

Gradient::~Gradient()
{
    m_data->release();
}

void Gradient::makeUnique()
{
    if (m_data->refCount() < 2)
        return;
    Data* copy = copyOf(*m_data);
    copy->addRef();
    m_data->release();
    m_data = copy;
}

void Gradient::resetEmpty()
{
    auto* fresh = new Data;
    fresh->addRef();
    m_data->release();
    m_data = fresh;
}

void Gradient::normalize()
{
    auto& d = *m_data;
    while (d.entries.size() < 2) {
        d.stops.emplace_back();
        d.entries.push_back({&d.stops.back(), d.entries.empty() ? 0.0 : 1.0});
    }
    d.entries.front().position = 0.0;
    d.entries.back().position = 1.0;
    for (auto& e : d.entries)
        e.position = clampPosition(e.position);
}

void Gradient::sortEntries()
{
    std::stable_sort(m_data->entries.begin(), m_data->entries.end(),
                     [](const Data::Entry& a, const Data::Entry& b) { return a.position < b.position; });
}

void Gradient::clear()
{
    resetEmpty();
    normalize();
}

void Gradient::setStops(const GradientStop& first, const GradientStop& last)
{
    resetEmpty();
    auto& d = *m_data;
    d.stops.push_back(first);
    d.entries.push_back({&d.stops.back(), 0.0});
    d.stops.push_back(last);
    d.entries.push_back({&d.stops.back(), 1.0});
    normalize();
}

void Gradient::setEvenStops(const std::vector<GradientStop>& stops)
{
    resetEmpty();
    auto& d = *m_data;
    const std::size_t n = stops.size();
    if (n == 1) {
        for (double p : {0.0, 1.0}) {
            d.stops.push_back(stops.front());
            d.entries.push_back({&d.stops.back(), p});
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            d.stops.push_back(stops[i]);
            d.entries.push_back({&d.stops.back(), i + 1 == n ? 1.0 : double(i) / double(n - 1)});
        }
    }
    normalize();
}

void Gradient::setTwoColours(const SmartColour& a, double midpointA, const SmartColour& b)
{
    clear();
    auto& d = *m_data;
    d.entries[0].stop->colour.assign(a);
    d.entries[0].stop->setMidpoint(midpointA);
    d.entries[1].stop->colour.assign(b);
}

int Gradient::addStop(double position, const GradientStop& stop)
{
    makeUnique();
    auto& d = *m_data;
    d.stops.push_back(stop);
    GradientStop* added = &d.stops.back();
    d.entries.push_back({added, std::isnan(position) ? 0.0 : clampPosition(position)});
    sortEntries();
    for (std::size_t i = 0; i < d.entries.size(); ++i)
        if (d.entries[i].stop == added)
            return int(i);
    return -1;
}

int Gradient::setStopPosition(int index, double position)
{
    if (index < 0 || index >= count())
        return index;
    makeUnique();
    auto& d = *m_data;
    GradientStop* moved = d.entries[std::size_t(index)].stop;
    d.entries[std::size_t(index)].position = std::isnan(position) ? 0.0 : clampPosition(position);
    sortEntries();
    for (std::size_t i = 0; i < d.entries.size(); ++i)
        if (d.entries[i].stop == moved)
            return int(i);
    return index;
}

void Gradient::removeStop(int index)
{
    if (index <= 0 || index >= count() - 1)
        return;
    makeUnique();
    m_data->entries.erase(m_data->entries.begin() + index);
}

int Gradient::count() const
{
    return int(m_data->entries.size());
}

const GradientStop& Gradient::stop(int index) const
{
    return *m_data->entries.at(std::size_t(index)).stop;
}

double Gradient::position(int index) const
{
    return m_data->entries.at(std::size_t(index)).position;
}

GradientStop& Gradient::stopAt(int index)
{
    makeUnique();
    m_data->markUnshareable();
    return *m_data->entries.at(std::size_t(index)).stop;
}

void Gradient::setInvalidColour(const SmartColour& colour)
{
    makeUnique();
    m_data->invalidColour.assign(colour);
}

const SmartColour& Gradient::invalidColour() const
{
    return m_data->invalidColour;
}

ColourRgba Gradient::sample(double p) const
{
    const auto& d = *m_data;
    if (std::isnan(p))
        return d.invalidColour.colour();
    const auto it = std::lower_bound(d.entries.begin(), d.entries.end(), p,
                                     [](const Data::Entry& e, double v) { return e.position < v; });
    const Data::Entry* lower;
    const Data::Entry* upper;
    double c = 0.0;
    if (it == d.entries.begin()) {
        lower = upper = &d.entries.front();
    } else if (it == d.entries.end()) {
        // Beyond the last stop (callers clamp, but a stray value must not read past the end).
        lower = upper = &d.entries.back();
    } else {
        upper = &*it;
        lower = upper - 1;
        const double span = upper->position - lower->position;
        if (span > 0.0)
            c = (p - lower->position) / span;
    }
    const double t = biased(c, *lower->stop);
    const ColourRgba a = lower->stop->colour.colour();
    const ColourRgba z = upper->stop->colour.colour();
    return ColourRgba{blend(a.red, z.red, t), blend(a.green, z.green, t), blend(a.blue, z.blue, t),
                      blend(a.alpha, z.alpha, t)};
}

int Gradient::draw(wxDC& dc, const wxRect& rect, int direction) const
{
    if (direction < 0 || direction > 3)
        return direction;
    const int w = rect.GetWidth();
    const int h = rect.GetHeight();
    const bool horizontalLines = direction == 0 || direction == 2;
    const int lines = horizontalLines ? h : w;
    if (lines <= 0)
        return 0;
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    wxPen pen(*wxBLACK, 1, wxPENSTYLE_SOLID);
    for (int i = 0; i < lines; ++i) {
        double p = 0.0;
        switch (direction) {
        case 0: p = double(h - 1 - i) / h; break;
        case 1: p = double(i) / w; break;
        case 2: p = double(i) / h; break;
        default: p = double(w - 1 - i) / w; break;
        }
        const ColourRgba c = sample(p);
        pen.SetColour(wxColour(c.red, c.green, c.blue, c.alpha));
        dc.SetPen(pen);
        if (horizontalLines)
            dc.DrawLine(rect.x, rect.y + i, rect.x + w, rect.y + i);
        else
            dc.DrawLine(rect.x + i, rect.y, rect.x + i, rect.y + h);
    }
    return lines;
}

void Gradient::drawSwatch(wxDC& dc, const wxRect& rect, const wxColour& border) const
{
    draw(dc, wxRect(rect).Deflate(1), 1);
    dc.SetPen(wxPen(border, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(rect);
}

bool Gradient::operator==(const Gradient& other) const
{
    if (m_data == other.m_data)
        return true;
    const auto& a = m_data->entries;
    const auto& b = other.m_data->entries;
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].position != b[i].position || !(a[i].stop->colour == b[i].stop->colour) ||
            a[i].stop->midpoint != b[i].stop->midpoint)
            return false;
    return true;
}

bool Gradient::serialize(Archive& archive)
{
    if (archive.isStoring()) {
        {
            ArchiveElementScope invalid(archive, L"invalid");
            m_data->invalidColour.serialize(archive);
        }
        for (const Data::Entry& e : m_data->entries) {
            ArchiveElementScope node(archive, L"node");
            double x = e.position;
            String colour = e.stop->colour.referenceText();
            double t = e.stop->midpoint;
            archive.serializeAttribute(L"x", x);
            archive.serializeAttribute(L"colour", colour);
            archive.serializeAttribute(L"t", t);
        }
        return true;
    }

    resetEmpty();
    auto& d = *m_data;
    if (archive.hasAttribute(L"value"))
        d.invalidColour.serialize(archive);
    if (archive.hasElement(L"invalid")) {
        ArchiveElementScope invalid(archive, L"invalid");
        if (invalid.isOpen())
            d.invalidColour.serialize(archive);
    }
    bool resolved = true;
    double x = 0.0;
    ArchiveElementIterator nodes(archive, L"node");
    while (nodes.next()) {
        String colour;
        double t = 0.0;
        double nextX = x;
        archive.serializeAttribute(L"x", nextX);
        archive.serializeAttribute(L"colour", colour);
        archive.serializeAttribute(L"t", t);
        // Outside texts may hold "nan" or "inf": a position that is no number keeps the one
        // before (sorting must see an order), a midpoint outside [0, 1] is held at its end.
        if (!std::isnan(nextX))
            x = clampPosition(nextX);
        if (std::isnan(t))
            t = 0.5;
        GradientStop stop;
        if (!ResolveColourText(colour, stop.colour))
            resolved = false;
        stop.setMidpoint(std::clamp(t, 0.0, 1.0));
        d.stops.push_back(stop);
        d.entries.push_back({&d.stops.back(), x});
    }
    sortEntries();
    normalize();
    return resolved;
}

} // namespace orvo::gui::wx
