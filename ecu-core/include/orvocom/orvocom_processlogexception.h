#pragma once
// Errors of internal-log processing: ProcessLogException for a failure while converting a log,
// BadLogFile for a file that cannot be processed at all, ProcessLogAborted when the processing
// thread was asked to stop.

#include "orvo/orvo_exception.h"

namespace orvocom {

class ProcessLogException : public orvo::Exception
{
public:
    explicit ProcessLogException(const orvo::String& message) : orvo::Exception(message) {}
};

class BadLogFile : public ProcessLogException
{
public:
    explicit BadLogFile(const orvo::String& message) : ProcessLogException(message) {}
};

/// Carries "Aborted", translated.
class ProcessLogAborted : public orvo::Exception
{
public:
    ProcessLogAborted();
};

} // namespace orvocom
