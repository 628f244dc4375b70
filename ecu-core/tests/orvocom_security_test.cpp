#include "orvocom/orvocom_security.h"

#include "orvocom/orvocom_addressrange.h"
#include "orvocom/orvocom_kivarchive.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using orvocom::AddressRange;
using orvocom::EcuDataRef;
using orvocom::KivArchive;
using orvocom::Security;

TEST(Security, NewObjectIsNotSecurableAndNamesItsCharacters)
{
    Security s;
    EXPECT_FALSE(s.securable);
    for (std::size_t i = 0; i < Security::CharCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.chars[i].getName(), orvo::String("Security") + orvo::String(std::to_wstring(i)));
        EXPECT_EQ(s.chars[i].getObjectType(), orvocom::UndefinedId);
    }
}

TEST(Security, RoundTripsThroughTheDefinitionArchive)
{
    struct Case {
        const char* name;
        std::int32_t version;
        std::size_t bytes;
        bool keepsExtension;
    };
    const Case cases[] = {
        {"newest", KivArchive::NewestVersion, 1 + 6 * 10, true},
        {"before address extensions", 32, 1 + 6 * 8, false},
        {"old 16-bit form", 16, 1 + 6 * 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Security s;
        s.securable = true;
        for (std::size_t i = 0; i < Security::CharCount; ++i)
            s.chars[i].setDataRef(EcuDataRef{std::uint32_t(0x1200 + i), i % 2 ? 2u : 1u, std::uint16_t(c.keepsExtension ? i : 0)});
        KivArchive out;
        out.startMemoryWrite(c.version);
        s.serialize(out);
        ASSERT_EQ(out.content().size(), c.bytes);
        EXPECT_EQ(out.content()[0], 1);
        EXPECT_TRUE(out.warnings().empty());

        Security t;
        KivArchive in;
        in.startMemoryRead(out.content(), c.version);
        t.serialize(in);
        EXPECT_TRUE(t.securable);
        for (std::size_t i = 0; i < Security::CharCount; ++i)
            EXPECT_EQ(t.chars[i].dataRef(), s.chars[i].dataRef());
    }
}

TEST(Security, ShortOrUnwritableDataIsAnArchiveError)
{
    Security s;
    s.securable = true;
    KivArchive out;
    out.startMemoryWrite();
    s.serialize(out);
    KivArchive in;
    in.startMemoryRead(std::span(out.content().data(), out.content().size() - 1));
    Security t;
    EXPECT_THROW(t.serialize(in), orvo::ArchiveReadFailException);

    s.chars[2].setDataRef(EcuDataRef{0x10, 4, 0});
    KivArchive old;
    old.startMemoryWrite(10);
    EXPECT_THROW(s.serialize(old), orvo::ArchiveException);

    s.chars[2].setDataRef(EcuDataRef{0x10, 4, 3});
    KivArchive early;
    early.startMemoryWrite(30);
    s.serialize(early);
    ASSERT_EQ(early.warnings().size(), 1u);
    EXPECT_EQ(early.warnings()[0], orvo::String("Address extension can't be stored in KIV versions prior to 3.32"));
}

TEST(AddressRange, Overlaps)
{
    struct Case {
        const char* name;
        AddressRange a, b;
        bool overlap;
    };
    const Case cases[] = {
        {"same bytes", {0x100, 4, 0}, {0x100, 4, 0}, true},
        {"other tag", {0x100, 4, 0}, {0x100, 4, 1}, false},
        {"share last and first byte", {0x100, 4, 0}, {0x103, 4, 0}, true},
        {"touch only", {0x100, 4, 0}, {0x104, 4, 0}, false},
        {"size 0", {0x100, 0, 0}, {0x100, 4, 0}, false},
        {"no address", {0xFFFFFFFF, 4, 0}, {0, 0xFFFFFFFF, 0}, false},
        {"inside", {0x100, 0x100, 0}, {0x180, 1, 0}, true},
        {"top of memory does not wrap", {0xFFFFFFF0, 0x20, 0}, {0x5, 4, 0}, false},
        {"top of memory", {0xFFFFFFF0, 0x20, 0}, {0xFFFFFFF8, 4, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.overlaps(c.b), c.overlap);
        EXPECT_EQ(c.b.overlaps(c.a), c.overlap);
        EXPECT_EQ(AddressRange::overlapsAny(c.a, {AddressRange{0x9000, 1, 7}, c.b}), c.overlap);
    }
    EXPECT_FALSE(AddressRange::overlapsAny(AddressRange{0, 10, 0}, {}));
}

TEST(AddressRange, ObjectUsesItsWholeByteSize)
{
    orvocom::SecurityChar c;
    c.setDataRef(EcuDataRef{0x200, 2, 1});
    EXPECT_TRUE(orvocom::EcuObject::overlapsAny(c, {AddressRange{0x201, 1, 1}}));
    EXPECT_FALSE(orvocom::EcuObject::overlapsAny(c, {AddressRange{0x201, 1, 0}}));
    EXPECT_FALSE(orvocom::EcuObject::overlapsAny(c, {AddressRange{0x202, 1, 1}}));
}

struct CharVisitor : orvo::Visitor, orvo::VTarget<orvocom::SecurityChar>, orvo::VTarget<orvocom::KivItem>
{
    int visit(orvocom::SecurityChar&) override { return 6; }
    int visit(orvocom::KivItem&) override { return 1; }
};

struct MetaVisitor : orvo::Visitor, orvo::VTarget<orvocom::MetaObject>
{
    int visit(orvocom::MetaObject&) override { return 99; }
};

TEST(Security, VisitorsAndClones)
{
    Security s;
    CharVisitor cv;
    MetaVisitor mv;
    orvo::Visitor none;
    EXPECT_EQ(s.chars[0].accept(cv), 6);
    EXPECT_EQ(s.chars[0].accept(mv), 99);
    EXPECT_THROW(s.chars[0].accept(none), std::bad_cast);
    s.chars[1].setDataRef(EcuDataRef{5, 1, 0});
    std::unique_ptr<orvocom::SecurityChar> copy(s.chars[1].clone());
    EXPECT_EQ(copy->getName(), orvo::String("Security1"));
    EXPECT_TRUE(copy->getUnits(nullptr).isEmpty());
    EXPECT_EQ(&copy->getBaseUnits(), &s.chars[0].getUnits(nullptr));
    EXPECT_EQ(copy->dataRef(), s.chars[1].dataRef());
}

} // namespace
