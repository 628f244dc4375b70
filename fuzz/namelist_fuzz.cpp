// Name lists as another program may have put them on the clipboard: any bytes either read or
// report an orvo::Exception, and a failed read leaves the list as it was. The same bytes as
// pasted text split into trimmed names that hold no separator.
#include "orvo/orvo_archive.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_gui_wx_namelistclipboarddata.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<orvo::String> names{L"kept"};
    try {
        orvo::Archive ar(in, orvo::Archive::Load);
        orvo::gui::wx::NameListClipboardData::serializeNames(ar, names);
    } catch (const orvo::Exception&) {
        if (names.size() != 1 || names[0] != L"kept")
            std::abort();
    }
    for (const orvo::String& name : orvo::gui::wx::NameListClipboardData::namesFromText(
             orvo::FromUtf8(std::string(reinterpret_cast<const char*>(data), size)))) {
        if (name.find_first_of(L"\t\r\n,") != orvo::String::npos || name != orvo::Trim(name))
            std::abort();
    }
    return 0;
}
