#include "orvo/orvo_menulabel.h"

namespace orvo::gui::wx {

String PlainLabel(const String& label)
{
    String out;
    const std::size_t tab = label.find(L'\t');
    const std::size_t end = tab == String::npos ? label.length() : tab;
    for (std::size_t i = 0; i < end; ++i)
    {
        if (label[i] != L'&')
        {
            out += label[i];
            continue;
        }
        if (i + 1 < end && label[i + 1] == L'&')
        {
            out += L'&';
            ++i;
        }
    }
    return out;
}

bool LabelAcceleratorPart(const String& label, String& out)
{
    const std::size_t tab = label.find(L'\t');
    if (tab == String::npos)
        return false;
    out = label.mid(tab + 1);
    return true;
}

String ToolLabel(const String& plainLabel, const String& acceleratorText)
{
    if (plainLabel.empty() || acceleratorText.empty())
        return plainLabel;
    return plainLabel + L" (" + acceleratorText + L")";
}

String MenuAcceleratorText(const String& acceleratorText)
{
    if (acceleratorText.empty())
        return String();
    return String(L"\t") + acceleratorText;
}

int MnemonicIndex(const String& label)
{
    int count = 0;
    int mark = -1;
    bool pending = false;
    for (std::size_t i = 0; i < label.length(); ++i)
    {
        const wchar_t ch = label[i];
        if (!pending)
        {
            if (ch == L'&')
            {
                mark = count;
                pending = true;
            }
            else
                ++count;
            continue;
        }
        if (ch != L'&')
            break;
        // "&&" is one literal ampersand, not a mark.
        pending = false;
        mark = -1;
        ++count;
    }
    return mark;
}

} // namespace orvo::gui::wx
