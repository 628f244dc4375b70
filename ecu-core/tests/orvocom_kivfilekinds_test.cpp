// The kinds without memory of their own in the definition file: each version's form, the fields
// it leaves out with their warnings.

#include "orvocom/orvocom_kivfile.h"

#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_userscalar.h"

#include "orvo/orvo_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using orvocom::EcuDataRef;
using orvocom::Kiv;
using orvocom::KivArchive;
using orvocom::UserScalar;

std::unique_ptr<Kiv> roundTrip(const Kiv& kiv, std::int32_t v, std::vector<orvo::String>& warnings)
{
    KivArchive out;
    out.startMemoryWrite(v);
    const_cast<Kiv&>(kiv).serialize(out);
    warnings = out.warnings();
    KivArchive in;
    if (v >= KivArchive::FirstVerifiedVersion) {
        static const std::uint8_t key[] = {'k'};
        in.fromPackageData(key, out.toPackageData(key));
    } else {
        in.startMemoryRead(out.content());
    }
    auto back = std::make_unique<Kiv>();
    back->serialize(in);
    EXPECT_EQ(in.remaining(), 0u);
    return back;
}

bool holds(const std::vector<orvo::String>& texts, const wchar_t* text)
{
    return std::find(texts.begin(), texts.end(), orvo::String(text)) != texts.end();
}

TEST(KivFileKinds, UserScalarsMoveInTheFormOfTheirVersion)
{
    Kiv kiv;
    kiv.addItem(std::make_unique<orvocom::Option>(&kiv, L"gain", EcuDataRef{0x100, 1, 0}));
    auto* base = static_cast<UserScalar*>(kiv.addItem(std::make_unique<UserScalar>(&kiv, L"base")));
    base->setFixedScaling(orvocom::Var::fromDouble(2.5), orvocom::Var::fromDouble(-1));
    auto* scaled = static_cast<UserScalar*>(kiv.addItem(std::make_unique<UserScalar>(&kiv, L"by option")));
    scaled->setScalarOptionIndex(0);
    scaled->setScalarParam(orvocom::Var::fromDouble(0.5));
    scaled->setScalarMultiplies(false);
    scaled->setChainedScalarIndex(0);
    scaled->setDynamicScalarOptionIndex(0);
    scaled->setFormatText(L"%.2f");
    scaled->setHidden(true);
    scaled->setActive(false);
    orvocom::FunctionTable table;
    table.lowRaw = orvocom::Var::fromInt32(0);
    table.highRaw = orvocom::Var::fromInt32(10);
    table.lowReal = orvocom::Var::fromDouble(0);
    table.highReal = orvocom::Var::fromDouble(1);
    base->setFunctionTable(&table);
    orvocom::Parameter* rpm = kiv.createParameter();
    rpm->KivItem::setName(L"rpm");
    rpm->setUserScalarIndex(1);

    for (std::int32_t v : {7, 10, 14, 16, 27, 28, 29, 30, 31, 33, 34, 35}) {
        SCOPED_TRACE(v);
        std::vector<orvo::String> warnings;
        auto back = roundTrip(kiv, v, warnings);
        ASSERT_EQ(back->table(orvocom::UserScalarId)->count(), 2);
        const auto* b = static_cast<const UserScalar*>(back->table(orvocom::UserScalarId)->at(0));
        const auto* s = static_cast<const UserScalar*>(back->table(orvocom::UserScalarId)->at(1));
        EXPECT_EQ(b->getName(), L"base");
        EXPECT_DOUBLE_EQ(b->fixedScalar().toDouble(), 2.5);
        EXPECT_DOUBLE_EQ(b->fixedOffset().toDouble(), -1.0);
        ASSERT_NE(b->getFunctionTable(), nullptr);
        EXPECT_DOUBLE_EQ(b->getFunctionTable()->highReal.toDouble(), 1.0);
        EXPECT_EQ(back->getParameter(0)->userScalarIndex(), 1);
        // Every scalar read is active.
        EXPECT_TRUE(s->isActive());
        const bool full = v != 7;
        EXPECT_EQ(s->scalarOptionIndex(), full ? 0 : -1);
        EXPECT_EQ(s->scalarMultiplies(), !full);
        EXPECT_EQ(s->chainedScalarIndex(), full ? 0 : -1);
        EXPECT_EQ(s->dynamicScalarOptionIndex(), v >= 28 ? 0 : -1);
        EXPECT_EQ(s->getFormatText(), v >= 30 ? L"%.2f" : L"");
        EXPECT_EQ(s->hidden(), v >= 34);
        EXPECT_EQ(holds(warnings, L"Dynamic user scalar units cannot be stored in Kiv file versions < 3.27"), v < 28);
        EXPECT_EQ(holds(warnings, L"by option: Format strings cannot be stored for User Scalars in Kiv file versions < 3.29"),
                  v < 30);
        EXPECT_EQ(holds(warnings, L"User Scalar Hidden flag not supported in Kiv file versions < 3.33"), v < 34);
    }
}

} // namespace
