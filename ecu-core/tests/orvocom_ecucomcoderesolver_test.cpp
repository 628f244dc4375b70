#include "orvocom/orvocom_ecucomcoderesolver.h"

#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_parameter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using orvocom::ComCodeResolution;
using orvocom::EcuComCode;
using orvocom::EcuComCodeResolver;
using orvocom::EcuDataRef;
using orvocom::Kiv;
using orvocom::Parameter;

EcuComCode code(std::uint32_t address, std::uint32_t size)
{
    return EcuComCode::fromDataRef(EcuDataRef{address, size, 0});
}

struct Channels
{
    explicit Channels(std::int32_t endian)
    {
        kiv->setEndianMode(endian);
        // Added before the one at the code's address, so only the move brings that one first.
        before = add(L"before", 0x0FFE, 4);
        wide = add(L"wide", 0x1000, 4);
        add(L"elsewhere", 0x2000, 2);
    }
    Parameter* add(const wchar_t* name, std::uint32_t address, std::uint32_t size)
    {
        return static_cast<Parameter*>(kiv->addItem(std::make_unique<Parameter>(nullptr, name, EcuDataRef{address, size, 0})));
    }
    orvo::RefCountedGuardedPtr<Kiv> kiv{new Kiv};
    Parameter* before = nullptr;
    Parameter* wide = nullptr;
};

TEST(EcuComCodeResolver, TheObjectAtTheAddressLeadsAndPacksFollowTheByteOrder)
{
    struct Case
    {
        std::int32_t endian;
        std::uint16_t widePack;
        std::uint16_t beforePack;
    } cases[] = {
        // "before" covers 0x0FFE..0x1001: the code's bytes are its bytes 2 and 3 from the start.
        {1, 0x0403, 0x040C},
        {2, 0x040C, 0x0403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endian);
        Channels d(c.endian);
        EcuComCodeResolver resolver(code(0x1000, 2), *d.kiv);
        resolver.resolve();
        ASSERT_EQ(resolver.resolved().size(), 2u);
        EXPECT_EQ(resolver.resolved()[0].object, d.wide);
        EXPECT_EQ(resolver.resolved()[0].pack, c.widePack);
        EXPECT_EQ(resolver.resolved()[1].object, d.before);
        EXPECT_EQ(resolver.resolved()[1].pack, c.beforePack);
        EXPECT_EQ(resolver.objects(), (std::vector<orvocom::EcuObject*>{d.wide, d.before}));
    }
}

TEST(EcuComCodeResolver, OneByteInsideAChannelEmptyCodesAndOtherByteOrders)
{
    Channels d(2);
    const ComCodeResolution middle(code(0x2001, 1), *d.kiv);
    ASSERT_EQ(middle.entries().size(), 1u);
    EXPECT_EQ(middle.entries()[0].pack, 0x0201) << "the last byte of a big-endian value is its lowest";

    const ComCodeResolution none(EcuComCode(), *d.kiv);
    EXPECT_TRUE(none.entries().empty());

    // Longer objects mark at most their first eight bytes.
    EcuComCodeResolver resolver(code(0x1000, 2), *d.kiv);
    EXPECT_EQ(resolver.makeBytePack(code(0x1000, 16)), 0x1000) << "the code holds its bytes 15 and 14";
    EXPECT_EQ(resolver.makeBytePack(code(0x0FF9, 8)), 0x0801) << "only its last, lowest byte is inside";

    d.kiv->setEndianMode(0);
    try {
        ComCodeResolution failed(code(0x1000, 2), *d.kiv);
        FAIL() << "an unknown byte order resolves nothing";
    } catch (const orvo::Exception& e) {
        EXPECT_EQ(e.message(), L"EcuComCodeResolver::makeBytePack: Unsupported Endian Mode");
    }
}

TEST(EcuComCodeResolver, EditorsRemoveTheFirstEntryOfAnObject)
{
    Channels d(1);
    ComCodeResolution resolution(code(0x1000, 2), *d.kiv);
    resolution.removeObject(nullptr);
    resolution.removeObject(d.kiv->getParameter(2));
    ASSERT_EQ(resolution.entries().size(), 2u);
    resolution.removeObject(d.wide);
    ASSERT_EQ(resolution.entries().size(), 1u);
    EXPECT_EQ(resolution.entries()[0].object, d.before);
    EXPECT_EQ(resolution.code(), code(0x1000, 2));
}

} // namespace
