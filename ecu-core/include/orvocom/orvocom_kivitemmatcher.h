#pragma once
// The rules that decide whether an object of one definition is "the same" object as one of
// another definition (another version of the definition, another ECU or the same one), used
// by calibration conversion and comparison to pair objects, their axes' tables and the channels
// that communication-code values point at. Matchers are small policy objects made on the stack.

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "orvo/orvo_string.h"

namespace orvocom {

class DataStream;
class Kiv;
class MetaObject;
class Parameter;

class KivItemMatcher
{
public:
    virtual ~KivItemMatcher() = default;
    /// By convention the object looked for first, the candidate second.
    virtual bool matches(const MetaObject& a, const MetaObject& b) const = 0;

    /// What every pair the rule accepts also has, so that finders may look at fewer candidates.
    enum class Implied { Nothing, SameIndex, SameName };
    virtual Implied implies() const { return Implied::Nothing; }
};

/// The same index in their tables.
class KivIndexMatcher : public KivItemMatcher
{
public:
    bool matches(const MetaObject& a, const MetaObject& b) const override;
    Implied implies() const override { return Implied::SameIndex; }
};

/// The same display name ignoring case, or either's display name among the other's old names.
class KivNameMatcher : public KivItemMatcher
{
public:
    bool matches(const MetaObject& a, const MetaObject& b) const override;
    Implied implies() const override { return Implied::SameName; }
};

/// The same address, element size and extension of the first element.
class KivDataRefMatcher : public KivItemMatcher
{
public:
    bool matches(const MetaObject& a, const MetaObject& b) const override;
};

/// The inner rule, and the same raw type, axis count and point count on every axis.
class BinaryCompatibleKivItemMatcher : public KivItemMatcher
{
public:
    explicit BinaryCompatibleKivItemMatcher(const KivItemMatcher& inner) : m_inner(inner) {}
    bool matches(const MetaObject& a, const MetaObject& b) const override;
    Implied implies() const override { return m_inner.implies(); }

private:
    const KivItemMatcher& m_inner;
};

/// A definition and a list of profile indexes (with -1, -2 and -3 as profile filters take them).
struct KivSelection
{
    const Kiv* kiv = nullptr;
    std::vector<std::int32_t> profiles;
};

/// The name rule between objects of the two definitions, each inside its own selection's profiles.
class KivNameAndProfileMatcher : public KivItemMatcher
{
public:
    KivNameAndProfileMatcher(const KivSelection& a, const KivSelection& b) : m_a(a), m_b(b) {}
    bool matches(const MetaObject& a, const MetaObject& b) const override;
    Implied implies() const override { return Implied::SameName; }

private:
    KivSelection m_a;
    KivSelection m_b;
};

/// The plain item's or memory object's profile filter; false for objects that are no item.
bool inProfiles(const MetaObject& object, const std::vector<std::int32_t>& profiles);

/// The first object of the definition of the object's kind, in index order, that the matcher
/// pairs with it (the object first); the definition's data stream for a data stream. Null when
/// none matches.
MetaObject* findMatchingObject(const MetaObject& object, const Kiv& kiv, const KivItemMatcher& matcher);
/// The first channel of the definition that the matcher pairs with the given object.
Parameter* findMatchingChannel(const MetaObject& object, const Kiv& kiv, const KivItemMatcher& matcher);

/// findMatchingObject for many objects against one definition: for rules that imply the name
/// rule the candidates come from an index of the definition's names and old names (folded to
/// lower case, built per kind on first use), so a whole run is not quadratic. The definition's
/// names must not change while the finder lives.
class KivMatchFinder
{
public:
    KivMatchFinder(const Kiv& kiv, const KivItemMatcher& matcher);
    ~KivMatchFinder();
    KivMatchFinder(const KivMatchFinder&) = delete;
    KivMatchFinder& operator=(const KivMatchFinder&) = delete;

    MetaObject* find(const MetaObject& object);
    Parameter* findChannel(const MetaObject& object);

private:
    struct NameIndex
    {
        std::unordered_map<orvo::String, std::vector<std::int32_t>> names;
        std::unordered_map<orvo::String, std::vector<std::int32_t>> oldNames;
    };
    MetaObject* findInTable(const MetaObject& object, std::int32_t kind);
    const NameIndex& indexOf(std::int32_t kind);

    const Kiv& m_kiv;
    const KivItemMatcher& m_matcher;
    std::map<std::int32_t, std::unique_ptr<NameIndex>> m_indexes;
};

} // namespace orvocom
