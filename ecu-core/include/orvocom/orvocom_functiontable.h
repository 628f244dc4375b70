#pragma once
// A conversion by a table of points, each pairing a raw value with an engineering value; values
// between points are interpolated or snapped to the nearer point. Shared by intrusive count.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_string.h"
#include "orvo/orvocom_var.h"

struct CV5_Item;

namespace orvo {
class Archive;
}

namespace orvocom {

class KivArchive;
class FunctionTable;

using FunctionTableRef = orvo::RCPtr<FunctionTable>;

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
    /// The arrays of the definition file: n + 2 values each, the low end, the high end, then
    /// the n points.
    FunctionTable(std::uint16_t n, const std::int32_t* raws, const float* reals);

    /// Beyond the points: the undefined value with an error text, else the error value when
    /// defined, else the nearer end point.
    Var rawToReal(const Var& raw) const;
    /// Beyond the points the nearer end, by the first-to-last segment; no points give int32 0.
    Var realToRaw(const Var& real) const;

    /// The smaller (larger) end of the real range, lowered (raised) to every point.
    Var getRealMinimum() const;
    Var getRealMaximum() const;
    Var getRawMinimum() const;
    Var getRawMaximum() const;
    /// The smaller (larger) raw end, lowered (raised) to every point; of equal values the first.
    Var minRaw() const;
    Var maxRaw() const;
    Var getRealRangeMinimum() const;
    Var getRealRangeMaximum() const;
    /// The index is taken as 16 bits; past the last point the high end.
    Var getRaw(std::int32_t index) const;
    Var getReal(std::int32_t index) const;

    void sortByRaw();
    /// Sorts by raw value and keeps the first of each run of equal entries.
    void tidy();
    /// Sorts, drops repeated points and the interior points that lie within 0.1 % of the real
    /// span on the line through their neighbours.
    void simplify();
    /// The four ends from the points; an empty table leaves them undefined.
    void recomputeLimits();

    /// The versioned definition-file form; reading replaces every field of this table and
    /// leaves it unchanged when the data runs out.
    void serialize(KivArchive& ar);
    /// The array form: u16 n, the raw ends and points as int32, the real ends and points as f32.
    void writeArrays(KivArchive& ar) const;
    /// The compact record, little-endian: u16 n, the real ends and points as int32 (floating
    /// values truncated, others their low 32 bits), the raw ends and points as f32; appended.
    void writeBinary(std::vector<std::uint8_t>& out) const;
    /// Reads the array form into a new table (null reference untouched when the data runs out).
    static FunctionTableRef readArrays(KivArchive& ar);
    /// The class library's archives. The keys of the four ends are crossed with respect to
    /// the fields ("lowreal" holds lowRaw), as stored files have them.
    void serializeXml(orvo::Archive& ar);

    /// A node of a data file; false (and the table unchanged) when it holds no points.
    bool readDataFile(CV5_Item* node);
    void writeDataFile(CV5_Item* node) const;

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

private:
    void moveXml(orvo::Archive& ar);
};

} // namespace orvocom
