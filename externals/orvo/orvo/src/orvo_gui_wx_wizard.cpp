#include "orvo/orvo_gui_wx_wizard.h"

#include <wx/stattext.h>

#include "orvo/orvo_gui_wx_boxsizer.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_labeldivider.h"
#include "orvo/orvo_gui_wx_pagecontainer.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

WizardPage::WizardPage(Wizard* wizard) : Panel(wizard, String(L"panel"), wxTAB_TRAVERSAL | wxBORDER_NONE), m_wizard(wizard)
{
}

bool WizardPage::canGoNext()
{
    return true;
}

bool WizardPage::canGoBack()
{
    return true;
}

bool WizardPage::isNextEnabled()
{
    return true;
}

bool WizardPage::isBackEnabled()
{
    return true;
}

void WizardPage::onShown()
{
}

void WizardPage::onEntered(WizardPage*)
{
}

void WizardPage::onLeaving(WizardPage*)
{
}

bool WizardPage::canCancel()
{
    return true;
}

void WizardPage::setNext(WizardPage* page)
{
    m_next = page;
    if (page)
        page->m_previous = this;
    m_wizard->updateButtons();
}

void WizardPage::setNextOneWay(WizardPage* page)
{
    m_next = page;
    m_wizard->updateButtons();
}

void WizardPage::clearPrevious()
{
    m_previous = nullptr;
    m_wizard->updateButtons();
}

void WizardPage::unlink()
{
    if (m_previous && m_previous->m_next == this)
        m_previous->m_next = nullptr;
    m_previous = nullptr;
    if (m_next && m_next->m_previous == this)
        m_next->m_previous = nullptr;
    m_next = nullptr;
    m_wizard->updateButtons();
}

Wizard::Wizard(wxWindow* parent, const String& title, long style, wxWindowID id)
    : Dialog(parent, title, style, id, String())
{
    m_pageContainer = new PageContainer(this);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { onUpdateUI(event); });
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE | wxWS_EX_PROCESS_UI_UPDATES);
    setDestroyOnClose(true);
}

void Wizard::addPage(WizardPage* page)
{
    m_pageContainer->addPage(page);
}

WizardPage* Wizard::currentPage() const
{
    return dynamic_cast<WizardPage*>(m_pageContainer->currentPage());
}

WizardPage* Wizard::nextPage()
{
    WizardPage* page = currentPage();
    return page ? page->next() : nullptr;
}

WizardPage* Wizard::previousPage()
{
    WizardPage* page = currentPage();
    return page ? page->previous() : nullptr;
}

WizardPage* Wizard::firstPage()
{
    return dynamic_cast<WizardPage*>(m_pageContainer->firstPage());
}

String Wizard::nextLabel()
{
    return translate(L"&Next >");
}

String Wizard::finishLabel()
{
    return translate(L"Fi&nish");
}

void Wizard::createButtons()
{
    if (!m_backButton)
    {
        m_backButton = new Button(this, translate(L"< &Back"), 0, wxID_BACKWARD);
        m_nextButton = new Button(this, nextLabel(), 0, wxID_FORWARD);
        m_cancelButton = new Button(this, translate(L"&Cancel"), 0, wxID_CANCEL);
        m_backButton->clicked.connect([this] {
            m_goingForward = false;
            goBack();
        });
        m_nextButton->clicked.connect([this] {
            m_goingForward = true;
            goNext();
        });
        m_cancelButton->clicked.connect([this] { cancel(); });
        // The clicks are handled above; the dialog's standard handling must not cancel twice.
        for (Button* button : {m_backButton, m_nextButton, m_cancelButton})
            button->Bind(wxEVT_BUTTON, [](wxCommandEvent&) {});
        updateButtons();
    }
    if (!m_divider)
        m_divider = new LabelDivider(this, String());

    // The windows leave the previous layout before they enter the new one.
    SetSizer(nullptr);
    const int m = ScaleByPercent(WindowScalePercent(this), 5);
    auto* row = new BoxSizer(wxHORIZONTAL, DefaultMargin());
    row->AddSpacer(m);
    row->AddStretchSpacer(1);
    row->Add(m_backButton, 0, wxEXPAND);
    row->Add(m_nextButton, 0, wxEXPAND);
    row->AddSpacer(2 * m);
    row->Add(m_cancelButton, 0, wxRESERVE_SPACE_EVEN_IF_HIDDEN);
    row->AddSpacer(m);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pageContainer, 1, wxEXPAND);
    sizer->Add(m_divider, 0, wxEXPAND);
    sizer->AddSpacer(m);
    sizer->Add(row, 0, wxEXPAND);
    sizer->AddSpacer(m);
    SetSizer(sizer);
    SetSize(ScaleSize(this, 640, 480));
    CentreOnParent(wxBOTH);
}

void Wizard::showPage(WizardPage* page)
{
    WizardPage* old = currentPage();
    if (old && old != page)
        old->onLeaving(page);
    m_pageContainer->setCurrentPage(page);
    if (page)
        page->onShown();
    if (page && currentPage() == page)
    {
        page->onEntered(old);
        updateButtons();
        page->Refresh();
        Refresh();
        Update();
    }
}

bool Wizard::goNext()
{
    WizardPage* page = currentPage();
    if (!page || !page->Validate() || !page->TransferDataFromWindow())
        return false;
    if (!page->canGoNext())
        return false;
    WizardPage* next = page->next();
    if (!next)
    {
        accept();
        return true;
    }
    showPage(next);
    next->TransferDataToWindow();
    return true;
}

bool Wizard::goBack()
{
    WizardPage* page = currentPage();
    WizardPage* previous = page ? page->previous() : nullptr;
    if (!previous)
        return false;
    if (!page->Validate() || !page->TransferDataFromWindow() || !page->canGoBack())
        return false;
    showPage(previous);
    previous->TransferDataToWindow();
    return true;
}

void Wizard::cancel()
{
    if (WizardPage* page = currentPage(); page && !page->canCancel())
        return;
    endDialog(escapeId());
}

void Wizard::updateNextLabel()
{
    if (!m_nextButton)
        return;
    const String wanted = isLastPage() ? finishLabel() : nextLabel();
    if (String(m_nextButton->GetLabel()) != wanted)
        m_nextButton->SetLabel(wanted);
}

void Wizard::updateButtons()
{
    if (!m_backButton)
        return;
    updateNextLabel();
    WizardPage* page = currentPage();
    if (!page)
    {
        m_backButton->Enable(false);
        m_nextButton->Enable(false);
        return;
    }
    m_backButton->Enable(previousPage() != nullptr && page->isBackEnabled());
    m_nextButton->Enable(page->isNextEnabled());
}

void Wizard::onUpdateUI(wxUpdateUIEvent& event)
{
    event.Skip();
    updateButtons();
}

int Wizard::run()
{
    showPage(firstPage());
    return ShowModal();
}

void Wizard::show()
{
    showPage(firstPage());
    Show();
}

bool Wizard::isLastPage()
{
    return nextPage() == nullptr;
}

void Wizard::wrapLabel(wxStaticText* label)
{
    label->Wrap(ScaleByDpi(this, 480));
}

} // namespace orvo::gui::wx
