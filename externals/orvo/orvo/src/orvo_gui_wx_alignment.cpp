#include "orvo/orvo_gui_wx_alignment.h"

#include "orvo/orvo_archive.h"

namespace orvo::gui::wx {

void Alignment::fromText(const String& text)
{
    value = 0;
    if (text.empty())
        return;
    const wchar_t h = text[0];
    if (h == L'C' || h == L'c')
        value |= 1;
    else if (h == L'R' || h == L'r')
        value |= 2;
    if (text.length() >= 2) {
        const wchar_t v = text[1];
        if (v == L'B' || v == L'b')
            value |= 8;
        else if (v == L'C' || v == L'c')
            value |= 4;
    }
}

String Alignment::toText() const
{
    static const wchar_t horizontal[] = {L'L', L'C', L'R'};
    static const wchar_t vertical[] = {L'T', L'C', L'B'};
    String text;
    if ((value & 3) != 3)
        text += String(1, horizontal[value & 3]);
    if (((value >> 2) & 3) != 3)
        text += String(1, vertical[(value >> 2) & 3]);
    return text;
}

wxRect Alignment::place(const wxRect& rect, const wxRect& container) const
{
    wxRect out = rect;
    switch (value & 3) {
    case 0: out.x = container.x; break;
    case 1: out.x = container.x + (container.width - rect.width) / 2; break;
    case 2: out.x = container.x + container.width - rect.width; break;
    default: break;
    }
    switch ((value >> 2) & 3) {
    case 0: out.y = container.y; break;
    case 1: out.y = container.y + (container.height - rect.height) / 2; break;
    case 2: out.y = container.y + container.height - rect.height; break;
    default: break;
    }
    return out;
}

void Alignment::serialize(Archive& archive, int defaultValue)
{
    String text;
    if (!archive.isLoading()) {
        text = toText();
        serializeAttribute(archive, L"align", text);
        return;
    }
    if (serializeAttribute(archive, L"align", text) && !text.empty())
        fromText(text);
    else
        value = defaultValue;
}

void describeEnumNames(EnumNames<Alignment::Value>& names, Alignment::Value)
{
    names.setDefault(Alignment::LeftTop);
    names.add(L"Left Top", Alignment::LeftTop);
    names.add(L"Centre Top", Alignment::CentreTop);
    names.add(L"Right Top", Alignment::RightTop);
    names.add(L"Left Centre", Alignment::LeftCentre);
    names.add(L"Centre", Alignment::CentreCentre);
    names.add(L"Right Centre", Alignment::RightCentre);
    names.add(L"Left Bottom", Alignment::LeftBottom);
    names.add(L"Centre Bottom", Alignment::CentreBottom);
    names.add(L"Right Bottom", Alignment::RightBottom);
}

} // namespace orvo::gui::wx
