#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_ecuitemcollection.h"
#include "orvocom/orvocom_userscalar.h"

#include <gtest/gtest.h>

namespace {

using orvocom::EcuItemCollection;
using orvocom::UserScalar;

UserScalar* addScalar(EcuItemCollection& table, const wchar_t* name)
{
    auto s = std::make_unique<UserScalar>(nullptr, name);
    UserScalar* raw = s.get();
    table.add(std::move(s));
    return raw;
}

TEST(UserScalar, CircularChainsAreRefusedAndTheOldReferenceStays)
{
    EcuItemCollection table;
    UserScalar* a = addScalar(table, L"A");
    UserScalar* b = addScalar(table, L"B");
    UserScalar* c = addScalar(table, L"C");
    b->setChainedScalarIndex(a->getIndex(), table);
    a->setChainedScalarIndex(c->getIndex(), table);

    struct Case {
        const char* name;
        UserScalar* scalar;
        std::int32_t index;
    };
    const Case cases[] = {{"A to B when B refers to A", a, 1}, {"A to itself", a, 0}, {"C to B through A", c, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::int32_t before = k.scalar->chainedScalarIndex();
        try {
            k.scalar->setChainedScalarIndex(k.index, table);
            ADD_FAILURE() << "accepted";
        } catch (const orvocom::RecursiveUserScalarException& e) {
            EXPECT_EQ(e.message(), orvo::String(L"Cannot set a circular user scalar reference"));
        }
        EXPECT_EQ(k.scalar->chainedScalarIndex(), before);
    }
    a->setChainedScalarIndex(-1, table);
    EXPECT_EQ(a->getChainedScalar(table), nullptr);
    c->setChainedScalarIndex(1, table);
    EXPECT_EQ(c->getChainedScalar(table), b);
    const orvocom::RecursiveUserScalarException copy(orvocom::RecursiveUserScalarException{});
    EXPECT_EQ(copy.message(), orvo::String(L"Cannot set a circular user scalar reference"));
}

TEST(UserScalar, ChainOf256IsRefused)
{
    EcuItemCollection table;
    std::vector<UserScalar*> s;
    for (int i = 0; i < 257; ++i)
        s.push_back(addScalar(table, L"S"));
    // s0 -> s1 -> ... -> s254: a chain of 255 scalars.
    for (int i = 0; i < 254; ++i)
        s[std::size_t(i)]->setChainedScalarIndex(i + 1, table);
    s[255]->setChainedScalarIndex(0, table);
    EXPECT_EQ(s[255]->chainedScalarIndex(), 0);
    // From s255 the chain would hold 256 scalars.
    EXPECT_THROW(s[256]->setChainedScalarIndex(255, table), orvocom::RecursiveUserScalarException);
    EXPECT_EQ(s[256]->chainedScalarIndex(), -1);
}

TEST(UserScalar, ScalingRecordResetsToUndefinedAndAnIdentityUnitStage)
{
    UserScalar s;
    auto& r = s.scalingRecord();
    r.unitConversion = true;
    r.multiplier = orvocom::Var::fromDouble(3.0);
    r.unitMultiplier = orvocom::Var::fromDouble(2.0);
    r.firstFurther = orvocom::Var(5, orvocom::Var::Int32);
    r.reset();
    EXPECT_FALSE(r.unitConversion);
    for (const orvocom::Var* v : {&r.firstFurther, &r.secondFurther, &r.multiplier, &r.offset}) {
        EXPECT_EQ(v->type, orvocom::Var::Undefined);
        EXPECT_EQ(v->payload, 0u);
    }
    EXPECT_EQ(r.unitMultiplier.type, orvocom::Var::UInt32);
    EXPECT_EQ(r.unitMultiplier.payload, 1u);
    EXPECT_TRUE(r.unitScale().isIdentity());
}

TEST(UserScalar, KindsAndClones)
{
    orvocom::PulseWidthScalar p(nullptr, L"PW");
    orvocom::DutyCycleScalar d;
    std::unique_ptr<orvocom::MetaObject> copy(p.clone());
    EXPECT_NE(dynamic_cast<orvocom::PulseWidthScalar*>(copy.get()), nullptr);
    EXPECT_EQ(copy->getName(), orvo::String(L"PW"));
    EXPECT_EQ(p.getObjectType(), orvocom::UserScalarId);
    EXPECT_EQ(d.getObjectType(), orvocom::UserScalarId);
    std::unique_ptr<orvocom::MetaObject> dcopy(d.clone());
    EXPECT_NE(dynamic_cast<orvocom::DutyCycleScalar*>(dcopy.get()), nullptr);
}

TEST(UserScalar, ScaleChainsAndUnitsAndUnscaleUndoesThem)
{
    EcuItemCollection table;
    UserScalar* first = addScalar(table, L"First");
    UserScalar* second = addScalar(table, L"Second");
    first->setFixedScaling(orvocom::Var::fromDouble(2.0), orvocom::Var::fromDouble(10.0));
    second->setFixedScaling(orvocom::Var::fromDouble(0.5), orvocom::Var::fromDouble(-1.0));
    first->setChainedScalarIndex(second->getIndex(), table);
    // degrees C to degrees F on top: * 1.8 + 32
    first->setUnitConversion({orvocom::Var::fromDouble(1.8), orvocom::Var::fromDouble(32.0)});

    const orvocom::Axes& at = orvocom::Axes::empty();
    // ((5 * 2 + 10) * 0.5 - 1) * 1.8 + 32 = 48.2
    const orvocom::Var real = first->scale(orvocom::Var::fromDouble(5.0), at, nullptr, table);
    EXPECT_NEAR(orvocom::toDouble(real), 48.2, 1e-12);
    EXPECT_TRUE(first->scalingRecord().unitConversion);
    EXPECT_NEAR(orvocom::toDouble(first->unscale(real, at, nullptr, table)), 5.0, 1e-12);

    first->setActive(false);
    EXPECT_EQ(first->scale(orvocom::Var::fromDouble(5.0), at, nullptr, table).payload,
              orvocom::Var::fromDouble(5.0).payload);

    second->setFixedScaling(orvocom::Var(0, orvocom::Var::UInt32), orvocom::Var(3, orvocom::Var::Int32));
    second->refreshScalingRecord();
    EXPECT_EQ(second->scalingRecord().multiplier.type, orvocom::Var::Int32);
    EXPECT_EQ(second->scalingRecord().multiplier.payload, 1u);
    EXPECT_FALSE(second->scalingRecord().unitConversion);
}

TEST(UserScalar, TableReplacesTheMultiplierAndOffsetBothWays)
{
    EcuItemCollection table;
    UserScalar* first = addScalar(table, L"First");
    UserScalar* second = addScalar(table, L"Second");
    orvocom::FunctionTable points;
    points.entries = {{orvocom::Var(0, orvocom::Var::Int32), orvocom::Var::fromDouble(0.0)},
                      {orvocom::Var(100, orvocom::Var::Int32), orvocom::Var::fromDouble(50.0)}};
    first->setFixedScaling(orvocom::Var::fromDouble(3.0), orvocom::Var::fromDouble(1000.0)); // unused
    first->setFunctionTable(&points);
    second->setFixedScaling(orvocom::Var::fromDouble(2.0), orvocom::Var::fromDouble(1.0));
    first->setChainedScalarIndex(second->getIndex(), table);
    first->setUnitConversion({orvocom::Var::fromDouble(1.8), orvocom::Var::fromDouble(32.0)});

    const orvocom::Axes& at = orvocom::Axes::empty();
    // table 50 -> 25, chained 25 * 2 + 1 = 51, units 51 * 1.8 + 32 = 123.8
    const orvocom::Var real = first->scale(orvocom::Var(50, orvocom::Var::Int32), at, nullptr, table);
    EXPECT_NEAR(orvocom::toDouble(real), 123.8, 1e-12);
    EXPECT_NEAR(orvocom::toDouble(first->unscale(real, at, nullptr, table)), 50.0, 1e-9);
    // Beyond the table the ends answer in both directions.
    EXPECT_NEAR(orvocom::toDouble(first->scale(orvocom::Var(300, orvocom::Var::Int32), at, nullptr, table)),
                (50.0 * 2 + 1) * 1.8 + 32, 1e-12);
    EXPECT_NEAR(orvocom::toDouble(first->unscale(orvocom::Var::fromDouble(1e6), at, nullptr, table)), 100.0, 1e-12);

    first->setActive(false);
    EXPECT_EQ(first->unscale(orvocom::Var(7, orvocom::Var::Int32), at, nullptr, table).payload, 7u);
}

TEST(UserScalar, CopiesShareTheTableAndSettingOneCopiesIntoIt)
{
    UserScalar scalar;
    EXPECT_EQ(scalar.getFunctionTable(), nullptr);
    orvocom::FunctionTable points;
    points.entries = {{orvocom::Var(0, orvocom::Var::Int32), orvocom::Var::fromDouble(0.0)}};
    scalar.setFunctionTable(&points);
    orvocom::FunctionTable* own = scalar.getFunctionTable();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &points);

    std::unique_ptr<UserScalar> copy(scalar.clone());
    EXPECT_EQ(copy->getFunctionTable(), own);
    EXPECT_EQ(own->refCount(), 2u);
    points.entries.push_back({orvocom::Var(10, orvocom::Var::Int32), orvocom::Var::fromDouble(5.0)});
    scalar.setFunctionTable(&points);
    EXPECT_EQ(scalar.getFunctionTable(), own);
    EXPECT_EQ(copy->getFunctionTable()->entries.size(), 2u);

    copy->setFunctionTable(nullptr);
    EXPECT_EQ(copy->getFunctionTable(), nullptr);
    EXPECT_EQ(own->refCount(), 1u);
}

} // namespace
