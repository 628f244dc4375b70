#include "orvo/orvo_gui_wx_wizard.h"

#include <gtest/gtest.h>

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/validate.h>

#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_label.h"
#include "orvo/orvo_gui_wx_pagecontainer.h"
#include "orvo_test_dialogs.h"
#include "orvo_test_guiapp.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::ScopedTestApp;

// A page whose answers the test sets, and which counts what the wizard asks of it.
struct Page : WizardPage
{
    Page(Wizard* wizard, const String& text) : WizardPage(wizard)
    {
        auto* label = new Label(this, text);
        wizard->wrapLabel(label);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(label, 0, wxALL, 10);
        SetSizer(sizer);
    }
    bool canGoNext() override
    {
        return allowNext;
    }
    bool canGoBack() override
    {
        return allowBack;
    }
    bool isNextEnabled() override
    {
        return nextEnabled;
    }
    bool canCancel() override
    {
        return allowCancel;
    }
    void onEntered(WizardPage* previous) override
    {
        entered.push_back(previous);
    }
    void onLeaving(WizardPage*) override
    {
        ++left;
    }
    bool TransferDataFromWindow() override
    {
        ++transfersFrom;
        return WizardPage::TransferDataFromWindow();
    }
    bool allowNext = true, allowBack = true, nextEnabled = true, allowCancel = true;
    std::vector<WizardPage*> entered;
    int left = 0, transfersFrom = 0;
};

TEST(Wizard, OnePageFinishesAtOnce)
{
    ScopedTestApp app;
    auto* wizard = new Wizard(nullptr, L"Programming");
    auto* only = new Page(wizard, L"Everything is ready.");
    wizard->addPage(only);
    wizard->createButtons();
    auto driver = orvo::test::whenModal([&](wxDialog&) {
        EXPECT_FALSE(wizard->backButton()->IsEnabled());
        EXPECT_EQ(wxString("Fi&nish"), wizard->nextButton()->GetLabel());
        orvo::test::clickOn(wizard->nextButton());
    });
    EXPECT_EQ(wxID_OK, wizard->run());
    EXPECT_EQ(1, only->transfersFrom) << "the page is validated and read before finishing";
    wizard->Destroy();
    pumpPending();
}

TEST(Wizard, PagesLinkVetoAndCancel)
{
    ScopedTestApp app;
    auto* wizard = new Wizard(nullptr, L"New calibration");
    auto* first = new Page(wizard, L"First");
    auto* second = new Page(wizard, L"Second");
    auto* third = new Page(wizard, L"Third");
    for (Page* p : {first, second, third})
        wizard->addPage(p);
    first->setNext(second);
    second->setNextOneWay(third);
    wizard->createButtons();
    wizard->createButtons(); // a second call changes nothing
    wizard->show();
    EXPECT_EQ(first, wizard->currentPage());
    EXPECT_EQ(wxString("&Next >"), wizard->nextButton()->GetLabel());
    EXPECT_FALSE(wizard->backButton()->IsEnabled());

    first->allowNext = false;
    EXPECT_FALSE(wizard->goNext()) << "the page vetoes";
    EXPECT_EQ(first, wizard->currentPage());
    first->allowNext = true;
    EXPECT_TRUE(wizard->goNext());
    EXPECT_EQ(second, wizard->currentPage());
    // The first page added is current at once, so showing it enters it from itself.
    EXPECT_EQ((std::vector<WizardPage*>{first}), first->entered);
    EXPECT_EQ(1, first->left);
    EXPECT_EQ((std::vector<WizardPage*>{first}), second->entered);
    EXPECT_TRUE(wizard->backButton()->IsEnabled());

    EXPECT_TRUE(wizard->goNext());
    EXPECT_EQ(third, wizard->currentPage());
    EXPECT_EQ(wxString("Fi&nish"), wizard->nextButton()->GetLabel());
    EXPECT_FALSE(wizard->backButton()->IsEnabled()) << "a one-way link gives no way back";
    EXPECT_FALSE(wizard->goBack());

    third->clearPrevious();
    second->setNext(third);
    const int transfers = third->transfersFrom;
    EXPECT_TRUE(wizard->goBack());
    EXPECT_EQ(transfers + 1, third->transfersFrom) << "going back reads the page first";
    EXPECT_EQ(second, wizard->currentPage());

    // The page's state reaches the buttons at the next update pass, without a call.
    second->nextEnabled = false;
    wizard->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(wizard->nextButton()->IsEnabled());
    second->nextEnabled = true;
    wizard->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(wizard->nextButton()->IsEnabled());

    // Unlinking the middle page leaves its neighbours without it, not joined.
    second->unlink();
    EXPECT_EQ(nullptr, first->next());
    EXPECT_EQ(nullptr, third->previous());

    // A page that refuses to cancel keeps the wizard open; then Cancel ends and destroys it.
    orvo::GuardedPtr<Wizard> alive(wizard);
    int cancelled = 0;
    wizard->cancelled.connect([&] { ++cancelled; });
    second->allowCancel = false;
    wizard->cancelButton()->click();
    EXPECT_TRUE(wizard->IsShown());
    second->allowCancel = true;
    wizard->cancelButton()->click();
    EXPECT_EQ(1, cancelled);
    EXPECT_TRUE(orvo::test::pumpUntil([&] { return !alive; })) << "a modeless wizard destroys itself";
}

TEST(Wizard, Screenshots)
{
    for (bool darkTheme : {false, true})
    {
        ScopedTestApp app;
        orvo::test::DarkTheme dark(darkTheme);
        auto* wizard = new Wizard(nullptr, L"Firmware programming");
        auto* intro = new Page(wizard, L"This wizard writes new firmware into the ECU. Keep the ignition on and do not "
                                       L"disconnect the cable until it has finished.");
        auto* last = new Page(wizard, L"Done.");
        wizard->addPage(intro);
        wizard->addPage(last);
        intro->setNext(last);
        wizard->createButtons();
        EXPECT_EQ(wxSize(640, 480), wizard->GetSize());
        auto driver = orvo::test::whenModal([&](wxDialog& d) {
            orvo::test::photograph(&d, darkTheme ? "wizard-dark" : "wizard-light");
            wizard->cancelButton()->click();
        });
        EXPECT_EQ(wxID_CANCEL, wizard->run());
        wizard->Destroy();
        pumpPending();
    }
}

} // namespace
