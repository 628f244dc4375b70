#include "orvo/orvo_modelsortkeys.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "orvo/orvo_model.h"

namespace orvo {

namespace {

class DefaultCompareProbe final : public Model
{
};

} // namespace

bool comparesByDefaultRule(const Model& model)
{
#if defined(__GXX_ABI_VERSION)
    // Itanium C++ ABI (GCC and Clang on Linux): a pointer to a virtual member holds the byte
    // offset of its slot in the virtual table, plus 1 (on ARM the offset, with the flag in
    // the adjustment). A model that does not override compare has in that slot what a model
    // that cannot override it has. Any doubt answers false, which only costs speed.
    using Compare = int (Model::*)(const ModelIndex&, const ModelIndex&) const;
    struct Representation
    {
        std::uintptr_t pointer;
        std::ptrdiff_t adjustment;
    };
    static_assert(sizeof(Compare) == sizeof(Representation));
    const Compare member = &Model::compare;
    Representation r;
    std::memcpy(&r, &member, sizeof r);
#if defined(__arm__) || defined(__aarch64__)
    if (r.adjustment != 1)
        return false;
    const std::uintptr_t offset = r.pointer;
#else
    if ((r.pointer & 1) == 0 || r.adjustment != 0)
        return false;
    const std::uintptr_t offset = r.pointer - 1;
#endif
    auto slot = [offset](const Model& m) {
        const char* table = nullptr;
        std::memcpy(&table, static_cast<const void*>(&m), sizeof table);
        const void* entry = nullptr;
        std::memcpy(&entry, table + offset, sizeof entry);
        return entry;
    };
    static const Model* const probe = new DefaultCompareProbe; // never freed: sorts may run at exit
    return slot(model) == slot(*probe);
#else
    return false;
#endif
}

namespace {

// Proxies in a chain that all keep the default rule hand the comparison down, index mapped,
// until the model without a source reads the values: each row's key is read there.
struct KeySource
{
    const Model* top = nullptr;
    std::vector<const Model*> proxies; // top first; each maps to the next, the last to leaf
    const Model* leaf = nullptr;
    int column = 0;

    ModelIndex index(int row) const
    {
        ModelIndex i = top->createIndex(row, column, ModelIndex::invalid());
        for (const Model* m : proxies)
            i = m->mapToSource(i);
        return i;
    }
};

// Deeper chains are taken for a loop; the per-pair rule then runs into it as before.
constexpr std::size_t kMaxChain = 64;

bool findKeySource(const Model& source, int column, KeySource& out)
{
    out.top = &source;
    out.column = column;
    const Model* m = &source;
    for (;;) {
        if (!comparesByDefaultRule(*m))
            return false;
        const Model* below = m->sourceModel();
        if (below == nullptr)
            break;
        if (out.proxies.size() == kMaxChain)
            return false;
        out.proxies.push_back(m);
        m = below;
    }
    out.leaf = m;
    return true;
}

bool hasSortValue(const Variant& v)
{
    return !v.isEmpty() && v.type() != Variant::Type::Null;
}

// Texts compare with texts by their UTF-16 code units.
bool isText(const Variant& v)
{
    return v.type() == Variant::Type::String || v.type() == Variant::Type::Utf8;
}

// Numbers ordered the way the default rule orders them, as unsigned 64-bit keys of the source
// rows 0 to n - 1 (added in that order, so the model is read front to back), kept as low and
// high halves in two int vectors that the caller lends (what they held is lost). False from add
// when the values are not all of one kind such a key can stand for.
class NumberKeys
{
public:
    NumberKeys(std::size_t n, std::vector<int>& low, std::vector<int>& high) : m_low(low), m_high(high)
    {
        m_low.clear();
        m_high.clear();
        m_low.reserve(n);
        m_high.reserve(n);
    }

    bool add(const Variant& v)
    {
        if (m_count == 0)
            m_floating = v.type() == Variant::Type::Double || v.type() == Variant::Type::Float;
        std::uint64_t bits = 0;
        if (m_floating) {
            if (v.type() != Variant::Type::Double && v.type() != Variant::Type::Float)
                return false;
            double x = v.toDouble();
            if (std::isnan(x))
                return false; // equal to everything: no order a key can give
            if (x == 0)
                x = 0; // -0 and 0 are equal
            bits = std::bit_cast<std::uint64_t>(x);
            bits = (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t(1) << 63);
        } else {
            switch (v.type()) {
            case Variant::Type::Int:
            case Variant::Type::Int64: {
                const std::int64_t x = v.toInt64();
                m_negative = m_negative || x < 0;
                bits = std::uint64_t(x);
                break;
            }
            case Variant::Type::Bool:
            case Variant::Type::UInt:
            case Variant::Type::UInt64:
                bits = v.toUInt64();
                m_large = m_large || bits > std::uint64_t(std::numeric_limits<std::int64_t>::max());
                break;
            default:
                return false;
            }
        }
        m_low.push_back(int(std::uint32_t(bits)));
        m_high.push_back(int(std::uint32_t(bits >> 32)));
        ++m_count;
        return true;
    }

    /// Least significant digit first over the keys in the order of the rows, each pass stable;
    /// keys and rows move together. False when the numbers span more than 64 bits (negative and
    /// above the signed range).
    bool sort(bool ascending, std::vector<int>& rows)
    {
        if (m_negative && m_large)
            return false;
        const std::size_t n = rows.size();
        const std::uint64_t flip = m_negative ? std::uint64_t(1) << 63 : 0;
        std::uint64_t lowest = std::numeric_limits<std::uint64_t>::max();
        std::uint64_t highest = 0;
        for (std::size_t r = 0; r < n; ++r) {
            const std::uint64_t k = key(r) ^ flip;
            lowest = std::min(lowest, k);
            highest = std::max(highest, k);
        }
        // Distances from the smallest (or to the largest) need only as many bits as the span.
        for (std::size_t r = 0; r < n; ++r) {
            const std::uint64_t k = key(r) ^ flip;
            set(r, ascending ? k - lowest : highest - k);
        }
        const int bits = std::bit_width(highest - lowest);
        const bool wide = bits > 32;
        constexpr int kDigitBits = 11;
        constexpr std::size_t kBuckets = std::size_t(1) << kDigitBits;
        const int passes = (bits + kDigitBits - 1) / kDigitBits;
        if (passes == 0)
            return true;
        std::vector<std::size_t> counts(kBuckets * std::size_t(passes), 0);
        for (std::size_t r = 0; r < n; ++r) {
            const std::uint64_t k = key(r);
            for (int d = 0; d < passes; ++d)
                ++counts[kBuckets * std::size_t(d) + ((k >> (kDigitBits * d)) & (kBuckets - 1))];
        }
        // The keys in the order of the rows; the room they were read into then takes them
        // between passes (within 32 bits the high halves take the rows). Buffers are left
        // uninitialised: every pass writes each element once.
        const std::unique_ptr<int[]> low(new int[n]);
        const std::unique_ptr<int[]> high(wide ? new int[n] : nullptr);
        const std::unique_ptr<int[]> spareRows(wide ? new int[n] : nullptr);
        for (std::size_t p = 0; p < n; ++p)
            low[p] = m_low[std::size_t(rows[p])];
        if (wide)
            for (std::size_t p = 0; p < n; ++p)
                high[p] = m_high[std::size_t(rows[p])];
        int* fromLow = low.get();
        int* fromHigh = high.get();
        int* fromRows = rows.data();
        int* toLow = m_low.data();
        int* toHigh = m_high.data();
        int* toRows = wide ? spareRows.get() : m_high.data();
        for (int d = 0; d < passes; ++d) {
            std::size_t* c = counts.data() + kBuckets * std::size_t(d);
            const int shift = kDigitBits * d;
            std::size_t at = 0;
            for (std::size_t b = 0; b < kBuckets; ++b) {
                const std::size_t count = c[b];
                c[b] = at;
                at += count;
            }
            if (!wide) {
                for (std::size_t i = 0; i < n; ++i) {
                    const std::size_t to = c[(std::uint32_t(fromLow[i]) >> shift) & (kBuckets - 1)]++;
                    toLow[to] = fromLow[i];
                    toRows[to] = fromRows[i];
                }
            } else {
                for (std::size_t i = 0; i < n; ++i) {
                    const std::uint64_t k = std::uint64_t(std::uint32_t(fromLow[i])) |
                                            (std::uint64_t(std::uint32_t(fromHigh[i])) << 32);
                    const std::size_t to = c[(k >> shift) & (kBuckets - 1)]++;
                    toLow[to] = fromLow[i];
                    toHigh[to] = fromHigh[i];
                    toRows[to] = fromRows[i];
                }
                std::swap(fromHigh, toHigh);
            }
            std::swap(fromLow, toLow);
            std::swap(fromRows, toRows);
        }
        if (fromRows != rows.data())
            std::copy(fromRows, fromRows + n, rows.data());
        return true;
    }

private:
    std::uint64_t key(std::size_t p) const
    {
        return std::uint64_t(std::uint32_t(m_low[p])) | (std::uint64_t(std::uint32_t(m_high[p])) << 32);
    }
    void set(std::size_t p, std::uint64_t k)
    {
        m_low[p] = int(std::uint32_t(k));
        m_high[p] = int(std::uint32_t(k >> 32));
    }

    std::vector<int>& m_low;
    std::vector<int>& m_high;
    std::size_t m_count = 0;
    bool m_floating = false;
    bool m_negative = false;
    bool m_large = false;
};

// Texts of the source rows 0 to n - 1, added in that order and kept end to end in one buffer.
template <class Char>
class TextKeys
{
public:
    explicit TextKeys(std::size_t n)
    {
        m_ends.reserve(n);
    }

    Char* append(std::size_t length)
    {
        m_pool.resize(m_pool.size() + length);
        m_ends.push_back(m_pool.size());
        return m_pool.data() + m_pool.size() - length;
    }

    void sort(bool ascending, std::vector<int>& rows) const
    {
        struct Entry
        {
            std::basic_string_view<Char> key;
            int row;
        };
        std::vector<Entry> entries(rows.size());
        for (std::size_t p = 0; p < rows.size(); ++p) {
            const std::size_t r = std::size_t(rows[p]);
            const std::size_t begin = r == 0 ? 0 : m_ends[r - 1];
            entries[p] = {std::basic_string_view<Char>(m_pool.data() + begin, m_ends[r] - begin), rows[p]};
        }
        if (ascending)
            std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
        else
            std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return b.key < a.key; });
        for (std::size_t p = 0; p < rows.size(); ++p)
            rows[p] = entries[p].row;
    }

private:
    std::vector<Char> m_pool;
    std::vector<std::size_t> m_ends;
};

// The display text without regard to case, as a text whose plain order is that of
// String::CmpNoCase: code by code, each lowered as the C library lowers it, a shorter text
// before a longer one it begins. Codes above the signed range break that equivalence.
bool addFolded(const String& text, TextKeys<wchar_t>& keys)
{
    const wchar_t* s = text.wx_str();
    const std::size_t n = text.length();
    wchar_t* out = keys.append(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] < 0)
            return false;
        out[i] = wchar_t(std::towlower(wint_t(s[i])));
    }
    return true;
}

// The rule exactly, pair by pair, over values read once: for keys of mixed kinds, which need
// not form an order, so that the stable sort meets the same answers as before.
void sortByRule(const KeySource& keys, bool ascending, std::vector<int>& rows)
{
    const std::size_t n = rows.size();
    std::vector<Variant> values(n);
    std::vector<std::optional<String>> texts(n);
    for (std::size_t row = 0; row < n; ++row)
        values[row] = keys.leaf->data(keys.index(int(row)), RoleSortValue);
    auto text = [&](int row) -> const String& {
        auto& t = texts[std::size_t(row)];
        if (!t)
            t = keys.leaf->text(keys.index(row), RoleDisplay);
        return *t;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const Variant& va = values[std::size_t(a)];
        const int c = hasSortValue(va) ? va.compare(values[std::size_t(b)]) : text(a).CmpNoCase(text(b));
        return ascending ? c < 0 : c > 0;
    });
}

} // namespace

bool sortRowsByKeys(const Model& source, int column, bool ascending, std::vector<int>& rows, std::vector<int>& spareA,
                    std::vector<int>& spareB)
{
    KeySource keys;
    if (!findKeySource(source, column, keys))
        return false;
    const std::size_t n = rows.size();
    if (n < 2)
        return true;

    // One kind of key for every row, tried on the first row's value; any other value sends
    // the whole sort to the exact rule. The model is read in its own row order.
    const Variant first = keys.leaf->data(keys.index(0), RoleSortValue);
    if (!hasSortValue(first)) {
        TextKeys<wchar_t> folded(n);
        bool ordered = true;
        for (std::size_t row = 0; row < n && ordered; ++row) {
            const ModelIndex i = keys.index(int(row));
            ordered = !hasSortValue(keys.leaf->data(i, RoleSortValue)) &&
                      addFolded(keys.leaf->text(i, RoleDisplay), folded);
        }
        if (ordered) {
            folded.sort(ascending, rows);
            return true;
        }
    } else if (isText(first)) {
        TextKeys<char16_t> units(n);
        bool ordered = true;
        for (std::size_t row = 0; row < n && ordered; ++row) {
            const Variant v = row == 0 ? first : keys.leaf->data(keys.index(int(row)), RoleSortValue);
            ordered = isText(v);
            if (ordered) {
                const std::u16string u = ToUtf16(v.toString());
                std::copy(u.begin(), u.end(), units.append(u.size()));
            }
        }
        if (ordered) {
            units.sort(ascending, rows);
            return true;
        }
    } else {
        NumberKeys numbers(n, spareA, spareB);
        bool ordered = numbers.add(first);
        for (std::size_t row = 1; row < n && ordered; ++row)
            ordered = numbers.add(keys.leaf->data(keys.index(int(row)), RoleSortValue));
        if (ordered && numbers.sort(ascending, rows))
            return true;
    }
    sortByRule(keys, ascending, rows);
    return true;
}

} // namespace orvo
