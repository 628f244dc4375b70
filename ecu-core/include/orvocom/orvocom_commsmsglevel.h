#pragma once
// Levels of the status texts that engines and transactions report, and the kinds of texts meant
// for a dialog of the application.

#include <cstdint>

namespace orvocom {

enum CommsMsgLevel : std::int32_t
{
    CommsMsgInfo = 0,
    /// Progress lines; neither shown nor recorded by the application.
    CommsMsgDetail = 1,
    CommsMsgWarning = 2,
    CommsMsgError = 3,
};

enum CommsMsgGui : std::int32_t
{
    CommsMsgGuiNone = 0,
    CommsMsgGuiError = 1,
    CommsMsgGuiWarning = 2,
    CommsMsgGuiDetail = 4,
};

} // namespace orvocom
