#pragma once
// Value policies of typed properties: how a value becomes text and a Variant and back, what its
// default is and when the property shows as modified. A policy is also the settings record of
// the property: the typed property derives from it and copies it from its constructor argument.

#include <cmath>
#include <cstdint>
#include <limits>

#include "orvo/orvo_enumnames.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_variant.h"

namespace orvo {

struct PropertyPolicy
{
    enum ModifiedMode : std::uint32_t {
        NeverModified = 0,
        AlwaysModified = 1,
        ModifiedWhenNotDefault = 2,
    };
    static constexpr std::uint32_t DefaultEditorStyle = 0x200000;

    explicit PropertyPolicy(std::uint32_t mode = ModifiedWhenNotDefault) : modifiedMode(mode) {}

    std::uint32_t modifiedMode;
    std::uint32_t editorStyle = DefaultEditorStyle;
};

/// Half away from zero; the value unchanged for negative decimals.
double roundToDecimals(double value, int decimals);
/// 0 for values within 1e-7 of an integer, else the decimals needed to get there (at most 15).
int significantDecimals(double value);
/// "Yes" and "No".
const String& yesText();
const String& noText();

struct RealPropertyPolicy : PropertyPolicy
{
    using Value = double;

    explicit RealPropertyPolicy(std::uint32_t mode = ModifiedWhenNotDefault, double defaultValue_ = 0.0,
                                int decimals_ = -1)
        : PropertyPolicy(mode), defaultValue(defaultValue_), decimals(decimals_)
    {
    }

    String toText(double value) const;
    /// Empty text gives NaN when emptyNaN is set; an unparsable text is refused.
    bool fromText(const String& text, double& value) const;
    Variant toVariant(double value) const
    {
        return Variant(value);
    }
    bool fromVariant(const Variant& v, double& value) const;
    bool isDefaultValue(double value) const
    {
        return !std::isnan(value) && value == defaultValue;
    }
    static bool same(double a, double b)
    {
        return a == b || (std::isnan(a) && std::isnan(b));
    }

    std::uint32_t reserved = 0;
    double defaultValue;
    double rangeMinimum = 0.0;
    double rangeMaximum = 0.0;
    /// -1: as many as the value needs.
    int decimals;
    /// -1: none.
    int minDecimals = -1;
    std::uint32_t reserved2 = 0;
    bool emptyNaN = false;
};

template <class I>
struct IntPolicyBase : PropertyPolicy
{
    using Value = I;

    explicit IntPolicyBase(std::uint32_t mode = ModifiedWhenNotDefault, I defaultValue_ = 0)
        : PropertyPolicy(mode), defaultValue(defaultValue_)
    {
    }

    String toText(I value) const
    {
        return String(std::to_wstring(value));
    }
    bool fromText(const String& text, I& value) const
    {
        long long n = 0;
        unsigned long long u = 0;
        if constexpr (std::is_signed_v<I>) {
            String t = text;
            t.Trim(true).Trim(false);
            if (!t.ToLongLong(&n) || n < std::numeric_limits<I>::min() ||
                n > std::numeric_limits<I>::max())
                return false;
            value = static_cast<I>(n);
        } else {
            String t = text;
            t.Trim(true).Trim(false);
            if (t.StartsWith(L"-") || !t.ToULongLong(&u) || u > std::numeric_limits<I>::max())
                return false;
            value = static_cast<I>(u);
        }
        return true;
    }
    Variant toVariant(I value) const
    {
        return Variant(value);
    }
    bool fromVariant(const Variant& v, I& value) const
    {
        bool ok = true;
        if constexpr (std::is_signed_v<I>)
            value = static_cast<I>(v.toInt(&ok));
        else
            value = static_cast<I>(v.toUInt(&ok));
        return ok;
    }
    bool isDefaultValue(I value) const
    {
        return value == defaultValue;
    }
    static bool same(I a, I b)
    {
        return a == b;
    }

    I defaultValue;
};

struct IntPolicy : IntPolicyBase<std::int32_t>
{
    using IntPolicyBase::IntPolicyBase;
};

struct UnsignedIntPolicy : IntPolicyBase<std::uint32_t>
{
    using IntPolicyBase::IntPolicyBase;
};

template <class E>
struct EnumPolicy : PropertyPolicy
{
    using Value = E;

    explicit EnumPolicy(std::uint32_t mode = ModifiedWhenNotDefault, E defaultValue_ = EnumNames<E>::instance().defaultValue())
        : PropertyPolicy(mode), defaultValue(defaultValue_)
    {
    }

    String toText(E value) const
    {
        return EnumNames<E>::instance().toName(value);
    }
    /// An unknown name gives the table's default value.
    bool fromText(const String& text, E& value) const
    {
        EnumNames<E>::instance().fromName(value, text);
        return true;
    }
    Variant toVariant(E value) const
    {
        return Variant(static_cast<std::int32_t>(value));
    }
    /// Text is taken as a name, anything else as the number.
    bool fromVariant(const Variant& v, E& value) const
    {
        if (v.type() == Variant::Type::String || v.type() == Variant::Type::Utf8)
            return fromText(v.toString(), value);
        bool ok = true;
        value = static_cast<E>(v.toInt(&ok));
        return ok;
    }
    bool isDefaultValue(E value) const
    {
        return value == defaultValue;
    }
    static bool same(E a, E b)
    {
        return a == b;
    }

    E defaultValue;
};

struct BoolPropertyPolicy : PropertyPolicy
{
    using Value = bool;

    explicit BoolPropertyPolicy(std::uint32_t mode = ModifiedWhenNotDefault, bool defaultValue_ = false)
        : PropertyPolicy(mode), defaultValue(defaultValue_)
    {
    }

    String toText(bool value) const
    {
        return value ? yesText() : noText();
    }
    /// "Yes"/"No" without regard to case, also "true"/"false" and "1"/"0".
    bool fromText(const String& text, bool& value) const;
    Variant toVariant(bool value) const
    {
        return Variant(value);
    }
    bool fromVariant(const Variant& v, bool& value) const
    {
        bool ok = true;
        value = v.toBool(&ok);
        return ok;
    }
    bool isDefaultValue(bool value) const
    {
        return value == defaultValue;
    }
    static bool same(bool a, bool b)
    {
        return a == b;
    }

    bool defaultValue;
};

struct YesNoPolicy : BoolPropertyPolicy
{
    using BoolPropertyPolicy::BoolPropertyPolicy;
};

struct StringPropertyPolicy : PropertyPolicy
{
    using Value = String;

    explicit StringPropertyPolicy(std::uint32_t mode = ModifiedWhenNotDefault, const String& defaultValue_ = String())
        : PropertyPolicy(mode), defaultValue(defaultValue_)
    {
    }

    String toText(const String& value) const
    {
        return value;
    }
    bool fromText(const String& text, String& value) const
    {
        value = text;
        return true;
    }
    Variant toVariant(const String& value) const
    {
        return Variant(value);
    }
    bool fromVariant(const Variant& v, String& value) const
    {
        bool ok = true;
        value = v.toString(&ok);
        return ok;
    }
    bool isDefaultValue(const String& value) const
    {
        return value == defaultValue;
    }
    static bool same(const String& a, const String& b)
    {
        return a == b;
    }

    String defaultValue;
};

/// A folder path, edited with a folder chooser.
struct DirPolicy : StringPropertyPolicy
{
    DirPolicy(std::uint32_t mode, const String& message_, const String& startFolder_ = String(),
              std::uint32_t chooserStyle_ = 0)
        : StringPropertyPolicy(mode), message(message_), startFolder(startFolder_), chooserStyle(chooserStyle_)
    {
    }

    String message;
    /// Where the chooser starts when the edit is empty.
    String startFolder;
    std::uint32_t chooserStyle;
};

} // namespace orvo
