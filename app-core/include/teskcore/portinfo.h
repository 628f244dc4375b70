#pragma once
// One port that the machine offers, as the port lists show it: a counted record per kind of
// port, shared between lists through the count. The lists never look inside a record.

#include <cstdint>

#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_string.h"

namespace teskcore {

/// The name of a port type code as "port/selected_type" stores it; empty for an unknown code.
orvo::String portTypeText(int type);
/// The port type code of a stored name; -1 when no type has that name.
int portTypeFromText(const orvo::String& text);

class PortInfo : public orvo::RCObject
{
public:
    ~PortInfo() override;

    /// The text of the "Name" column.
    const orvo::String& name() const
    {
        return m_name;
    }
    /// The port type code ("port/selected_type").
    int kind() const
    {
        return m_kind;
    }
    /// A problem with the port; empty when there is none.
    const orvo::String& warning() const
    {
        return m_warning;
    }
    /// Shown in the "Type" column instead of the kind's name when not empty.
    const orvo::String& typeText() const
    {
        return m_typeText;
    }

protected:
    PortInfo(int kind, const orvo::String& name, const orvo::String& warning = orvo::String(),
             const orvo::String& typeText = orvo::String());

private:
    orvo::String m_name;
    int m_kind;
    orvo::String m_warning;
    orvo::String m_typeText;
};

/// One class per kind of port, each with its port type code.
template <int Kind>
class PortInfoOfKind : public PortInfo
{
public:
    static constexpr int kKind = Kind;
    explicit PortInfoOfKind(const orvo::String& name, const orvo::String& warning = orvo::String())
        : PortInfo(Kind, name, warning)
    {
    }
};

struct PortInfoCOM : PortInfoOfKind<0>
{
    using PortInfoOfKind::PortInfoOfKind;
};
struct PortInfoOrvSB : PortInfoOfKind<1>
{
    using PortInfoOfKind::PortInfoOfKind;
};
struct PortInfoLibUsb : PortInfoOfKind<2>
{
    using PortInfoOfKind::PortInfoOfKind;
};
struct PortInfoSimulator : PortInfoOfKind<3>
{
    using PortInfoOfKind::PortInfoOfKind;
};
struct PortInfoFTDI : PortInfoOfKind<4>
{
    using PortInfoOfKind::PortInfoOfKind;
};
struct PortInfoHID : PortInfoOfKind<5>
{
    using PortInfoOfKind::PortInfoOfKind;
};
struct PortInfoPCAN : PortInfoOfKind<6>
{
    using PortInfoOfKind::PortInfoOfKind;
};
struct PortInfoEthernet : PortInfoOfKind<7>
{
    using PortInfoOfKind::PortInfoOfKind;
};
struct PortInfoTandrixCAN : PortInfoOfKind<8>
{
    using PortInfoOfKind::PortInfoOfKind;
};
struct PortInfoKvaserCAN : PortInfoOfKind<11>
{
    using PortInfoOfKind::PortInfoOfKind;
};

} // namespace teskcore
