#include "teskv4/portinfo.h"

namespace teskcore {

PortInfo::PortInfo(int kind, const orvo::String& name, const orvo::String& warning, const orvo::String& typeText)
    : m_name(name), m_kind(kind), m_warning(warning), m_typeText(typeText)
{
}

PortInfo::~PortInfo() = default;

} // namespace teskcore
