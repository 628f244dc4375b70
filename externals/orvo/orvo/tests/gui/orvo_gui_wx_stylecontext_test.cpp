#include "orvo/orvo_gui_wx_stylecontext.h"

#include <gtest/gtest.h>

#include "orvo_test_wxenvironment.h"

#include <wx/frame.h>

#include <map>

#include "orvo/orvo_archivexmldoc.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_gui_wx_alignment.h"

namespace {

using orvo::gui::wx::Alignment;
using orvo::gui::wx::StyleContext;
using orvo::gui::wx::StyleSheet;
using orvo::gui::wx::StyleUnit;

TEST(StyleContext, TurnsUnitsIntoPixelsOfTheWindow)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "style");
    frame->SetSize(300, 200);
    const wxSize size = frame->GetSize();
    std::map<StyleUnit, int> asked;
    const auto real = StyleContext::makeDelegate(frame, frame->GetFont().Bold());
    StyleContext context([&](StyleUnit u) {
        ++asked[u];
        return real(u);
    });
    EXPECT_EQ(std::max(size.x, size.y) / 100.0, context.unitFactor(StyleUnit::Vmax));
    EXPECT_EQ(std::min(size.x, size.y) / 100.0, context.unitFactor(StyleUnit::Vmin));
    EXPECT_EQ(size.x / 100.0, context.unitFactor(StyleUnit::Vw));
    EXPECT_EQ(0.01, context.unitFactor(StyleUnit::Percent));
    EXPECT_EQ(1.0, context.unitFactor(StyleUnit::Px));
    EXPECT_EQ(frame->GetDPIScaleFactor(), context.unitFactor(StyleUnit::Dp));
    EXPECT_GT(context.unitFactor(StyleUnit::Ch), 0);
    EXPECT_GT(context.unitFactor(StyleUnit::Em), context.unitFactor(StyleUnit::Ch));
    EXPECT_GT(context.unitFactor(StyleUnit::Rem), 0);
    context.unitFactor(StyleUnit::Vmax);
    EXPECT_EQ(1, asked[StyleUnit::Vmax]); // asked once, then kept
    EXPECT_THROW(real(static_cast<StyleUnit>(42)), orvo::Exception);

    StyleSheet sheet;
    orvo::gui::wx::setProperty(sheet, "padding", "2vw");
    orvo::gui::wx::setProperty(sheet, "layout_grow_x", "50%");
    EXPECT_EQ(2 * size.x / 100.0, context.pixels(sheet, "padding", -1));
    EXPECT_EQ(0.5, context.pixels(sheet, "layout_grow_x", -1));
    EXPECT_EQ(50, context.number(sheet, "layout_grow_x", -1));
    EXPECT_EQ(-1, context.pixels(sheet, "min_width", -1));
    frame->Destroy();
}

TEST(Alignment, ReadsWritesAndPlaces)
{
    struct Case
    {
        const wchar_t* text;
        int value;
        const wchar_t* back;
    } cases[] = {
        {L"rb", 10, L"RB"}, {L"RB", 10, L"RB"}, {L"Rb", 10, L"RB"}, {L"R", 2, L"RT"},
        {L"X?", 0, L"LT"},  {L"cc", 5, L"CC"},  {L"lcX", 4, L"LC"}, {L"", 0, L"LT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(orvo::ToUtf8(c.text));
        Alignment a(99);
        a.fromText(c.text);
        EXPECT_EQ(c.value, a.value);
        EXPECT_EQ(c.back, a.toText());
    }
    EXPECT_EQ(L"R", Alignment(14).toText()); // a vertical part of 3 has no letter

    const wxRect container(0, 0, 30, 20);
    EXPECT_EQ(wxRect(10, 5, 10, 10), Alignment(Alignment::CentreCentre).place(wxRect(7, 7, 10, 10), container));
    EXPECT_EQ(wxRect(20, 10, 10, 10), Alignment(Alignment::RightBottom).place(wxRect(7, 7, 10, 10), container));
    EXPECT_EQ(wxRect(5, 2, 4, 4), Alignment(Alignment::LeftTop).place(wxRect(1, 1, 4, 4), wxRect(5, 2, 30, 20)));
    EXPECT_EQ(wxRect(7, 0, 10, 10), Alignment(3).place(wxRect(7, 7, 10, 10), container)); // 3 keeps x

    orvo::ArchiveXmlDoc out(orvo::Archive::Save | orvo::Archive::Text);
    {
        orvo::ArchiveElementScope e(out, L"view");
        Alignment(Alignment::RightBottom).serialize(out, 0);
    }
    std::string xml;
    out.save(xml);
    EXPECT_NE(std::string::npos, xml.find("align=\"RB\""));
    for (const char* text : {"<view align=\"RB\"/>", "<view align=\"\"/>", "<view/>"}) {
        SCOPED_TRACE(text);
        orvo::ArchiveXmlDoc in(orvo::Archive::Load | orvo::Archive::Text);
        in.load(std::string(text));
        orvo::ArchiveElementScope e(in, L"view");
        Alignment a;
        a.serialize(in, Alignment::CentreCentre);
        EXPECT_EQ(std::string(text).find("RB") != std::string::npos ? 10 : 5, a.value);
    }
    EXPECT_EQ(L"Right Bottom", orvo::EnumNames<Alignment::Value>::instance().toName(Alignment::RightBottom));
}

} // namespace
