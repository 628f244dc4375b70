#pragma once
// Errors of the library's text readers (namespace orvo::parsers).

#include <string>

#include "orvo/orvo_exception.h"

namespace orvo::parsers {

/// "EncodingError: " and the message.
class EncodingException : public Exception
{
public:
    explicit EncodingException(const std::string& message);
};

} // namespace orvo::parsers
