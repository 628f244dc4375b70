#pragma once
// The lists of the port settings panels and the simulator's strings dialog: container models of
// counted port records and of the definition's string objects (which the list does not own).

#include <functional>

#include "orvo/orvo_fieldtraits.h"
#include "orvo/orvo_randomaccessmodel.h"
#include "orvo/orvo_rcobject.h"
#include "teskcore/portinfo.h"

namespace orvocom {
class EcuString;
}

namespace teskcore {

using PortInfoPtr = orvo::RCPtr<PortInfo>;

/// Columns "Name" and "Type"; no editors, so the new-row line gets none either.
struct PortInfoTraits : orvo::FieldTraits<PortInfoPtr>
{
    PortInfoTraits();
};

class PortInfoList : public orvo::DequeModel<PortInfoPtr, PortInfoTraits>
{
public:
    PortInfoList();
    ~PortInfoList() override;

    /// Takes the rows of the other list (sharing its records): one removal for the old rows, one
    /// insertion for the new ones, then one change.
    void assignRows(const PortInfoList& other);
};

} // namespace teskcore

/// Columns of the simulator's strings list. What a row shows comes from the simulator, which
/// knows the string objects; without a text function the column is empty.
struct EcuSimStringsTraits : orvo::FieldTraits<orvocom::EcuString*>
{
    using TextFunction = std::function<orvo::String(const orvocom::EcuString*)>;
    explicit EcuSimStringsTraits(TextFunction name = {});
};

using EcuSimStringsList = orvo::DequeModel<orvocom::EcuString*, EcuSimStringsTraits>;
