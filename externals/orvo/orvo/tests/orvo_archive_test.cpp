#include "orvo/orvo_archive.h"

#include "orvo/orvo_stringtoint.h"
#include "orvo/orvo_tstream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace demo {
enum class Colour { Red = 1, Green = 2, Blue = 7 };
inline std::span<const orvo::ArchiveEnumName<Colour>> archiveEnumNames(Colour)
{
    static const orvo::ArchiveEnumName<Colour> names[] = {
        {Colour::Red, L"red"}, {Colour::Green, L"green"}, {Colour::Blue, L"blue"}};
    return names;
}
} // namespace demo

namespace {

using orvo::Archive;
using orvo::String;

std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s.push_back(static_cast<char>(b));
    return s;
}

// One of every kind the archive stores; serialize() is the symmetric routine under test.
struct AllValues
{
    bool b = false;
    char c = 0;
    signed char sc = 0;
    unsigned char uc = 0;
    short s = 0;
    unsigned short us = 0;
    int i = 0;
    unsigned int ui = 0;
    long long ll = 0;
    unsigned long long ull = 0;
    long l = 0;
    unsigned long ul = 0;
    float f = 0;
    double d = 0;
    long double ld = 0;
    String text;
    std::wstring wide;
    std::string utf8;
    demo::Colour colour = demo::Colour::Red;
    std::vector<int> list;
    std::map<String, double> map;
    std::vector<std::vector<String>> nested;

    void serialize(Archive& ar)
    {
        ar.serialize(b);
        ar.serialize(c);
        ar.serialize(sc);
        ar.serialize(uc);
        ar.serialize(s);
        ar.serialize(us);
        ar.serialize(i);
        ar.serialize(ui);
        ar.serialize(ll);
        ar.serialize(ull);
        ar.serialize(l);
        ar.serialize(ul);
        ar.serialize(f);
        ar.serialize(d);
        ar.serialize(ld);
        ar.serialize(text);
        ar.serialize(wide);
        ar.serialize(utf8);
        orvo::serializeValue(ar, colour);
        orvo::serializeValue(ar, list);
        orvo::serializeValue(ar, map);
        orvo::serializeValue(ar, nested);
    }
};

AllValues extremes()
{
    AllValues v;
    v.b = true;
    v.c = 'A';
    v.sc = -128;
    v.uc = 255;
    v.s = -32768;
    v.us = 65535;
    v.i = std::numeric_limits<int>::min();
    v.ui = 0xFFFFFFFFu;
    v.ll = std::numeric_limits<long long>::min();
    v.ull = std::numeric_limits<unsigned long long>::max();
    v.l = 0x123456789ALL; // does not fit 32 bits
    v.ul = 0xFEDCBA9876543210ULL;
    v.f = 0.1f;
    v.d = 1.0 / 3.0;
    v.ld = -0.15625L;
    v.text = String(L"Gr\u00fc\u00dfe \u20ac \U0001F600");
    v.wide = L"\u0416\u0436";
    v.utf8 = std::string("caf\xc3\xa9\0x", 7);
    v.colour = demo::Colour::Blue;
    v.list = {3, -1, 0};
    v.map = {{String(L"a"), 2.5}, {String(L"b"), -0.0}};
    v.nested = {{}, {String(L"x"), String()}};
    return v;
}

void expectEqual(const AllValues& a, const AllValues& e)
{
    EXPECT_EQ(a.b, e.b);
    EXPECT_EQ(a.c, e.c);
    EXPECT_EQ(a.sc, e.sc);
    EXPECT_EQ(a.uc, e.uc);
    EXPECT_EQ(a.s, e.s);
    EXPECT_EQ(a.us, e.us);
    EXPECT_EQ(a.i, e.i);
    EXPECT_EQ(a.ui, e.ui);
    EXPECT_EQ(a.ll, e.ll);
    EXPECT_EQ(a.ull, e.ull);
    EXPECT_EQ(a.l, e.l);
    EXPECT_EQ(a.ul, e.ul);
    EXPECT_EQ(a.f, e.f);
    EXPECT_EQ(a.d, e.d);
    EXPECT_EQ(a.ld, e.ld);
    EXPECT_EQ(a.text, e.text);
    EXPECT_EQ(a.wide, e.wide);
    EXPECT_EQ(a.utf8, e.utf8);
    EXPECT_EQ(a.colour, e.colour);
    EXPECT_EQ(a.list, e.list);
    EXPECT_EQ(a.map, e.map);
    EXPECT_EQ(a.nested, e.nested);
}

std::string store(AllValues v, std::uint32_t mode)
{
    std::ostringstream out;
    Archive ar(out, Archive::Save | mode);
    v.serialize(ar);
    return out.str();
}

AllValues load(const std::string& data, std::uint32_t mode)
{
    std::istringstream in(data);
    Archive ar(in, Archive::Load | mode);
    AllValues v;
    v.serialize(ar);
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof()) << "data left after the last value";
    return v;
}

struct ModeCase
{
    const char* name;
    std::uint32_t mode;
};
const ModeCase kModes[] = {{"binary", 0}, {"text", Archive::Text}};

TEST(Archive, EveryValueKindRoundTripsInBinaryAndText)
{
    for (const auto& m : kModes) {
        SCOPED_TRACE(m.name);
        for (const AllValues& v : {AllValues{}, extremes()}) {
            expectEqual(load(store(v, m.mode), m.mode), v);
        }
    }
}

TEST(Archive, FloatSpecialsRoundTripInText)
{
    for (double d : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 1e300,
                     1e-300, 0.1}) {
        std::ostringstream out;
        Archive w(out, Archive::Save | Archive::Text);
        w.serialize(d);
        std::istringstream in(out.str());
        Archive r(in, Archive::Load | Archive::Text);
        double back = 0;
        r.serialize(back);
        EXPECT_EQ(back, d);
    }
    std::ostringstream out;
    Archive w(out, Archive::Save | Archive::Text);
    double nan = std::numeric_limits<double>::quiet_NaN();
    w.serialize(nan);
    std::istringstream in(out.str());
    Archive r(in, Archive::Load | Archive::Text);
    double back = 0;
    r.serialize(back);
    EXPECT_TRUE(std::isnan(back));
}

TEST(Archive, BinaryLayoutIsLittleEndianWithNativeStrings)
{
    std::ostringstream out;
    Archive ar(out, Archive::Save);
    int i = 0x01020304;
    bool b = true;
    String empty;
    String a(L"A");
    long l = -2;
    long double ld = 1.5L;
    ar.serialize(i);
    ar.serialize(b);
    ar.serialize(empty);
    ar.serialize(a);
    ar.serialize(l);
    ar.serialize(ld);
    const std::string expected = bytes({4, 3, 2, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 'A', 0}) +
                                 bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) +
                                 bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x3F});
    EXPECT_EQ(out.str(), expected);
}

TEST(Archive, ReadsEightBitNativeStrings)
{
    // An 8-bit string holds ANSI (Windows-1252) bytes: 0x80 is the euro sign.
    std::istringstream in(bytes({3, 0, 0, 0, 0, 'h', 'i', 0x80}));
    Archive ar(in, Archive::Load);
    String text;
    ar.serialize(text);
    EXPECT_EQ(text, String(L"hi\u20ac"));
}

TEST(Archive, EightBitFormLosesWhatAnsiCannotHold)
{
    std::ostringstream out;
    Archive w(out, Archive::Save);
    w.setWideFlag(0);
    String text(L"\u0416A");
    w.serialize(text);
    std::istringstream in(out.str());
    Archive r(in, Archive::Load);
    String back;
    r.serialize(back);
    EXPECT_EQ(back.length(), 2u);
    EXPECT_NE(back, text);
    EXPECT_EQ(back[1], L'A');
}

TEST(Archive, CodePageStringFormRoundTrips)
{
    for (unsigned cp : {65001u, 1200u, 1201u}) {
        SCOPED_TRACE(cp);
        std::ostringstream out;
        // Same fields as the stream constructor, in the code-page form.
        struct CpArchive : Archive
        {
            CpArchive(std::ostream* o, std::istream* i, unsigned cp, std::uint32_t mode) : Archive(mode, 1)
            {
                m_out = o;
                m_in = i;
                setCodePage(cp);
            }
        };
        String text(L"\u00e9\u0416\U0001F600");
        text += wchar_t(0);
        text += L"z";
        CpArchive cw(&out, nullptr, cp, Archive::Save);
        cw.serialize(text);
        std::istringstream in(out.str());
        CpArchive cr(nullptr, &in, cp, Archive::Load);
        String back;
        cr.serialize(back);
        EXPECT_EQ(back, text);
    }
}

TEST(Archive, TextFormsOfValues)
{
    struct Case
    {
        const char* name;
        std::function<void(Archive&)> write;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"unsigned char is a number", [](Archive& a) { unsigned char v = 65; a.serialize(v); }, L"65"},
        {"char is the character", [](Archive& a) { char v = 'A'; a.serialize(v); }, L"A"},
        {"bool", [](Archive& a) { bool v = true; a.serialize(v); }, L"1"},
        {"double 2", [](Archive& a) { double v = 2.0; a.serialize(v); }, L"2"},
        {"double 0.1", [](Archive& a) { double v = 0.1; a.serialize(v); }, L"0.1"},
        {"float 2.5", [](Archive& a) { float v = 2.5f; a.serialize(v); }, L"2.5"},
        {"negative", [](Archive& a) { short v = -12; a.serialize(v); }, L"-12"},
        {"enum by name", [](Archive& a) { auto v = demo::Colour::Green; orvo::serializeValue(a, v); }, L"green"},
        {"enum without name", [](Archive& a) { auto v = demo::Colour(5); orvo::serializeValue(a, v); }, L"5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        Archive w(out, Archive::Save | Archive::Text);
        c.write(w);
        std::istringstream in(out.str());
        Archive r(in, Archive::Load);
        String text;
        r.serialize(text);
        EXPECT_EQ(text, String(c.text));
    }
}

std::string textRecord(const wchar_t* text)
{
    std::ostringstream out;
    Archive w(out, Archive::Save);
    String s(text);
    w.serialize(s);
    return out.str();
}

TEST(Archive, ReadsTextIntegersInAnyBaseAndEmptyAsZero)
{
    struct Case
    {
        const wchar_t* text;
        long long expected;
    };
    const Case cases[] = {{L"", 0}, {L"42", 42}, {L"-7", -7}, {L"0x1F", 31}, {L"$10", 16},
                          {L"10h", 16}, {L"0b101", 5}, {L"b11", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(String(c.text).ToStdString());
        std::istringstream in(textRecord(c.text));
        Archive r(in, Archive::Load | Archive::Text);
        long long v = -99;
        r.serialize(v);
        EXPECT_EQ(v, c.expected);
    }
}

TEST(Archive, BadTextThrowsConversionAndArchiveStaysUsable)
{
    struct Case
    {
        const char* name;
        const wchar_t* text;
        std::function<void(Archive&)> read;
    };
    const Case cases[] = {
        {"int from letters", L"abc", [](Archive& a) { int v; a.serialize(v); }},
        {"unsigned char out of range", L"300", [](Archive& a) { unsigned char v; a.serialize(v); }},
        {"short out of range", L"-40000", [](Archive& a) { short v; a.serialize(v); }},
        {"double from letters", L"x1", [](Archive& a) { double v; a.serialize(v); }},
        {"bool from letters", L"maybe", [](Archive& a) { bool v; a.serialize(v); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(textRecord(c.text) + textRecord(L"5"));
        Archive r(in, Archive::Load | Archive::Text);
        EXPECT_THROW(c.read(r), orvo::BadStringConversion);
        int next = 0;
        r.serialize(next);
        EXPECT_EQ(next, 5);
    }
    std::istringstream in(textRecord(L"purple"));
    Archive r(in, Archive::Load | Archive::Text);
    auto colour = demo::Colour::Red;
    EXPECT_THROW(orvo::serializeValue(r, colour), orvo::ArchiveCorruptedException);
    EXPECT_EQ(colour, demo::Colour::Red);
}

TEST(Archive, EnumerationIsItsNumberInBinary)
{
    std::ostringstream out;
    Archive w(out, Archive::Save);
    auto colour = demo::Colour::Blue;
    orvo::serializeValue(w, colour);
    EXPECT_EQ(out.str(), bytes({7, 0, 0, 0}));
}

TEST(Archive, StringLengthGuard)
{
    for (std::uint32_t length : {0x8000000u, 0x8000001u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(length);
        std::string data(4, '\0');
        for (int k = 0; k < 4; ++k)
            data[k] = static_cast<char>(length >> (8 * k));
        data += bytes({1, 'a', 0});
        std::istringstream in(data);
        Archive r(in, Archive::Load);
        String text(L"old");
        if (length == 0x8000000u) {
            // Accepted as a length; the data then runs out.
            EXPECT_THROW(r.serialize(text), orvo::ArchiveReadFailException);
        } else {
            try {
                r.serialize(text);
                ADD_FAILURE() << "absurd length accepted";
            } catch (const orvo::ArchiveCorruptedException& e) {
                EXPECT_EQ(e.message(), String("Archive appears to be corrupted"));
            }
        }
        EXPECT_TRUE(text.empty());
    }
}

TEST(Archive, EveryTruncationRaisesReadFailure)
{
    for (const auto& m : kModes) {
        SCOPED_TRACE(m.name);
        const std::string full = store(extremes(), m.mode);
        for (std::size_t n = 0; n < full.size(); ++n) {
            std::istringstream in(full.substr(0, n));
            Archive r(in, Archive::Load | m.mode);
            AllValues v;
            try {
                v.serialize(r);
                ADD_FAILURE() << "prefix of " << n << " bytes loaded";
            } catch (const orvo::ArchiveReadFailException& e) {
                EXPECT_EQ(e.message(), String("Unexpected end of file or read failure"));
            }
        }
    }
}

TEST(Archive, ForgedContainerCountFailsOnMissingData)
{
    std::istringstream in(bytes({0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}));
    Archive r(in, Archive::Load);
    std::vector<int> list;
    EXPECT_THROW(orvo::serializeValue(r, list), orvo::ArchiveReadFailException);
}

TEST(Archive, FailedWriteThrows)
{
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    Archive w(out, Archive::Save);
    int v = 1;
    try {
        w.serialize(v);
        FAIL() << "write to a failed stream succeeded";
    } catch (const orvo::ArchiveWriteFailException& e) {
        EXPECT_EQ(e.message(), String("Failed writing to file"));
    }
}

TEST(Archive, StreamGettersThrowWithoutStream)
{
    Archive a(Archive::Load);
    int v = 0;
    try {
        a.serialize(v);
        FAIL();
    } catch (const orvo::ArchiveException& e) {
        EXPECT_EQ(e.message(), String("Attempted to get invalid input stream"));
    }
    Archive b(Archive::Save);
    try {
        b.serialize(v);
        FAIL();
    } catch (const orvo::ArchiveException& e) {
        EXPECT_EQ(e.message(), String("Attempted to get invalid output stream"));
    }
}

TEST(Archive, FileOpenFailuresNameThePath)
{
    struct FileArchive : Archive
    {
        using Archive::Archive;
        using Archive::openInputFile;
        using Archive::openOutputFile;
    };
    FileArchive r(Archive::Load);
    try {
        r.openInputFile(String(L"/nonexistent/in.bin"));
        FAIL();
    } catch (const orvo::ArchiveInvalidFileException& e) {
        EXPECT_EQ(e.message(), String(L"Failed to open \"/nonexistent/in.bin\" for reading"));
    }
    EXPECT_THROW(r.inputStream(), orvo::ArchiveException);
    FileArchive w(Archive::Save);
    try {
        w.openOutputFile(String(L"/nonexistent/out.bin"));
        FAIL();
    } catch (const orvo::ArchiveInvalidFileException& e) {
        EXPECT_TRUE(StartsWith(e.message(), String(L"Failed to open \"/nonexistent/out.bin\" for writing. Win32 last error: ")))
            << e.message();
    }
    EXPECT_THROW(w.outputStream(), orvo::ArchiveException);
}

// ---------------------------------------------------------------------------------------------
// Scopes

// Records the structure calls; elements and attributes exist while `present` says so.
class RecordingArchive : public Archive
{
public:
    explicit RecordingArchive(std::uint32_t mode = Archive::Load | Archive::Typed) : Archive(mode) {}

    bool beginElement(const wchar_t* name) override
    {
        log += L"<" + std::wstring(name);
        ++depth;
        return elementsLeft > 0 ? (--elementsLeft, true) : false;
    }
    void endElement() override
    {
        log += L">";
        --depth;
        if (throwOnEnd)
            throw std::runtime_error("end failed");
    }
    bool beginAttribute(const wchar_t* name) override
    {
        log += L"[" + std::wstring(name);
        ++depth;
        return attributePresent;
    }
    void endAttribute() override
    {
        log += L"]";
        --depth;
    }
    bool beginCData() override
    {
        log += L"{";
        ++depth;
        return true;
    }
    void endCData() override
    {
        log += L"}";
        --depth;
    }
    void readValue(int& v) override
    {
        if (failRead)
            throw orvo::ArchiveReadFailException();
        v = 11;
        log += L"i";
    }
    void writeValue(int) override
    {
        log += L"I";
    }
    void readString(String& s) override
    {
        if (failRead)
            throw orvo::ArchiveReadFailException();
        s = L"t";
    }

    std::wstring log;
    int depth = 0;
    int elementsLeft = 0;
    bool attributePresent = true;
    bool failRead = false;
    bool throwOnEnd = false;
};

TEST(ArchiveScopes, MissingElementEndsAtOnceAndOpenOneAtScopeEnd)
{
    RecordingArchive ar;
    {
        orvo::ArchiveElementScope missing(ar, L"a");
        EXPECT_FALSE(missing.isOpen());
        EXPECT_EQ(ar.log, L"<a>");
    }
    EXPECT_EQ(ar.log, L"<a>");
    ar.elementsLeft = 1;
    {
        orvo::ArchiveElementScope present(ar, String(L"b"));
        EXPECT_TRUE(present.isOpen());
        EXPECT_EQ(ar.log, L"<a><b");
    }
    EXPECT_EQ(ar.log, L"<a><b>");
    EXPECT_EQ(ar.depth, 0);
}

TEST(ArchiveScopes, AttributeEndsWhenMissingAndWhenValueThrows)
{
    RecordingArchive ar;
    int v = 5;
    ar.attributePresent = false;
    EXPECT_FALSE(ar.serializeAttribute(L"x", v));
    EXPECT_EQ(v, 5) << "a missing attribute leaves the value";
    ar.attributePresent = true;
    EXPECT_TRUE(ar.serializeAttribute(L"y", v));
    EXPECT_EQ(v, 11);
    ar.failRead = true;
    EXPECT_THROW(ar.serializeAttribute(L"z", v), orvo::ArchiveReadFailException);
    EXPECT_EQ(ar.log, L"[x][yi][z]");
    EXPECT_EQ(ar.depth, 0);
}

TEST(ArchiveScopes, ElementTextPairsCDataOnTheExceptionPath)
{
    RecordingArchive ar;
    ar.elementsLeft = 2;
    String text;
    EXPECT_TRUE(ar.serializeElement(L"e", text));
    EXPECT_EQ(text, String(L"t"));
    ar.failRead = true;
    EXPECT_THROW(ar.serializeElement(L"f", text), orvo::ArchiveReadFailException);
    EXPECT_FALSE(ar.serializeElement(L"g", text));
    EXPECT_EQ(ar.log, L"<e{}><f{}><g>");
    EXPECT_EQ(ar.depth, 0);
}

TEST(ArchiveScopes, FailingEndDuringUnwindingKeepsTheFirstError)
{
    RecordingArchive ar;
    ar.elementsLeft = 1;
    try {
        orvo::ArchiveElementScope scope(ar, L"a");
        ar.throwOnEnd = true;
        throw orvo::ArchiveReadFailException();
    } catch (const orvo::ArchiveReadFailException&) {
    }
    EXPECT_EQ(ar.log, L"<a>");
    ar.elementsLeft = 1;
    ar.log.clear();
    EXPECT_THROW({ orvo::ArchiveElementScope scope(ar, L"b"); }, std::runtime_error)
        << "outside unwinding the end's error passes";
}

TEST(ArchiveScopes, ElementIteratorEntersEachAndPairsEveryBegin)
{
    RecordingArchive ar;
    ar.elementsLeft = 3;
    orvo::ArchiveElementIterator it(ar, L"item");
    int seen = 0;
    while (it.next())
        ++seen;
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(it.count(), 3u);
    EXPECT_EQ(ar.log, L"<item><item><item><item>");
    EXPECT_EQ(ar.depth, 0);
}

TEST(ArchiveScopes, IteratorEndsOpenElementOnException)
{
    RecordingArchive ar;
    ar.elementsLeft = 5;
    try {
        orvo::ArchiveElementIterator it(ar, L"item");
        it.next();
        it.next();
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ar.depth, 0);
}

TEST(ArchiveScopes, TypedArchiveRoutesValuesToVirtualOperations)
{
    RecordingArchive loading;
    int v = 0;
    loading.serialize(v);
    EXPECT_EQ(v, 11);
    RecordingArchive saving(Archive::Save | Archive::Typed);
    saving.serialize(v);
    EXPECT_EQ(loading.log, L"i");
    EXPECT_EQ(saving.log, L"I");
}

TEST(ArchiveScopes, BaseArchiveSkipsStructure)
{
    std::ostringstream out;
    Archive w(out, Archive::Save);
    int v = 3;
    EXPECT_FALSE(w.serializeAttribute(L"a", v));
    EXPECT_FALSE(w.serializeChild(L"c", v));
    String text(L"x");
    EXPECT_FALSE(w.serializeElement(L"e", text));
    EXPECT_FALSE(w.isStructured());
    EXPECT_TRUE(out.str().empty());
}

// A minimal in-memory tree archive: text values, children entered per name in order.
class TreeArchive : public Archive
{
public:
    struct Node
    {
        std::wstring name;
        std::map<std::wstring, String> attributes;
        String text;
        std::vector<std::unique_ptr<Node>> children;
        std::map<std::wstring, std::size_t> entered;
    };

    explicit TreeArchive(std::uint32_t mode) : Archive(mode | Archive::Text)
    {
        m_stack.push_back(&root);
    }
    bool isStructured() const override
    {
        return true;
    }
    bool beginElement(const wchar_t* name) override
    {
        Node* parent = m_stack.back();
        Node* found = nullptr;
        if (parent && isStoring()) {
            parent->children.push_back(std::make_unique<Node>());
            found = parent->children.back().get();
            found->name = name;
        } else if (parent) {
            std::size_t skip = parent->entered[name]++;
            for (auto& c : parent->children)
                if (c->name == name && skip-- == 0) {
                    found = c.get();
                    break;
                }
        }
        m_stack.push_back(found);
        return found != nullptr;
    }
    void endElement() override
    {
        m_stack.pop_back();
    }
    bool beginAttribute(const wchar_t* name) override
    {
        m_attribute = name;
        return isStoring() || (m_stack.back() && m_stack.back()->attributes.count(name));
    }
    void endAttribute() override
    {
        m_attribute.clear();
    }
    void writeString(const String& text) override
    {
        if (m_attribute.empty())
            m_stack.back()->text = text;
        else
            m_stack.back()->attributes[m_attribute] = text;
    }
    void readString(String& text) override
    {
        text = m_attribute.empty() ? m_stack.back()->text : m_stack.back()->attributes.at(m_attribute);
    }
    std::size_t depth() const
    {
        return m_stack.size() - 1;
    }
    void rewind()
    {
        std::function<void(Node&)> reset = [&](Node& n) {
            n.entered.clear();
            for (auto& c : n.children)
                reset(*c);
        };
        reset(root);
        m_trackedIds.clear();
        m_trackedObjects.clear();
        m_lastId = 0;
        m_loading = true;
        m_flags |= Archive::Load;
    }

    Node root;

private:
    std::vector<Node*> m_stack;
    std::wstring m_attribute;
};

struct Part
{
    int value = 0;
};

struct Document
{
    std::vector<int> list;
    std::map<String, demo::Colour> colours;
    std::vector<std::vector<String>> nested;
    int kept = 42;
    Part owned;
    Part* ref = nullptr;

    void serialize(Archive& ar)
    {
        ar.serializeChild(L"list", list);
        ar.serializeChild(L"colours", colours);
        ar.serializeChild(L"nested", nested);
        ar.serializeAttribute(L"kept", kept);
        {
            orvo::ArchiveElementScope scope(ar, L"owned");
            if (scope.isOpen())
                ar.serializeTrackedObject(&owned);
        }
        orvo::ArchiveElementScope scope(ar, L"ref");
        if (scope.isOpen())
            ar.serializeTrackedPointer(ref);
    }
};

TEST(ArchiveStructured, ContainersAreItemElementsAndRoundTrip)
{
    TreeArchive ar(Archive::Save);
    Document doc;
    doc.list = {4, 5};
    doc.colours = {{String(L"sky"), demo::Colour::Blue}, {String(L"grass"), demo::Colour::Green}};
    doc.nested = {{String(L"a")}, {}};
    doc.ref = &doc.owned;
    doc.serialize(ar);
    EXPECT_EQ(ar.depth(), 0u);

    const auto& list = *ar.root.children.at(0);
    EXPECT_EQ(list.name, L"list");
    EXPECT_EQ(list.attributes.at(L"length"), String(L"2"));
    ASSERT_EQ(list.children.size(), 2u);
    EXPECT_EQ(list.children[1]->name, L"item");
    EXPECT_EQ(list.children[1]->text, String(L"5"));
    const auto& grass = *ar.root.children.at(1)->children.at(0);
    EXPECT_EQ(grass.children.at(0)->name, L"key");
    EXPECT_EQ(grass.children.at(0)->text, String(L"grass"));
    EXPECT_EQ(grass.children.at(1)->name, L"value");
    EXPECT_EQ(grass.children.at(1)->text, String(L"green"));
    EXPECT_EQ(ar.root.children.at(3)->attributes.at(L"id"), String(L"1"));
    EXPECT_EQ(ar.root.children.at(4)->attributes.at(L"id"), String(L"1"));

    ar.rewind();
    Document back;
    back.kept = 0;
    back.serialize(ar);
    EXPECT_EQ(ar.depth(), 0u);
    EXPECT_EQ(back.list, doc.list);
    EXPECT_EQ(back.colours, doc.colours);
    EXPECT_EQ(back.nested, doc.nested);
    EXPECT_EQ(back.kept, 42);
    EXPECT_EQ(back.ref, &back.owned);
}

TEST(ArchiveStructured, MissingMembersKeepTheirDefaults)
{
    TreeArchive ar(Archive::Load);
    Document doc;
    doc.list = {9};
    doc.serialize(ar);
    EXPECT_EQ(ar.depth(), 0u) << "every missing level was ended";
    EXPECT_EQ(doc.list, std::vector<int>{9});
    EXPECT_EQ(doc.kept, 42);
    EXPECT_EQ(doc.ref, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Byte-order marks

struct BomCase
{
    const char* name;
    std::string data;
    unsigned codePage;
    std::size_t position;
};

std::vector<BomCase> bomCases()
{
    return {
        {"utf-32 le", bytes({0xFF, 0xFE, 0, 0, 'x'}), 12000, 4},
        {"utf-16 le", bytes({0xFF, 0xFE, 0x41, 0}), 1200, 2},
        {"utf-16 le, stream ends in the longer mark", bytes({0xFF, 0xFE, 0}), 1200, 2},
        {"utf-16 be", bytes({0xFE, 0xFF, 0, 0x41}), 1201, 2},
        {"utf-32 be", bytes({0, 0, 0xFE, 0xFF}), 12001, 4},
        {"utf-8", bytes({0xEF, 0xBB, 0xBF, '<'}), 65001, 3},
        {"no mark", "<?xml", 28591, 0},
        {"partial utf-8", bytes({0xEF, 0xBB}), 28591, 0},
        {"empty", "", 28591, 0},
    };
}

TEST(ArchiveByteOrderMark, DetectsTheLongestMark)
{
    for (const auto& c : bomCases()) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.data);
        EXPECT_EQ(Archive::detectByteOrderMark(in), c.codePage);
        EXPECT_EQ(static_cast<std::size_t>(in.tellg()), c.position);

        orvo::TConstMemRefStream stream(c.data.data(), c.data.size());
        EXPECT_EQ(Archive::detectByteOrderMark(stream), c.codePage);
        EXPECT_EQ(stream.position(), c.position);
    }
}

TEST(ArchiveByteOrderMark, RefusesAStreamNotAtItsStart)
{
    const std::string data = bytes({0xEF, 0xBB, 0xBF, 'a', 'b'});
    std::istringstream in(data);
    in.seekg(1);
    EXPECT_THROW(Archive::detectByteOrderMark(in), orvo::ArchiveException);
    EXPECT_EQ(static_cast<std::size_t>(in.tellg()), 1u);

    orvo::TConstMemRefStream stream(data.data(), data.size());
    stream.seek(2, 0);
    try {
        Archive::detectByteOrderMark(stream);
        FAIL();
    } catch (const orvo::ArchiveException& e) {
        EXPECT_EQ(e.message(), String("Byte order mark may only be read when stream is at start position"));
    }
    EXPECT_EQ(stream.position(), 2u);
}

TEST(ArchiveByteOrderMark, WritesTheMarkOfTheCodePage)
{
    struct Case
    {
        unsigned codePage;
        std::string mark;
    };
    const Case cases[] = {{1200, bytes({0xFF, 0xFE})},         {1201, bytes({0xFE, 0xFF})},
                          {12000, bytes({0xFF, 0xFE, 0, 0})}, {12001, bytes({0, 0, 0xFE, 0xFF})},
                          {65001, bytes({0xEF, 0xBB, 0xBF})}, {28591, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        std::ostringstream out;
        Archive w(out, Archive::Save);
        w.setCodePage(c.codePage);
        w.writeByteOrderMark();
        EXPECT_EQ(out.str(), c.mark);
        std::istringstream in(out.str());
        EXPECT_EQ(Archive::detectByteOrderMark(in), c.codePage);
    }
    std::ostringstream out;
    Archive none(out, Archive::Save | Archive::NoByteOrderMark);
    none.setCodePage(65001);
    none.writeByteOrderMark();
    EXPECT_TRUE(out.str().empty());

    Archive other(out, Archive::Save);
    other.setCodePage(437);
    EXPECT_THROW(other.writeByteOrderMark(), orvo::ArchiveException);
    out << "x";
    other.setCodePage(65001);
    try {
        other.writeByteOrderMark();
        FAIL();
    } catch (const orvo::ArchiveException& e) {
        EXPECT_EQ(e.message(), String("Byte order mark may only be written when stream is at start position"));
    }
}

TEST(ArchiveText, DecodesByCodePage)
{
    EXPECT_EQ(Archive::decodeText({'A', 0, 0x16, 0x04}, 1200), String(L"A\u0416"));
    EXPECT_EQ(Archive::decodeText({0, 'A', 0x04, 0x16}, 1201), String(L"A\u0416"));
    EXPECT_EQ(Archive::decodeText({'a', 0x80}, 28591), String(L"a\u20ac"));
    EXPECT_EQ(Archive::decodeText({0xC3, 0xA9}, 65001), String(L"\u00e9"));
    EXPECT_THROW(Archive::decodeText({'a'}, 437), orvo::ArchiveException);
    std::istringstream in("rest of it");
    in.seekg(5);
    EXPECT_EQ(Archive::readAllText(in, 65001), String(L"of it"));
}

// ---------------------------------------------------------------------------------------------
// Tracked pointers

struct Node
{
    int value = 0;
};
struct Other
{
};

TEST(ArchiveTracked, ReferencesResolveToTheLoadedOwner)
{
    Node a, b;
    std::ostringstream out;
    {
        Archive w(out, Archive::Save);
        w.serializeTrackedObject(&a);
        w.serializeTrackedObject(&b);
        Node* ref = &b;
        Node* none = nullptr;
        w.serializeTrackedPointer(ref);
        w.serializeTrackedPointer(none);
    }
    EXPECT_EQ(out.str(), bytes({1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));

    Node a2, b2;
    std::istringstream in(out.str());
    Archive r(in, Archive::Load);
    r.serializeTrackedObject(&a2);
    r.serializeTrackedObject(&b2);
    Node* ref = nullptr;
    Node* none = &a2;
    r.serializeTrackedPointer(ref);
    r.serializeTrackedPointer(none);
    EXPECT_EQ(ref, &b2);
    EXPECT_EQ(none, nullptr);
}

TEST(ArchiveTracked, ErrorsCarryTheId)
{
    const std::string seven = bytes({7, 0, 0, 0});
    {
        std::istringstream in(seven);
        Archive r(in, Archive::Load);
        Node* p = reinterpret_cast<Node*>(&r);
        r.serializeTrackedPointer(p);
        EXPECT_EQ(p, nullptr) << "a reference before its owner is null";
    }
    {
        std::istringstream in(seven);
        Archive r(in, Archive::Load);
        Node* p = nullptr;
        try {
            r.serializeTrackedPointer(p, L"id", true);
            FAIL();
        } catch (const orvo::ArchivePointerNotFoundException& e) {
            EXPECT_EQ(e.message(), String("Pointer with id 7 not found."));
        }
    }
    {
        std::istringstream in(seven + seven);
        Archive r(in, Archive::Load);
        Node n1, n2;
        r.serializeTrackedObject(&n1);
        try {
            r.serializeTrackedObject(&n2);
            FAIL();
        } catch (const orvo::ArchiveExceptionDuplicatePtr& e) {
            EXPECT_EQ(e.message(), String("Duplicate pointer with id 7."));
        }
    }
    {
        std::istringstream in(seven + seven);
        Archive r(in, Archive::Load);
        Node n;
        r.serializeTrackedObject(&n);
        Other* o = nullptr;
        try {
            r.serializeTrackedPointer(o);
            FAIL();
        } catch (const orvo::ArchiveExceptionIncompatiblePtr& e) {
            EXPECT_EQ(e.message(), String("Incompatible pointer with id 7."));
        }
    }
}

TEST(ArchiveTracked, LoadedIdsRaiseTheNextId)
{
    std::istringstream in(bytes({5, 0, 0, 0}));
    std::ostringstream out;
    Archive r(in, Archive::Load);
    Node loaded, fresh;
    r.serializeTrackedObject(&loaded);
    // A copy keeps the tables; storing a new object there must not reuse id 5.
    struct Saver : Archive
    {
        Saver(const Archive& a, std::ostream& o) : Archive(a)
        {
            m_loading = false;
            m_out = &o;
        }
    } w(r, out);
    w.serializeTrackedObject(&fresh);
    w.serializeTrackedObject(&loaded);
    EXPECT_EQ(out.str(), bytes({6, 0, 0, 0, 5, 0, 0, 0}));
}

// ---------------------------------------------------------------------------------------------
// Flags, context, error signal

TEST(ArchiveMisc, FlagWordTextForm)
{
    static const orvo::ArchiveFlagName names[] = {{1, L"menu"}, {2, L"tools"}, {8, L"status"}};
    std::ostringstream out;
    Archive w(out, Archive::Save | Archive::Text);
    std::uint32_t word = 1 | 8 | 16;
    orvo::serializeFlags(w, word, names);

    std::istringstream in(out.str() + textRecord(L" tools |bogus| menu"));
    Archive r(in, Archive::Load | Archive::Text);
    std::uint32_t back = 0xFFFF;
    orvo::serializeFlags(r, back, names);
    EXPECT_EQ(back, 9u) << "unnamed bit 16 is not kept in the text form";
    orvo::serializeFlags(r, back, names);
    EXPECT_EQ(back, 3u);

    std::istringstream textIn(out.str());
    Archive asText(textIn, Archive::Load);
    String text;
    asText.serialize(text);
    EXPECT_EQ(text, String(L"menu|status"));
}

TEST(ArchiveMisc, ContextIsSearchedInnermostFirstAndNotCopied)
{
    Archive ar(Archive::Load);
    ar.pushContext(1);
    ar.pushContext(String(L"s"));
    ar.pushContext(2);
    ASSERT_NE(ar.findContext<int>(), nullptr);
    EXPECT_EQ(*ar.findContext<int>(), 2);
    EXPECT_EQ(*ar.findContext<String>(), String(L"s"));
    EXPECT_EQ(ar.findContext<double>(), nullptr);
    Archive copy(ar);
    EXPECT_EQ(copy.findContext<int>(), nullptr);
    ar.popContext();
    EXPECT_EQ(*ar.findContext<int>(), 1);
}

TEST(ArchiveMisc, CopiesShareTheErrorSignal)
{
    Archive ar(Archive::Load);
    Archive copy(ar);
    std::vector<String> seen;
    ar.errorSignal().connect([&seen](String& text) { seen.push_back(text); });
    copy.reportError(String(L"could not replace"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], String(L"could not replace"));
    EXPECT_FALSE(ar.createMemento());
}

} // namespace
