#pragma once
// Thrown for a protocol number that names no protocol description.

#include "orvo/orvo_exception.h"

namespace orvocom {

class InvalidProtocolException : public orvo::Exception
{
public:
    InvalidProtocolException();
};

} // namespace orvocom
