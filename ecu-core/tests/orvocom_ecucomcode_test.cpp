#include "orvocom/orvocom_ecucomcode.h"
#include "orvocom/orvocom_fieldcodec.h"
#include "orvocom/orvocom_invalidprotocolexception.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_protocolselection.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using orvocom::EcuComCode;
using orvocom::EcuDataRef;

TEST(EcuComCode, FromDataReferencesAndToAddressRanges)
{
    struct Case
    {
        std::uint32_t address;
        std::uint32_t size;
        std::uint8_t field;
        std::uint32_t byteSize;
    } cases[] = {{0x10, 3, 3, 3}, {0x10, 8, 5, 8}, {0x10, 16, 6, 16}, {0x10, 32, 7, 32}, {0xFFFFFFFF, 5, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const EcuComCode code = EcuComCode::fromDataRef(EcuDataRef{c.address, c.size, 7});
        EXPECT_EQ(code.sizeField(), c.field);
        EXPECT_EQ(code.byteSize(), c.byteSize);
        EXPECT_EQ(code.toAddressRange().addressExtension, 0);
    }
    EXPECT_TRUE(EcuComCode::fromDataRef(EcuDataRef{0xFFFFFFFF, 5, 0}).isEmpty());
    try {
        EcuComCode::fromDataRef(EcuDataRef{0x10, 5, 0});
        FAIL();
    } catch (const std::domain_error& e) {
        EXPECT_STREQ(e.what(), "EcuComCode::fromDataRef: Invalid size");
    }
    EcuComCode code;
    EXPECT_FALSE(code.setByteSize(7));
    EXPECT_TRUE(code.isEmpty());
}

TEST(EcuComCode, PackedForms)
{
    EcuComCode reg;
    reg.setCode16(0x7F05);
    EXPECT_TRUE(reg.isRegister());
    EXPECT_EQ(reg.address(), 5u);
    EXPECT_EQ(reg.byteSize(), 1u);
    EXPECT_EQ(reg.getCode16(), 0x7F05);
    EXPECT_EQ(reg.toAddressRange().address, 0xFFFFFFFFu);
    EXPECT_EQ(reg.toAddressRange().size, 1u);

    EcuComCode word;
    word.setCode16(0x2123);
    EXPECT_EQ(word.address(), 0x123u);
    EXPECT_EQ(word.byteSize(), 2u);
    word.setCode16(0);
    EXPECT_TRUE(word.isEmpty());
    bool ok = true;
    EXPECT_EQ(word.getCode16(&ok), 0);
    EXPECT_TRUE(ok); // the empty code leaves the flag

    EcuComCode wide;
    wide.setCode32(0x24000000u | 0x1234u | (1u << 29));
    EXPECT_EQ(wide.address(), 0x1234u);
    EXPECT_EQ(wide.sizeField(), 4);
    EXPECT_EQ(wide.furtherFlags(), 1);
    EXPECT_EQ(wide.getCode32(&ok), 0x24000000u | 0x1234u | (1u << 29));
    EXPECT_TRUE(ok);
    wide.setAddress(1u << 24);
    EXPECT_EQ(wide.getCode32(&ok) & 0xFFFFFF, 0u);
    EXPECT_FALSE(ok);

    const EcuComCode four = EcuComCode::fromDataRef(EcuDataRef{0x10, 4, 0});
    EXPECT_EQ(four.getCode16(&ok), 0x2010);
    EXPECT_FALSE(ok);
    EcuComCode mid;
    mid.setCode24(0x021234u | (3u << 21));
    EXPECT_EQ(mid.address(), 0x1234u);
    EXPECT_EQ(mid.sizeField(), 2);
    EXPECT_EQ(mid.furtherFlags(), 3);
    EXPECT_EQ(mid.getCode24(&ok), 0x021234u | (3u << 21));
    EXPECT_TRUE(ok);
    mid.setAddress(0x10000);
    mid.getCode24(&ok);
    EXPECT_FALSE(ok);

    for (std::uint32_t form : {2u, 3u, 4u}) {
        SCOPED_TRACE(form);
        EcuComCode c = EcuComCode::fromDataRef(EcuDataRef{0x0123, 2, 0});
        const std::uint32_t packed = form == 2 ? c.getCode16() : (form == 3 ? c.getCode24() : c.getCode32());
        EXPECT_EQ(EcuComCode::fromPackedForm(packed, form), c);
    }
}

TEST(EcuComCode, EncodedAsARawElementOfItsForm)
{
    orvo::FieldLayout bigEndian;
    bigEndian.byteCount = 2;
    bigEndian.byteOrder = 2;
    bool ok = false;
    const orvocom::EcuRaw r =
        EcuComCode::encodeDataRef(EcuDataRef{0x0123, 2, 0}, 2, orvo::FieldCodec(bigEndian), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r.length(), 2);
    EXPECT_EQ(r.byte(0), 0xE1); // 0x2123 | 0xC000, most significant first
    EXPECT_EQ(r.byte(1), 0x23);
    EXPECT_EQ(EcuComCode::encodeDataRef(EcuDataRef{0x0123, 2, 0}, 5, orvo::FieldCodec(), &ok).length(), 0);
    EXPECT_EQ(orvocom::varFromComCode(EcuComCode::fromDataRef(EcuDataRef{0x40, 3, 0})).type, orvocom::Var::Comm24);
    EXPECT_EQ(orvocom::comCodeOf(orvocom::Var(0x40, orvocom::Var::Comm16)).byteSize(), 2u);
}

TEST(ProtocolSelection, FromIndexAndTheDefinitionFileForm)
{
    EXPECT_TRUE(orvocom::ProtocolSelection().isInvalid());
    const auto xcp = orvocom::ProtocolSelection::fromIndex(2);
    EXPECT_EQ(xcp.index(), 2);
    EXPECT_EQ(xcp.maxReadLength, 2);
    EXPECT_EQ(xcp.maxWriteLength, 1);
    EXPECT_EQ(orvocom::ProtocolSelection::fromIndex(-1).maxReadLength, 0);
    EXPECT_THROW(orvocom::ProtocolSelection::fromIndex(3), orvocom::InvalidProtocolException);

    orvocom::ProtocolSelection written = xcp;
    written.maxReadLength = 200;
    orvocom::KivArchive out;
    out.startMemoryWrite();
    written.serialize(out);
    EXPECT_EQ(out.content(), (std::vector<std::uint8_t>{2, 0, 0, 0, 200, 0, 0, 0, 1, 0, 0, 0}));
    orvocom::KivArchive in;
    in.startMemoryRead(out.content());
    orvocom::ProtocolSelection read;
    read.serialize(in);
    EXPECT_EQ(read, written);

    const std::vector<std::uint8_t> bad{9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    orvocom::KivArchive badIn;
    badIn.startMemoryRead(bad);
    EXPECT_THROW(read.serialize(badIn), orvocom::InvalidProtocolException);
}

} // namespace
