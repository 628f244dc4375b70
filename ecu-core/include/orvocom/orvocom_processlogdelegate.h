#pragma once
// How a log processor talks to the thread it runs on: whether to go on, status texts and
// progress. Called on the log-processing thread.

#include "orvo/orvo_string.h"

namespace orvocom {

class IProcessLogDelegate
{
public:
    virtual ~IProcessLogDelegate();
    /// False once the thread was asked to stop; the processor then aborts.
    virtual bool isRunning() const = 0;
    virtual void onMessage(const orvo::String& text) = 0;
    /// 0 to 1.
    virtual void onProgress(double fraction) = 0;
};

} // namespace orvocom
