// The help index reader on arbitrary bytes: an index merges its items or reports an
// orvo::Exception; items merged before the error stay and are whole.
#include "orvo/orvo_exception.h"
#include "orvo/orvo_gui_wx_helpidmap.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvo::gui::wx::HelpIdMap map;
    try
    {
        map.load(std::string(reinterpret_cast<const char*>(data), size));
    }
    catch (const orvo::Exception&)
    {
    }
    if (map.size() > size)
        __builtin_trap(); // every entry needs bytes of its own
    return 0;
}
