#include "orvo/orvo_propertyeditorupdater.h"

#include <gtest/gtest.h>

#include <memory>

#include "orvo/orvo_property2.h"

namespace orvo_propertyeditorupdater_test {

using TextProperty = orvo::Property2<orvo::PropertyAccessor<orvo::String>, orvo::StringPropertyPolicy>;
using TextBase = TextProperty::Base;
using Updater = orvo::PropertyEditorUpdater<TextBase, struct TextEditor>;

struct TextEditor : orvo::GuardedObject
{
    orvo::String text;
    orvo::String hint;
};

TextBase* makeText(orvo::String& value)
{
    return new TextProperty(orvo::StringPropertyPolicy(), L"t", L"T", L"",
                            orvo::PropertyAccessor<orvo::String>([&value] { return value; },
                                                                 [&value](const orvo::String& v) { value = v; }));
}

void put(TextEditor& e, const orvo::String& v)
{
    e.text = v;
    e.hint.clear();
}

void showMultiple(TextEditor& e)
{
    e.text.clear();
    e.hint = orvo::multipleValueHint();
}

TEST(PropertyEditorUpdater, EditorFollowsTheMultiplePropertyAndSetsItsMembers)
{
    orvo::String a = L"left", b = L"right";
    orvo::RefCountedGuardedPtr<orvo::Property> pa(makeText(a)), pb(makeText(b));
    orvo::Property* list[] = {pa.get(), pb.get()};
    orvo::RefCountedGuardedPtr<orvo::Property> multi = pa->createMultiProperty(list, 2);
    auto* m = dynamic_cast<TextBase*>(multi.get());
    ASSERT_NE(nullptr, m);

    auto editor = std::make_unique<TextEditor>();
    Updater::connect(m, editor.get(), &put, &showMultiple);
    EXPECT_TRUE(editor->text.empty());
    EXPECT_EQ(orvo::String(L"{Multiple}"), editor->hint);

    const auto setter = Updater::setter(m);
    setter(L"both");
    EXPECT_EQ(orvo::String(L"both"), a);
    EXPECT_EQ(orvo::String(L"both"), b);
    EXPECT_EQ(orvo::String(L"both"), editor->text);
    EXPECT_TRUE(editor->hint.empty());

    editor.reset();
    setter(L"again");
    EXPECT_EQ(orvo::String(L"again"), a);
    multi.reset();
    setter(L"gone");
    EXPECT_EQ(orvo::String(L"again"), a);
}

} // namespace orvo_propertyeditorupdater_test
