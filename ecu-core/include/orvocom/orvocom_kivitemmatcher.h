#pragma once
// The rules that decide whether an object of one definition is "the same" object as one of
// another definition (another version of the definition, another ECU or the same one), used
// by calibration conversion and comparison to pair objects, their axes' tables and the channels
// that communication-code values point at. Matchers are small policy objects made on the stack.

#include <cstdint>
#include <vector>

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
};

/// The same index in their tables.
class KivIndexMatcher : public KivItemMatcher
{
public:
    bool matches(const MetaObject& a, const MetaObject& b) const override;
};

/// The same display name ignoring case, or either's display name among the other's old names.
class KivNameMatcher : public KivItemMatcher
{
public:
    bool matches(const MetaObject& a, const MetaObject& b) const override;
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

} // namespace orvocom
