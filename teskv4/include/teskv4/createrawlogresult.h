#pragma once
// What the simulator's creation of a raw internal log gives back: the written files, or why
// nothing was written.

#include "orvo/orvo_string.h"

struct CreateRawLogResult
{
    /// Written: ok, the raw log's path; a writer that also wrote a setup file sets rawSetupPath.
    static CreateRawLogResult written(const orvo::String& rawLogPath)
    {
        CreateRawLogResult r;
        r.ok = true;
        r.rawLogPath = rawLogPath;
        return r;
    }
    /// Failed: not ok, the message, both paths empty.
    static CreateRawLogResult failed(const orvo::String& message)
    {
        CreateRawLogResult r;
        r.error = message;
        return r;
    }

    bool ok = false;
    orvo::String rawLogPath;
    orvo::String rawSetupPath; ///< empty when the log format has no setup file
    orvo::String error;
};
