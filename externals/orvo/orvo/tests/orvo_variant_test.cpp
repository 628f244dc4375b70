#include "orvo/orvo_variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orvo/orvo_stringtoint.h"

namespace {

using orvo::String;
using orvo::Variant;
using orvo::VariantList;
using orvo::VariantMap;
using Type = Variant::Type;

// Stands in for a GUI payload: fonts compare by their id.
class FakeGui : public orvo::VariantGuiPayload
{
public:
    explicit FakeGui(int id) : id(id) {}
    std::unique_ptr<orvo::VariantGuiPayload> clone() const override
    {
        return std::make_unique<FakeGui>(id);
    }
    bool equals(const orvo::VariantGuiPayload& other) const override
    {
        const auto* o = dynamic_cast<const FakeGui*>(&other);
        return o && o->id == id;
    }
    int id;
};

TEST(Variant, KindNumbersAreFixed)
{
    EXPECT_EQ(Variant().kind(), 0u);
    EXPECT_EQ(Variant::null().kind(), 1u);
    EXPECT_EQ(Variant(true).kind(), 3u);
    EXPECT_EQ(Variant(std::int32_t(1)).kind(), 4u);
    EXPECT_EQ(Variant(std::uint32_t(1)).kind(), 5u);
    EXPECT_EQ(Variant(std::int64_t(1)).kind(), 6u);
    EXPECT_EQ(Variant(std::uint64_t(1)).kind(), 7u);
    EXPECT_EQ(Variant(1.0).kind(), 9u);
    EXPECT_EQ(Variant(1.0f).kind(), 10u);
    EXPECT_EQ(Variant(Type::HexWordA, 1).kind(), 13u);
    EXPECT_EQ(Variant(Type::Colour, 1).kind(), 14u);
    EXPECT_EQ(Variant(Type::HexWordB, 1).kind(), 15u);
    EXPECT_EQ(Variant(Type::HexWordC, 1).kind(), 16u);
    EXPECT_EQ(Variant(String(L"x")).kind(), 17u);
    EXPECT_EQ(Variant(std::string("x")).kind(), 18u);
    EXPECT_EQ(Variant(Type::Bitmap, std::make_unique<FakeGui>(1)).kind(), 19u);
    EXPECT_EQ(Variant(Type::Font, std::make_unique<FakeGui>(1)).kind(), 20u);
    EXPECT_EQ(Variant(Type::Icon, std::make_unique<FakeGui>(1)).kind(), 21u);
    EXPECT_EQ(Variant(std::vector<std::uint8_t>{1}).kind(), 22u);
    EXPECT_EQ(Variant(VariantMap()).kind(), 23u);
    EXPECT_EQ(Variant(VariantList()).kind(), 24u);
    EXPECT_EQ(Variant(Type::Handle, 1).kind(), 25u);
    EXPECT_THROW(Variant(Type::String, 1), orvo::VariantTypeException);
    EXPECT_THROW(Variant(Type::Map, std::make_unique<FakeGui>(1)), orvo::VariantTypeException);
}

TEST(Variant, CopiesAreDeepAndSettersReplace)
{
    Variant list(VariantList{Variant(std::int32_t(1)), Variant(VariantMap{{String(L"k"), Variant(L"v")}})});
    Variant copy = list;
    copy.asList()[1].asMap()[String(L"k")] = Variant(L"changed");
    EXPECT_EQ(list.asList()[1].asMap()[String(L"k")].toString(), String(L"v"));

    Variant font(Type::Font, std::make_unique<FakeGui>(7));
    Variant fontCopy(font);
    EXPECT_NE(fontCopy.guiPayload(), font.guiPayload());
    EXPECT_EQ(font, fontCopy);

    copy = copy; // self-assignment keeps the value
    EXPECT_EQ(copy.asList().size(), 2u);
    copy.setNull();
    EXPECT_EQ(copy.type(), Type::Null);
    copy.setString(String(L"s"));
    EXPECT_EQ(copy.type(), Type::String);
    copy.setEmpty();
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_THROW(copy.asMap(), orvo::VariantTypeException);
    EXPECT_THROW(copy.asList(), orvo::VariantTypeException);
    EXPECT_TRUE(copy.isEmpty());
}

TEST(Variant, StringValuesKeepEveryCharacter)
{
    const String texts[] = {String(), String(L"abc"), String(L"x\0y", 3),
                            String(L"\u00E9\U0001F600 and enough text to need a buffer of its own")};
    for (const String& text : texts) {
        SCOPED_TRACE(orvo::ToUtf8(text));
        const Variant v(text);
        Variant copy(v);
        const Variant moved(std::move(copy));
        EXPECT_EQ(v.type(), Type::String);
        EXPECT_EQ(v.toString(), text);
        EXPECT_EQ(v.toString().length(), text.length());
        EXPECT_EQ(moved.toString(), text);
        EXPECT_EQ(v.toUtf8String(), orvo::ToUtf8(text));
        EXPECT_EQ(v, moved);
        EXPECT_EQ(v.compare(moved), 0);
    }
}

TEST(Variant, ConversionTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* name;
        Variant v;
        bool boolOk;
        bool b;
        bool intOk;
        std::int32_t i;
        double d;
        const wchar_t* text; // null: toString fails
    } cases[] = {
        {"bool", Variant(true), true, true, true, 1, 1.0, L"1"},
        {"int", Variant(std::int32_t(-5)), true, true, true, -5, -5.0, L"-5"},
        {"uint", Variant(std::uint32_t(4000000000u)), true, true, true, std::int32_t(4000000000u), 4e9, L"4000000000"},
        {"int64 low bits", Variant(std::int64_t(0x100000002LL)), true, true, true, 2, 4294967298.0, L"4294967298"},
        {"double", Variant(-2.7), true, true, true, -2, -2.7, L"-2.7"},
        {"nan is true", Variant(nan), true, true, true, 0, nan, L"nan"},
        {"float", Variant(0.1f), true, true, true, 0, double(0.1f), L"0.1"},
        {"hex word", Variant(Type::HexWordB, 0xABCu), false, false, false, 0, 0.0, L"ABC"},
        {"colour", Variant(Type::Colour, 0x80FF0000u), false, false, true, std::int32_t(0x800000FFu), double(0x800000FFu),
         L"#800000FF"},
        {"string hex", Variant(L"0x1F"), true, false, true, 31, 0.0, L"0x1F"},
        {"string word", Variant(L"yes"), true, true, false, 0, 0.0, L"yes"},
        {"utf8 number", Variant(std::string("2.5")), true, true, true, 2, 2.5, L"2.5"},
        {"bytes", Variant(std::vector<std::uint8_t>{'1'}), true, true, true, 1, 1.0, L"1"},
        {"handle", Variant(Type::Handle, 0x1Au), true, true, true, 26, 26.0, L"0x1A"},
        {"empty", Variant(), false, false, false, 0, 0.0, nullptr},
        {"null", Variant::null(), false, false, false, 0, 0.0, nullptr},
        {"font", Variant(Type::Font, std::make_unique<FakeGui>(1)), false, false, false, 0, 0.0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = !c.boolOk;
        EXPECT_EQ(c.v.toBool(&ok), c.b);
        EXPECT_EQ(ok, c.boolOk);
        ok = !c.intOk;
        EXPECT_EQ(c.v.toInt(&ok), c.i);
        EXPECT_EQ(ok, c.intOk);
        bool textOk = c.text == nullptr;
        const String text = c.v.toString(&textOk);
        EXPECT_EQ(textOk, c.text != nullptr);
        EXPECT_EQ(text, String(c.text ? c.text : L""));
        if (std::isnan(c.d)) {
            EXPECT_TRUE(std::isnan(c.v.toDouble()));
        } else if (c.intOk || c.boolOk) {
            EXPECT_DOUBLE_EQ(c.v.toDouble(&ok), c.d);
        }
    }
}

TEST(Variant, NumberTextsAndWideConversions)
{
    EXPECT_EQ(Variant(2.0).toString(), String(L"2"));
    EXPECT_EQ(Variant(2.5).toString(), String(L"2.5"));
    EXPECT_EQ(Variant(1e20).toString(), String(L"1e+20"));
    EXPECT_EQ(Variant(-0.0).toString(), String(L"0"));
    EXPECT_EQ(Variant(1234567.5).toString(), String(L"1.23457e+06"));
    EXPECT_EQ(Variant(1234567.0).toUtf8String(), "1.23457e+06"); // no integral shortcut here
    EXPECT_EQ(Variant(3e9).toInt(), std::numeric_limits<std::int32_t>::max()); // saturates, no wrap

    EXPECT_EQ(Variant(std::int32_t(-1)).toUInt64(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(Variant(std::uint32_t(4000000000u)).toInt64(), 4000000000LL);
    EXPECT_EQ(Variant(L"0x10").toInt64(), 16);
    EXPECT_EQ(Variant(L"-5").toInt64(), -5);
    EXPECT_EQ(Variant(-7.9).toInt64(), -7);
    EXPECT_EQ(Variant(Type::HexWordA, 5).toInt64(), 0);
    EXPECT_THROW(Variant(L"abc").toInt64(), orvo::BadStringConversion);
    EXPECT_THROW(Variant(L"abc").toFloat(), orvo::BadStringConversion);
    EXPECT_THROW(Variant(L"abc").toInt(), orvo::BadStringConversion);
    EXPECT_FLOAT_EQ(Variant(L"1.5").toFloat(), 1.5f);

    bool ok = true;
    EXPECT_EQ(Variant(VariantList{Variant(true)}).toInt(&ok), 0);
    EXPECT_TRUE(ok); // a list leaves the flag alone
    EXPECT_EQ(Variant(L"abc").toInt(&ok), 0);
    EXPECT_FALSE(ok);

    EXPECT_EQ(Variant(Type::Handle, 9).toHandle(), 9u);
    EXPECT_EQ(Variant(std::int32_t(-2)).toHandle(), 0xFFFFFFFEu);
    EXPECT_EQ(Variant(L"0x20").toHandle(), 32u);
    EXPECT_EQ(Variant(L"junk").toHandle(), 0u);
    EXPECT_EQ(Variant().toHandle(), 0u);

    EXPECT_EQ(Variant(String(L"\u00E9")).toUtf8String(), "\xC3\xA9");
    EXPECT_EQ(Variant(std::string("\xC3\xA9")).toString(), String(L"\u00E9"));
    EXPECT_EQ(Variant(Type::Colour, 0x80FF0000u).toUtf8String(), "#800000FF");
    EXPECT_TRUE(Variant().toUtf8String(&ok).empty());
    EXPECT_FALSE(ok);
}

TEST(Variant, ColourRoundTrip)
{
    const Variant c(Type::Colour, 0x80FF0000u); // alpha 0x80, blue 0xFF (0xAABBGGRR)
    EXPECT_EQ(c.toString(), String(L"#800000FF"));
    bool ok = false;
    const orvo::VariantColour rgba = Variant(c.toString()).toColour(&ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(rgba, (orvo::VariantColour{0, 0, 0xFF, 0x80}));
    EXPECT_EQ(c.toColour(&ok), (orvo::VariantColour{0, 0, 0xFF, 0x80}));
    EXPECT_EQ(Variant(L"800000FF").toColour(&ok), orvo::VariantColour{});
    EXPECT_FALSE(ok);
    Variant s;
    s.setColour(0x11223344u);
    EXPECT_EQ(s, Variant(Type::Colour, 0x11223344u));
    EXPECT_EQ(s.toColour(), (orvo::VariantColour{0x44, 0x33, 0x22, 0x11}));
}

TEST(Variant, ToListParsesArrayTexts)
{
    const VariantList list = Variant(L"[1, \"a\"]").toList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].type(), Type::UInt64);
    EXPECT_EQ(list[1].toString(), String(L"a"));
    EXPECT_TRUE(Variant(L"{\"a\": 1}").toList().empty());
    EXPECT_TRUE(Variant(std::int32_t(3)).toList().empty());
}

TEST(Variant, Equality)
{
    const Variant font(Type::Font, std::make_unique<FakeGui>(1));
    const Variant bitmap(Type::Bitmap, std::make_unique<FakeGui>(1));
    const struct
    {
        const char* name;
        Variant a;
        Variant b;
        bool equal;
    } cases[] = {
        {"empty empty", Variant(), Variant(), true},
        {"null empty", Variant::null(), Variant(), false},
        {"int double", Variant(std::int32_t(2)), Variant(2.0), true},
        {"int -1 all bits", Variant(std::int32_t(-1)), Variant(std::numeric_limits<std::uint64_t>::max()), true},
        {"nan", Variant(std::nan("")), Variant(std::nan("")), false},
        {"bool int", Variant(true), Variant(std::int32_t(1)), true},
        {"string utf8", Variant(String(L"\u00E9")), Variant(std::string("\xC3\xA9")), true},
        {"int string", Variant(std::int32_t(5)), Variant(L"5"), true},
        {"colour alpha differs", Variant(Type::Colour, 0x01000000u), Variant(Type::Colour, 0x02000000u), false},
        {"fonts", font, Variant(Type::Font, std::make_unique<FakeGui>(1)), true},
        {"fonts differ", font, Variant(Type::Font, std::make_unique<FakeGui>(2)), false},
        {"font string", font, Variant(L"x"), false},
        {"bitmap itself", bitmap, bitmap, false},
        {"bytes", Variant(std::vector<std::uint8_t>{1, 2}), Variant(std::vector<std::uint8_t>{1, 2}), true},
        {"bytes string", Variant(std::vector<std::uint8_t>{'a'}), Variant(L"a"), false},
        {"maps", Variant(VariantMap{{String(L"a"), Variant(true)}}), Variant(VariantMap{{String(L"a"), Variant(1.0)}}), true},
        {"lists differ", Variant(VariantList{Variant(true)}), Variant(VariantList{}), false},
        {"handles", Variant(Type::Handle, 3), Variant(Type::Handle, 3), true},
        {"hex word b", Variant(Type::HexWordB, 10), Variant(L"A"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
    }
}

TEST(Variant, Ordering)
{
    const struct
    {
        const char* name;
        Variant a;
        Variant b;
        int order;
    } cases[] = {
        {"empty empty", Variant(), Variant(), 0},
        {"empty first", Variant(), Variant::null(), -1},
        {"empty last", Variant(false), Variant(), 1},
        {"negative before unsigned", Variant(std::int32_t(-5)), Variant(std::uint32_t(3)), -1},
        {"int64 before big uint64", Variant(std::int64_t(-1)), Variant(std::uint64_t(1) << 63), -1},
        {"big uint64 after int64 max", Variant(std::uint64_t(1) << 63), Variant(std::numeric_limits<std::int64_t>::max()), 1},
        {"double", Variant(1.5), Variant(std::int32_t(2)), -1},
        {"nan", Variant(std::nan("")), Variant(1.0), 1},
        {"prefix first", Variant(L"ab"), Variant(std::string("abc")), -1},
        {"utf16 units", Variant(String(L"\U0001F600")), Variant(String(L"\uFFFF")), -1},
        {"colour ignores alpha", Variant(Type::Colour, 0xFF000001u), Variant(Type::Colour, 0x00000001u), 0},
        {"colour red low", Variant(Type::Colour, 0x00000002u), Variant(Type::Colour, 0x00010000u), -1},
        {"bytes", Variant(std::vector<std::uint8_t>{0x80}), Variant(std::vector<std::uint8_t>{0x7F, 1}), 1},
        {"maps by key", Variant(VariantMap{{String(L"a"), Variant(true)}}), Variant(VariantMap{{String(L"b"), Variant(false)}}), -1},
        {"map runs out", Variant(VariantMap{}), Variant(VariantMap{{String(L"a"), Variant()}}), -1},
        {"lists", Variant(VariantList{Variant(std::int32_t(1)), Variant(std::int32_t(2))}), Variant(VariantList{Variant(std::int32_t(1))}), 1},
        {"int string", Variant(std::int32_t(10)), Variant(L"9"), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.compare(c.b), c.order);
        EXPECT_EQ(c.a < c.b, c.order == -1);
    }
    const Variant bitmap(Type::Bitmap, std::make_unique<FakeGui>(1));
    EXPECT_EQ(bitmap.compare(Variant()), 1);
    EXPECT_THROW(bitmap.compare(Variant(true)), orvo::ComparisonException);
    EXPECT_THROW(Variant::null().compare(Variant(true)), orvo::ComparisonException);
    EXPECT_THROW(Variant(std::vector<std::uint8_t>{1}).compare(Variant(L"x")), orvo::ComparisonException);
}

TEST(Variant, JsonText)
{
    const Variant map(VariantMap{{String(L"b"), Variant(VariantList{Variant(true)})}, {String(L"a"), Variant(std::int32_t(1))}});
    EXPECT_EQ(map.toJson(), String(L"{\"a\":1,\"b\":[true]}"));
    EXPECT_EQ(map.toString(), map.toJson());
    EXPECT_EQ(Variant(std::int64_t(5)).toJson(), String(L"\"5\""));
    EXPECT_EQ(Variant(Type::Handle, 255).toJson(), String(L"0xFF"));
    EXPECT_EQ(Variant::null().toJson(), String(L"null"));
    EXPECT_EQ(Variant(Type::Colour, 0xFF0000FFu).toJson(), String(L"\"#FFFF0000\""));
    EXPECT_EQ(Variant(String(L"q\"b\\\t\u00E9\U0001F600")).toJson(), String(L"\"q\\\"b\\\\\\t\\u00E9\\uD83D\\uDE00\""));

    bool ok = true;
    EXPECT_TRUE(Variant(Type::Font, std::make_unique<FakeGui>(1)).toJson(&ok).empty());
    EXPECT_FALSE(ok);
    ok = true;
    const Variant nested(VariantList{Variant(std::int32_t(1)), Variant(Type::HexWordA, 2)});
    EXPECT_TRUE(nested.toJson(&ok).empty());
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_TRUE(Variant(std::numeric_limits<double>::infinity()).toJson(&ok).empty());
    EXPECT_FALSE(ok);
}

} // namespace
