#pragma once
// A conversion by a table of points, each pairing a raw value with an engineering value; values
// between points are interpolated or snapped to the nearer point. Shared by intrusive count.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_string.h"
#include "orvo/orvocom_var.h"

namespace orvo {
class Archive;
}

namespace orvocom {

class KivArchive;

class FunctionTable : public orvo::RCObject
{
public:
    struct Entry
    {
        /// The values a new point (and an entry about to be read) starts from.
        void reset() { *this = Entry(); }
        /// Under "raw"/"raw_t" and "real"/"real_t".
        void serialize(orvo::Archive& ar);
        /// Typed values from V3.30, before that raw as int32 and real as an 8-byte double.
        void serialize(KivArchive& ar);
        /// Fewest bytes one entry takes in a definition file of that version.
        static std::size_t minimumStoredSize(std::int32_t version);
        /// Raw and engineering values both equal (typed equality).
        friend bool operator==(const Entry& a, const Entry& b);

        Var raw{0, Var::Int32};
        Var real = Var::fromDouble(0.0);
    };

    FunctionTable() = default;
    FunctionTable(const FunctionTable& other) = default;
    FunctionTable& operator=(const FunctionTable& other) = default;

    /// Beyond the points: the undefined value with an error text, else the error value when
    /// defined, else the nearer end point.
    Var toReal(const Var& raw) const;
    /// Beyond the points the nearer end, by the first-to-last segment; no points give int32 0.
    Var toRaw(const Var& real) const;

    void sortByRaw();
    /// Sorts by raw value and keeps the first of each run of equal entries.
    void tidy();
    /// The four ends from the points; an empty table leaves them undefined.
    void recomputeLimits();

    /// The versioned definition-file form; reading replaces every field of this table and
    /// leaves it unchanged when the data runs out.
    void serialize(KivArchive& ar);

    std::vector<Entry> entries;
    Var lowReal;
    Var highReal;
    Var lowRaw;
    Var highRaw;
    bool interpolate = true;
    /// Carried and stored; the conversions do not use it.
    bool isSigned = false;
    orvo::String errorText;
    Var errorValue;
};

using FunctionTableRef = orvo::RCPtr<FunctionTable>;

} // namespace orvocom
