#include "orvo/orvo_dllhandler.h"

#include "orvo/platform/module.h"

namespace orvo {

DllHandler::~DllHandler()
{
    unload();
}

bool DllHandler::load(const String& name)
{
    unload();
    std::string error;
    m_module = platform::loadModule(ToUtf8(name), &error);
    m_lastError = m_module ? String() : FromUtf8(error);
    return m_module != nullptr;
}

void* DllHandler::getProc(const char* name) const
{
    return platform::moduleSymbol(m_module, name);
}

void DllHandler::unload()
{
    if (m_module)
        platform::freeModule(m_module);
    m_module = nullptr;
}

} // namespace orvo
