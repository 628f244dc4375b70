#pragma once
// Texts for values: entries of a value (or a range of values) and a text, looked up by range
// or by the nearest value, with a default text when none matches. Made from enumerations for
// the log analysis, which shows enumerated channels through them.

#include <vector>

#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_string.h"
#include "orvo/orvocom_var.h"

struct CV5_Item;

namespace orvo {
class Archive;
}

namespace orvocom {

class FunctionString : public orvo::RCObject
{
public:
    struct Entry
    {
        Var value;
        /// Undefined for a single value.
        Var upperValue;
        orvo::String text;
    };

    /// Takes the entries and sorts them by value.
    void setEntries(std::vector<Entry> entries);
    const std::vector<Entry>& entries() const { return m_entries; }
    /// By range when ranged, else the entry nearest to the value; the default text otherwise.
    orvo::String lookupText(const Var& value) const;

    /// The element "error_text", then one "map" element per entry ("a", "b" with their types,
    /// "text"); reading keeps the stored order.
    void serialize(orvo::Archive& ar);
    /// False, with the entries kept, when the node holds no entries.
    bool readDataFile(CV5_Item* node);
    void writeDataFile(CV5_Item* node) const;

    bool ranged = false;
    orvo::String defaultText;

private:
    std::vector<Entry> m_entries;
};

using FunctionStringRef = orvo::RCPtr<FunctionString>;

} // namespace orvocom
