#pragma once
// Holds one loaded library (a vendor's adapter library, a seed-and-key library) and hands out its
// exports by name. Names are the Windows ones; the platform layer finds the shared object.

#include "orvo/orvo_string.h"

namespace orvo {

class DllHandler
{
public:
    DllHandler() = default;
    DllHandler(const DllHandler&) = delete;
    DllHandler& operator=(const DllHandler&) = delete;
    ~DllHandler();

    /// Frees a library already held first; true when the new one loaded.
    bool load(const String& name);
    /// Null when nothing is loaded or the library has no such export.
    void* getProc(const char* name) const;
    void unload();

    bool isLoaded() const
    {
        return m_module != nullptr;
    }
    /// The loader's message of the last failed load.
    const String& lastError() const
    {
        return m_lastError;
    }

private:
    void* m_module = nullptr;
    String m_lastError;
};

} // namespace orvo
