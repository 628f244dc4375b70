#pragma once
// The library's tagged value. A kind number (fixed: persistent forms carry it) and a 64-bit
// payload; every owning kind holds one heap object of its own, so copies are deep.
// Bitmap, Font and Icon payloads come from the GUI library as VariantGuiPayload objects, so that
// this header and the non-GUI library need no GUI headers.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_string.h"

class wxFont;
class wxBitmap;

namespace orvo {

namespace gui::wx {
class Icon;
}

class Variant;
using VariantMap = std::map<String, Variant>;
using VariantList = std::vector<Variant>;

/// "Invalid variant type": asMap or asList on another kind.
class VariantTypeException : public Exception
{
public:
    VariantTypeException();
};

/// "Invalid types for comparison".
class ComparisonException : public Exception
{
public:
    ComparisonException();
};

/// A bitmap, font or icon held by a Variant, implemented by the GUI library.
class VariantGuiPayload
{
public:
    virtual ~VariantGuiPayload() = default;
    virtual std::unique_ptr<VariantGuiPayload> clone() const = 0;
    /// Only fonts compare; bitmaps and icons are never equal to anything.
    virtual bool equals(const VariantGuiPayload& other) const = 0;
};

struct VariantColour
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
    friend bool operator==(const VariantColour&, const VariantColour&) = default;
};

/// The result of a JSON driver: result 0 or 1 and the position (line from 1, column from 0).
struct JsonParseResult
{
    int result = 0;
    int line = 1;
    int column = 0;
};

class Variant
{
public:
    enum class Type : std::uint32_t {
        Empty = 0,
        Null = 1,
        Bool = 3,
        Int = 4,
        UInt = 5,
        Int64 = 6,
        UInt64 = 7,
        Double = 9,
        Float = 10,
        HexWordA = 13,
        Colour = 14,
        HexWordB = 15,
        HexWordC = 16,
        String = 17,
        Utf8 = 18,
        Bitmap = 19,
        Font = 20,
        Icon = 21,
        Bytes = 22,
        Map = 23,
        List = 24,
        Handle = 25,
    };

    Variant() = default;
    static Variant null();
    Variant(bool value);
    Variant(std::int32_t value);
    Variant(std::uint32_t value);
    Variant(std::int64_t value);
    Variant(std::uint64_t value);
    Variant(float value);
    Variant(double value);
    Variant(const String& text);
    Variant(const wchar_t* text);
    Variant(const char* text);
    /// A Utf8 kind holding the bytes.
    Variant(const std::string& utf8);
    Variant(const std::vector<std::uint8_t>& bytes);
    Variant(const VariantMap& map);
    Variant(const VariantList& list);
    /// HexWordA, HexWordB, HexWordC, Handle, UInt, or Colour (given as 0xAABBGGRR); other
    /// kinds raise VariantTypeException.
    Variant(Type kind, std::uint32_t value);
    /// Bitmap, Font or Icon; other kinds or a null payload raise VariantTypeException.
    Variant(Type kind, std::unique_ptr<VariantGuiPayload> payload);
    /// Defined by the GUI library.
    Variant(const gui::wx::Icon& icon);

    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();

    Type type() const
    {
        return m_type;
    }
    std::uint32_t kind() const
    {
        return static_cast<std::uint32_t>(m_type);
    }
    bool isEmpty() const
    {
        return m_type == Type::Empty;
    }

    void setEmpty();
    void setNull();
    void setBool(bool value);
    void setInt(std::int32_t value);
    void setUInt(std::uint32_t value);
    void setInt64(std::int64_t value);
    void setUInt64(std::uint64_t value);
    void setDouble(double value);
    /// 0xAABBGGRR, stored as 0xAARRGGBB.
    void setColour(std::uint32_t abgr);
    void setString(const String& text);
    void setMap(const VariantMap& map);
    void setList(const VariantList& list);

    VariantMap& asMap();
    const VariantMap& asMap() const;
    VariantList& asList();
    const VariantList& asList() const;

    /// The held Bitmap, Font or Icon payload; null for other kinds.
    const VariantGuiPayload* guiPayload() const;
    // Defined by the GUI library over guiPayload().
    wxFont toFont() const;
    wxBitmap toBitmap() const;
    gui::wx::Icon toIcon() const;
    bool getIcon(gui::wx::Icon& icon) const;
    bool getBitmap(wxBitmap& bitmap) const;

    bool toBool(bool* ok = nullptr) const;
    std::int32_t toInt(bool* ok = nullptr) const;
    std::uint32_t toUInt(bool* ok = nullptr) const;
    double toDouble(bool* ok = nullptr) const;
    String toString(bool* ok = nullptr) const;
    std::int64_t toInt64() const;
    std::uint64_t toUInt64() const;
    float toFloat() const;
    VariantColour toColour(bool* ok = nullptr) const;
    std::uint32_t toHandle() const;
    std::string toUtf8String(bool* ok = nullptr) const;
    VariantList toList() const;

    String toJson(bool* ok = nullptr) const;

    /// The Variant of a whole document (typed numbers); on failure as far as it was built.
    static Variant fromJson(const String& text, bool* ok = nullptr);
    static VariantMap parseJsonObject(const String& text, bool* ok = nullptr);
    static VariantList parseJsonArray(const String& text, bool* ok = nullptr);
    static VariantList parseJsonArray(const std::string& utf8, bool* ok = nullptr);
    /// Builds the target with every number as Double.
    static JsonParseResult parseJsonValue(const std::string& text, Variant& target);

    /// -1, 0 or 1; raises ComparisonException for kinds that do not order.
    int compare(const Variant& other) const;
    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const
    {
        return !(*this == other);
    }
    bool operator<(const Variant& other) const
    {
        return compare(other) == -1;
    }

private:
    friend class JsonVariantBuilder; // makes string values in place
    struct Text;                      // the characters of a String kind, in one block with their count
    static Text* makeText(const wchar_t* chars, std::size_t count);
    void clear();
    void copyFrom(const Variant& other);
    bool isNumeric() const;
    bool isText() const;
    String textValue() const;

    Type m_type = Type::Empty;
    union {
        std::uint64_t u64;
        std::int64_t i64;
        std::uint32_t u32;
        std::int32_t i32;
        bool b;
        double d;
        float f;
        Text* text;
        std::string* utf8;
        VariantGuiPayload* gui;
        std::vector<std::uint8_t>* bytes;
        VariantMap* map;
        VariantList* list;
    } m_data{0};
};

} // namespace orvo
