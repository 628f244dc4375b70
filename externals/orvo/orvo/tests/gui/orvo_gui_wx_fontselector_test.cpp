#include "orvo/orvo_gui_wx_fontselector.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/fontenum.h>
#include <wx/settings.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <functional>
#include <vector>

#include "orvo/orvo_archivexml.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_checkbox.h"
#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_gui_wx_spinbox.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo_test_controlframe.h"
#include "orvo_test_controlshots.h"
#include "orvo_test_dialogs.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::ControlFrame;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;

wxFont guiFont()
{
    return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
}

TEST(FontStyle, TextsOfWeightsAndStyles)
{
    struct Case
    {
        int style;
        int weight;
        const char* text;
    } cases[] = {
        {FontStyleNormal, FontWeightNormal, "Normal"}, {FontStyleNormal, FontWeightBold, "Bold"},
        {FontStyleItalic, FontWeightNormal, "Italic"}, {FontStyleItalic, FontWeightBold, "Bold Italic"},
        {FontStyleNormal, 300, "Normal"},              {FontStyleNormal, 600, "Normal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, FontStyle(c.style, c.weight).text().ToStdString());
    }
}

TEST(FontSelection, DisplayTextAndEffectiveFont)
{
    orvo::test::ScopedTestApp app;
    wxFont defaultFont = guiFont();
    defaultFont.SetNumericWeight(FontWeightBold);
    const String defaultFace = defaultFont.GetFaceName();

    FontSelection s;
    EXPECT_EQ(("Default: " + defaultFace + " (Bold)").ToStdString(), s.displayText(defaultFont).ToStdString())
        << "both switches follow the default font";
    EXPECT_EQ(FontWeightBold, s.effectiveFont(defaultFont).GetNumericWeight());

    s.useDefaultStyle = false;
    s.style = FontStyleItalic;
    s.weight = FontWeightNormal;
    EXPECT_EQ(("Default: " + defaultFace + " (Italic)").ToStdString(), s.displayText(defaultFont).ToStdString());
    EXPECT_EQ(wxFONTSTYLE_ITALIC, s.effectiveFont(defaultFont).GetStyle());
    EXPECT_EQ(FontWeightNormal, s.effectiveFont(defaultFont).GetNumericWeight());

    s.useDefaultFace = false;
    s.font = guiFont();
    s.font.SetFaceName(L"Monospace");
    const String face = s.faceName();
    EXPECT_EQ((face + " (Italic)").ToStdString(), s.displayText(defaultFont).ToStdString());
    EXPECT_EQ(face, String(s.effectiveFont(defaultFont).GetFaceName()));
    s.font = wxFont();
    EXPECT_EQ("", s.faceName().ToStdString());
    EXPECT_EQ(("Default: " + defaultFace + " (Italic)").ToStdString(), s.displayText(defaultFont).ToStdString())
        << "an invalid font follows the default face";
}

TEST(FontSelection, ArchivesByNameAndFallsBackForAMissingFace)
{
    orvo::test::ScopedTestApp app;
    FontSelection s;
    s.useDefaultFace = false;
    s.font.SetFaceName(L"Monospace");
    s.useDefaultStyle = false;
    s.weight = FontWeightBold;
    s.style = FontStyleItalic;
    String text;
    {
        orvo::ArchiveXml out(orvo::Archive::Save);
        orvo::ArchiveElementScope e(out, L"font");
        s.serialize(out);
        out.writeToString(text, false);
    }
    EXPECT_NE(String::npos, text.find(L"weight=\"bold\""));
    EXPECT_NE(String::npos, text.find(L"style=\"italic\""));
    FontSelection back;
    {
        orvo::ArchiveXml in(orvo::Archive::Load);
        in.readFromString(text);
        orvo::ArchiveElementScope e(in, L"font");
        back.serialize(in);
    }
    EXPECT_FALSE(back.useDefaultFace);
    EXPECT_FALSE(back.useDefaultStyle);
    EXPECT_EQ(FontWeightBold, back.weight);
    EXPECT_EQ(FontStyleItalic, back.style);
    EXPECT_EQ(s.faceName(), back.faceName());

    struct Case
    {
        const char* name;
        const wchar_t* xml;
        int warnings;
        bool useDefaultFace;
        int weight;
    } cases[] = {
        {"missing face", L"<font default_face='0' face='No Such Face 1234' weight='bold'/>", 1, true, FontWeightBold},
        {"missing face that followed the default",
         L"<font default_face='1' face='No Such Face 1234'/>", 0, true, 123},
        {"unknown weight name", L"<font default_face='1' face='' weight='heavy'/>", 0, true, FontWeightNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontSelection loaded;
        loaded.weight = 123;
        int warnings = 0;
        orvo::ArchiveXml in(orvo::Archive::Load);
        in.errorSignal().connect([&](const String&) { ++warnings; });
        in.readFromString(c.xml);
        orvo::ArchiveElementScope e(in, L"font");
        loaded.serialize(in);
        EXPECT_EQ(c.warnings, warnings);
        EXPECT_EQ(c.useDefaultFace, loaded.useDefaultFace);
        EXPECT_FALSE(loaded.font.IsOk()) << "an invalid font stands for the default face";
        EXPECT_EQ(c.weight, loaded.weight) << "a missing attribute keeps the weight, an unknown name is normal";
    }
}

TEST(FontSelection, FittingGoesDownToFourPoints)
{
    orvo::test::ScopedTestApp app;
    wxBitmap bitmap(10, 10);
    wxMemoryDC dc(bitmap);
    const wxFont tiny = FitFontToHeight(dc, guiFont(), 1);
    EXPECT_EQ(4, tiny.GetPointSize()) << "no font holds an 8 in one pixel";
    const wxFont fitted = FitFontToHeight(dc, guiFont(), 20);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(L"8", &w, &h, nullptr, nullptr, &fitted);
    EXPECT_LE(h, 20);
    EXPECT_GT(fitted.GetPointSize(), 4);
    wxFont larger = fitted;
    larger.SetPointSize(fitted.GetPointSize() + 1);
    dc.GetTextExtent(L"8", &w, &h, nullptr, nullptr, &larger);
    EXPECT_GT(h, 20) << "the largest size that fits";
}

/// Runs one step per tick inside whatever loop runs (a modal dialog's), with a bound.
class Steps : public wxTimer
{
public:
    explicit Steps(std::vector<std::function<void()>> steps) : m_steps(std::move(steps))
    {
        Start(80);
    }
    void Notify() override
    {
        if (m_next < m_steps.size())
            m_steps[m_next++]();
        if (m_next == m_steps.size())
            Stop();
    }
    bool done() const
    {
        return m_next == m_steps.size();
    }

private:
    std::vector<std::function<void()>> m_steps;
    std::size_t m_next = 0;
};

wxPoint cellCentre(ModelGridAuto* grid, int row)
{
    const wxRect r = grid->cellClientRect(row, 0);
    return grid->viewport()->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
}

TEST(FontSelector, TheDialogChoosesAStyleAndConfirms)
{
    ControlFrame ui(wxSize(320, 80), "font selector");
    auto* selector = ui.add(new FontSelector(ui.panel, L"Gauge Font", FontSelection(), guiFont()));
    std::vector<FontSelection> changes;
    selector->changed.connect([&](const FontSelection& s) { changes.push_back(s); });
    ui.show();
    EXPECT_EQ(selector->selection().displayText(guiFont()), selector->textField()->text());

    std::unique_ptr<Steps> steps;
    bool checked = false;
    auto act = orvo::test::whenModal([&](wxDialog& d) {
        auto* dialog = dynamic_cast<FontDialog*>(&d);
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(wxString("Gauge Font"), dialog->GetTitle());
        EXPECT_EQ(selector->dialog(), dialog);
        EXPECT_EQ(4, dialog->styles().rowCount());
        EXPECT_GT(dialog->faces().rowCount(), 0) << "the system's faces";
        EXPECT_FALSE(dialog->stylesGrid()->IsEnabled());
        EXPECT_FALSE(dialog->facesGrid()->IsEnabled());
        steps = std::make_unique<Steps>(std::vector<std::function<void()>>{
            [dialog] {
                CheckBox* box = dialog->defaultStyleBox();
                wxUIActionSimulator sim;
                sim.MouseMove(box->ClientToScreen(wxPoint(8, box->GetClientSize().y / 2)));
                sim.MouseClick();
            },
            [] {},
            [&, dialog] {
                EXPECT_TRUE(dialog->stylesGrid()->IsEnabled()) << "unchecking enables the styles";
                EXPECT_FALSE(dialog->selection().useDefaultStyle);
                wxUIActionSimulator sim;
                sim.MouseMove(cellCentre(dialog->stylesGrid(), 1));
                sim.MouseClick();
            },
            [] {},
            [&, dialog] {
                EXPECT_EQ(FontWeightBold, dialog->selection().weight);
                EXPECT_EQ(FontStyleNormal, dialog->selection().style);
                checked = true;
                wxWindow* ok = dialog->FindWindow(wxID_OK);
                ASSERT_NE(nullptr, ok);
                wxUIActionSimulator sim;
                sim.MouseMove(ControlFrame::centre(ok));
                sim.MouseClick();
            },
        });
    });
    ControlFrame::clickAt(ControlFrame::centre(selector->button()));
    ASSERT_TRUE(pumpUntil([&] { return checked && !orvo::test::shownModalDialog(); }));
    pumpPending();
    ASSERT_EQ(1u, changes.size());
    EXPECT_FALSE(changes[0].useDefaultStyle);
    EXPECT_EQ(FontWeightBold, changes[0].weight);
    EXPECT_EQ(FontStyleNormal, changes[0].style);
    EXPECT_TRUE(changes[0] == selector->selection());
    EXPECT_NE(String::npos, selector->textField()->text().find(L"(Bold)"));
    EXPECT_EQ(nullptr, selector->dialog()) << "the dialog went after it closed";
}

TEST(FontSelector, CancellingChangesNothingAndTheDialogGoesWithTheSelector)
{
    ControlFrame ui(wxSize(320, 80), "font selector");
    auto* selector = ui.add(new FontSelector(ui.panel, L"Font", FontSelection(), guiFont()));
    int changes = 0;
    selector->changed.connect([&](const FontSelection&) { ++changes; });
    ui.show();

    auto cancel = orvo::test::whenModal([](wxDialog& d) { static_cast<Dialog&>(d).cancel(); });
    selector->openDialog();
    EXPECT_EQ(0, changes);
    EXPECT_TRUE(cancel->done());

    wxWeakRef<wxDialog> open;
    auto destroy = orvo::test::whenModal([&](wxDialog& d) {
        open = &d;
        selector->Destroy();
    });
    // Posted, so that the selector's own call returns into the loop that destroyed it.
    selector->CallAfter([selector] { selector->openDialog(); });
    ASSERT_TRUE(pumpUntil([&] { return destroy->done() && !open; })) << "the dialog went with its selector";
    EXPECT_EQ(0, changes);
}

TEST(FontSelectorScreenshots, LightAndDark)
{
    orvo::test::shootLightAndDark("fontselector", wxSize(300, 110), [](wxWindow* panel, wxSizer* sizer) {
        sizer->Add(new FontSelector(panel, L"Font", FontSelection(), guiFont()), 0, wxEXPAND | wxALL, 6);
        FontSelection bold;
        bold.useDefaultStyle = false;
        bold.weight = FontWeightBold;
        bold.style = FontStyleItalic;
        auto* tall = new FontSelector(panel, L"Font", bold, guiFont());
        tall->SetMinSize(wxSize(-1, 40));
        sizer->Add(tall, 0, wxEXPAND | wxALL, 6);
    });
}

TEST(FontDialogScreenshots, LightAndDark)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        orvo::test::ScopedTestApp app;
        orvo::test::DarkTheme theme(dark);
        FontSelection s;
        s.useDefaultFace = false;
        s.useDefaultStyle = false;
        s.font = guiFont();
        s.weight = FontWeightBold;
        auto* dialog = new FontDialog(nullptr, L"Font", s, guiFont());
        dialog->Show();
        ASSERT_TRUE(pumpUntil([&] { return dialog->IsShownOnScreen(); }));
        pumpPending();
        EXPECT_TRUE(dialog->facesGrid()->IsEnabled());
        const wxImage shot = orvo::test::photograph(dialog, std::string("fontdialog-") + (dark ? "dark" : "light"));
        EXPECT_TRUE(shot.IsOk());
        dialog->Destroy();
        pumpPending();
    }
}

} // namespace
