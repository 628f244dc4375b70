#include "orvo/orvo_gui_wx_variantpayload.h"

#include <gtest/gtest.h>

#include "orvo/orvo_gui_wx_iconsource.h"

#include "orvo_test_wxenvironment.h"

#include <wx/app.h>
#include <wx/init.h>

namespace {

using orvo::Variant;
using orvo::gui::wx::Icon;

TEST(VariantGuiPayload, FontsShareDataAndCompare)
{
    const wxFont font(wxFontInfo(11).Bold());
    const Variant v = orvo::gui::wx::FontVariant(font);
    EXPECT_EQ(v.type(), Variant::Type::Font);
    const Variant copy(v);
    EXPECT_EQ(copy, v);
    EXPECT_TRUE(copy.toFont() == font);
    EXPECT_FALSE(orvo::gui::wx::FontVariant(wxFontInfo(13)) == v);
    EXPECT_FALSE(Variant(true).toFont().IsOk());
    bool ok = true;
    EXPECT_TRUE(v.toJson(&ok).empty());
    EXPECT_FALSE(ok);
}

TEST(VariantGuiPayload, BitmapsAndIconsAreHandedOutButNeverEqual)
{
    const wxBitmap bitmap(8, 4);
    const Variant b = orvo::gui::wx::BitmapVariant(bitmap);
    EXPECT_EQ(b.toBitmap().GetWidth(), 8);
    wxBitmap out;
    EXPECT_TRUE(b.getBitmap(out));
    EXPECT_EQ(out.GetHeight(), 4);
    EXPECT_FALSE(b == b);
    EXPECT_THROW(b.compare(Variant(1.0)), orvo::ComparisonException);
    EXPECT_FALSE(Variant(1.0).toBitmap().IsOk());
    wxBitmap untouched(2, 2);
    EXPECT_FALSE(Variant(1.0).getBitmap(untouched));
    EXPECT_EQ(untouched.GetWidth(), 2);

    const Icon icon(std::make_shared<orvo::gui::wx::IconSourceResource>(nullptr, orvo::String(L"save")));
    const Variant i(icon);
    EXPECT_EQ(i.kind(), 21u);
    EXPECT_EQ(Variant(i).toIcon().name(), orvo::String(L"save"));
    Icon got;
    EXPECT_TRUE(i.getIcon(got));
    EXPECT_EQ(got.name(), orvo::String(L"save"));
    EXPECT_TRUE(b.toIcon().isEmpty());
    EXPECT_FALSE(b.getIcon(got));
    EXPECT_EQ(got.name(), orvo::String(L"save"));
}

} // namespace
