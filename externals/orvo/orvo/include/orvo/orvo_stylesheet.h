#pragma once
// Style sheets of the docking framework's components: property names mapped to value texts
// such as "120px", "2em" or "50%", with a parent sheet from which unset properties are
// inherited. Names live in one process-wide registry; a sheet is stored as a JSON text.
// StyleContext (orvo_gui_wx_stylecontext.h) turns a value into pixels for a window.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_parsers_errors.h"
#include "orvo/orvo_signal.h"

namespace orvo {
class Archive;
}

namespace orvo::parsers {
class SourceFiles;
}

namespace orvo::gui::wx {

enum class StyleUnit : int
{
    None = 0,
    Dp = 1,
    Px = 2,
    Ch = 3,
    Em = 4,
    Rem = 5,
    Vw = 6,
    Vh = 7,
    Vmin = 8,
    Vmax = 9,
    Percent = 10,
};

/// An entry of the registry; sheets key their values by its address.
struct StyleKey
{
    enum Kind : int
    {
        Text = 0,   ///< the text only
        Length = 2, ///< a number and a unit
        Factor = 3, ///< a number and a unit
    };
    std::string name;
    int kind = Text;
    std::uint32_t hash = 0; ///< xxHash32 of the name, seed 0
};

/// The process's style property names: 1,024 buckets by hash, never shrinking; any thread.
class StyleRegistry
{
public:
    /// The entry of a name, or null when it is not registered.
    static const StyleKey* find(std::string_view name);
    /// The entry of a name, added as a text property when missing.
    static const StyleKey* findOrAdd(std::string_view name);
};

struct StyleValue
{
    std::string text; ///< UTF-8, as written; empty means not set
    double number = 0;
    StyleUnit unit = StyleUnit::None;
};

/// Reads a length or factor text ("12.5px", " 2 em", "1e2dp", "50%"); false when it is none,
/// with number and unit left as they were. A text without a unit keeps the unit given.
bool ParseStyleValue(std::string_view text, double& number, StyleUnit& unit);

class StyleSheet : public GuardedObject
{
public:
    StyleSheet() = default;
    ~StyleSheet() override;

    /// False for a null key or an unchanged text; otherwise stores and parses it, emits changed.
    bool set(const StyleKey* key, const std::string& text);
    /// An empty text removes the sheet's own entry (true and changed when there was one).
    bool setOrRemove(const StyleKey* key, const std::string& text);
    /// Leaves the property unset (inherited again); true and changed when it was set.
    bool reset(const StyleKey* key);
    const StyleValue* findOwn(const StyleKey* key) const;
    /// This sheet's set value, else the nearest parent's.
    const StyleValue* find(const StyleKey* key) const;
    bool isUnsetHere(const StyleKey* key) const;

    /// A JSON object of name: value text, unset values included.
    std::string toText() const;
    /// Replaces every value (without changed) by those of the text. False with the error
    /// ("Expected a value" at its position, or the reader's own) when the text is not an object of
    /// texts; the values read before the error stay.
    bool fromText(std::string_view text, parsers::ErrorRecord* error = nullptr);
    /// An empty sheet writes nothing; a text that cannot be read is reported to the archive.
    void serialize(Archive& archive);

    StyleSheet* parent() const
    {
        return m_parent;
    }
    void setParent(StyleSheet* parent)
    {
        m_parent = parent;
    }
    const std::unordered_map<const StyleKey*, StyleValue>& values() const
    {
        return m_values;
    }

    Signal<> changed;

private:
    void store(const StyleKey* key, StyleValue& value, const std::string& text);
    bool readObject(parsers::SourceFiles& source, parsers::Reporter& reporter, parsers::ErrorRecord* error);

    std::unordered_map<const StyleKey*, StyleValue> m_values;
    StyleSheet* m_parent = nullptr;
};

// By name; an unregistered name finds nothing.
bool setProperty(StyleSheet& sheet, std::string_view name, const std::string& text);
/// 0 or more: the number as a default stream writes it (six significant digits) and "px";
/// negative: the sheet's own value is removed.
bool setPixels(StyleSheet& sheet, double value, std::string_view name);
const StyleValue* findProperty(const StyleSheet& sheet, std::string_view name);

} // namespace orvo::gui::wx
