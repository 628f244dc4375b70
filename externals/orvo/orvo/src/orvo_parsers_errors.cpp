#include "orvo/orvo_parsers_errors.h"

namespace orvo::parsers {

EncodingException::EncodingException(const std::string& message)
    : Exception(String("EncodingError: ") + FromUtf8(message))
{
}

} // namespace orvo::parsers
