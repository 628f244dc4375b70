#include "orvocom/orvocom_varpropertypolicy.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "orvo/orvo_property2.h"

namespace {

using orvocom::Real;
using orvocom::Var;
using RealVarProperty = orvo::Property2<orvo::PropertyAccessor<Real>, orvocom::RealVarPropertyPolicy>;
using ReadOnlyRealVar = orvo::Property2<orvo::PropertyAccessorReadOnly<Real>, orvocom::RealVarPropertyPolicy>;

// The text edit as the policy sees it, without a toolkit.
struct FakeEdit : orvo::ITextEditor
{
    orvo::String shown;
    bool readOnly = false;
    wxWindow* window() override
    {
        return reinterpret_cast<wxWindow*>(this);
    }
    void setReadOnly() override
    {
        readOnly = true;
    }
    bool isReadOnly() const override
    {
        return readOnly;
    }
    void setText(const orvo::String& text) override
    {
        shown = text;
    }
    orvo::String text() const override
    {
        return shown;
    }
};

std::vector<std::unique_ptr<FakeEdit>> g_made;

orvo::ITextEditor* makeFake(wxWindow*, const orvo::String& text, int)
{
    g_made.push_back(std::make_unique<FakeEdit>());
    g_made.back()->shown = text;
    return g_made.back().get();
}

struct Owner : orvo::GuardedObject
{
    Real gain = Var::fromDouble(1.5);
};

class RealVarPolicy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        orvo::setTextEditorMaker(makeFake);
    }
    void TearDown() override
    {
        orvo::setTextEditorMaker(nullptr);
        g_made.clear();
    }
};

TEST_F(RealVarPolicy, EditorFollowsThePropertyAndSetsItOnCommit)
{
    Owner owner;
    orvo::RefCountedGuardedPtr<RealVarProperty> p(new RealVarProperty(
        orvocom::RealVarPropertyPolicy(), L"gain", L"Gain", L"", orvo::PropertyAccessor<Real>(&owner, &Owner::gain)));
    ASSERT_NE(p->createEditor(nullptr), nullptr);
    ASSERT_EQ(g_made.size(), 1u);
    FakeEdit& edit = *g_made[0];
    EXPECT_EQ(edit.shown, orvo::String("1.5"));
    EXPECT_FALSE(edit.readOnly);

    p->setValue(Var::fromDouble(-2.25));
    EXPECT_EQ(edit.shown, orvo::String("-2.25"));

    edit.committed.emit(orvo::String("0x10"));
    EXPECT_EQ(owner.gain.type, Var::UInt32) << "the text is parsed as a typed value";
    EXPECT_EQ(owner.gain.payload, 16u);
    EXPECT_EQ(edit.shown, orvo::String("16"));

    edit.committed.emit(orvo::String("not a number"));
    EXPECT_EQ(owner.gain.payload, 16u) << "a text without a value is refused";

    // Either side may go first.
    p.reset();
    edit.committed.emit(orvo::String("7"));
    EXPECT_EQ(owner.gain.payload, 16u);
}

TEST_F(RealVarPolicy, ReadOnlyPropertyKeepsAReadOnlyEdit)
{
    Owner owner;
    orvo::RefCountedGuardedPtr<ReadOnlyRealVar> p(new ReadOnlyRealVar(
        orvocom::RealVarPropertyPolicy(), L"gain", L"Gain", L"", orvo::PropertyAccessorReadOnly<Real>(&owner, &Owner::gain)));
    p->createEditor(nullptr);
    ASSERT_EQ(g_made.size(), 1u);
    EXPECT_TRUE(g_made[0]->readOnly);
    g_made[0]->readOnly = false; // as if something made it writable again
    p->notifyChanged();
    EXPECT_TRUE(g_made[0]->readOnly) << "a later change leaves it read-only";
    EXPECT_EQ(g_made[0]->shown, orvo::String("1.5"));

    // The editor may go first, too.
    g_made.clear();
    p->notifyChanged();
}

TEST_F(RealVarPolicy, NoEditorWithoutAToolkit)
{
    orvo::setTextEditorMaker(nullptr);
    Owner owner;
    orvo::RefCountedGuardedPtr<RealVarProperty> p(new RealVarProperty(
        orvocom::RealVarPropertyPolicy(), L"gain", L"Gain", L"", orvo::PropertyAccessor<Real>(&owner, &Owner::gain)));
    EXPECT_EQ(p->createEditor(nullptr), nullptr);
    EXPECT_EQ(p->valueText(), orvo::String("1.5"));
    p->setValueText(orvo::String("@2i:-5"));
    EXPECT_EQ(owner.gain.type, Var::Int16);
    EXPECT_EQ(p->valueText(), orvo::String("-5"));
    EXPECT_FALSE(p->isDefault());
}

} // namespace
