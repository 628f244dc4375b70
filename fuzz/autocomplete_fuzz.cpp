// The completion list's row choice on typed text and item texts from the input: the first line
// is the typed text, each further line an item (at most 64, each cut to 256 characters). The
// chosen rows lie in the list, and an item equal to the typed text always wins.
#include "orvo/orvo_gui_wx_autocompletehandler.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<orvo::String> lines;
    std::string current;
    for (std::size_t i = 0; i < size && lines.size() < 65; ++i)
    {
        if (data[i] == '\n')
        {
            lines.push_back(orvo::String(wxString::FromUTF8(current.data(), current.size())));
            current.clear();
        }
        else if (current.size() < 256)
            current.push_back(char(data[i]));
    }
    if (lines.size() < 65)
        lines.push_back(orvo::String(wxString::FromUTF8(current.data(), current.size())));
    const orvo::String typed = lines.front();
    const std::vector<orvo::String> rows(lines.begin() + 1, lines.end());
    const int count = int(rows.size());
    const int seed = size > 0 ? int(data[0]) % (count + 2) - 1 : -1;

    const int prefix = orvo::gui::wx::AutoCompletePrefixRow(rows, seed, typed);
    if (prefix < -1 || prefix >= count)
        __builtin_trap();
    bool exact = false;
    for (const orvo::String& row : rows)
        exact = exact || row == typed;
    if (exact && rows[std::size_t(prefix)] != typed)
        __builtin_trap();

    const int distance = orvo::gui::wx::AutoCompleteDistanceRow(rows, typed);
    if ((count == 0) != (distance == -1) || distance >= count)
        __builtin_trap();

    const int delta = size > 1 ? int(std::int8_t(data[1])) : 0;
    const int moved = orvo::gui::wx::AutoCompleteMoveRow(count, seed, delta);
    if ((count == 0) != (moved == -1) || moved >= count)
        __builtin_trap();
    return 0;
}
