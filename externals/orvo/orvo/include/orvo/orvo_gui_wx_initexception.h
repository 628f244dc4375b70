#pragma once
// What the application shows for an exception that escapes its start-up: the text, the
// caption and the kind of box, kept apart from the box itself so that it can be checked.

#include <exception>

#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

struct InitExceptionReport
{
    enum class Kind
    {
        /// A non-fatal error: a warning box with OK.
        Message,
        /// Any other standard exception: Abort ends the process, Retry closes the program,
        /// Ignore goes on.
        AbortRetryIgnore,
        /// Out of memory and non-standard exceptions go on unhandled.
        Rethrow,
    };
    Kind kind = Kind::Rethrow;
    String caption;
    String text;
};

InitExceptionReport DescribeInitException(std::exception_ptr error);

} // namespace orvo::gui::wx
