#pragma once
// Multi-step procedures: a page area showing one WizardPage at a time above a divider and
// the buttons "< &Back", "&Next >" (which reads "Fi&nish" on the last page) and "&Cancel".
// Pages form a doubly linked chain and decide through their virtual operations whether the
// user may go on, go back or cancel; the buttons follow the current page.

#include "orvo/orvo_gui_wx_dialog.h"
#include "orvo/orvo_gui_wx_panel.h"

class wxStaticText;
class wxUpdateUIEvent;

namespace orvo::gui::wx {

class Button;
class LabelDivider;
class PageContainer;
class Wizard;

class WizardPage : public Panel
{
public:
    explicit WizardPage(Wizard* wizard);

    virtual bool canGoNext();
    virtual bool canGoBack();
    virtual bool isNextEnabled();
    virtual bool isBackEnabled();
    virtual void onShown();
    virtual void onEntered(WizardPage* previous);
    virtual void onLeaving(WizardPage* next);
    virtual bool canCancel();

    /// Links both ways: the next page's previous becomes this one.
    void setNext(WizardPage* page);
    void setNextOneWay(WizardPage* page);
    void clearPrevious();
    /// Both neighbours forget their links to this page; they are not joined.
    void unlink();

    Wizard* wizard() const
    {
        return m_wizard;
    }
    WizardPage* previous() const
    {
        return m_previous;
    }
    WizardPage* next() const
    {
        return m_next;
    }

private:
    Wizard* m_wizard;
    WizardPage* m_previous = nullptr;
    WizardPage* m_next = nullptr;
};

class Wizard : public Dialog
{
public:
    Wizard(wxWindow* parent, const String& title, long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
           wxWindowID id = wxID_ANY);

    virtual void showPage(WizardPage* page);
    virtual WizardPage* nextPage();
    virtual WizardPage* previousPage();
    virtual WizardPage* firstPage();
    virtual void updateNextLabel();
    virtual String nextLabel();
    virtual String finishLabel();
    virtual void onUpdateUI(wxUpdateUIEvent& event);
    virtual bool goNext();
    virtual bool goBack();
    virtual void updateButtons();
    /// Nothing happens while the current page refuses to cancel.
    void cancel() override;

    void addPage(WizardPage* page);
    WizardPage* currentPage() const;
    /// Builds the button area and the layout; safe to call again.
    void createButtons();
    /// Modal from the first page: wxID_OK after Finish, the escape id after Cancel.
    int run();
    void show();
    bool isLastPage();
    /// Wraps a page text at the width used for pages.
    void wrapLabel(wxStaticText* label);

    PageContainer* pageContainer() const
    {
        return m_pageContainer;
    }
    Button* backButton() const
    {
        return m_backButton;
    }
    Button* nextButton() const
    {
        return m_nextButton;
    }
    Button* cancelButton() const
    {
        return m_cancelButton;
    }
    bool goingForward() const
    {
        return m_goingForward;
    }

private:
    PageContainer* m_pageContainer = nullptr;
    LabelDivider* m_divider = nullptr;
    Button* m_backButton = nullptr;
    Button* m_nextButton = nullptr;
    Button* m_cancelButton = nullptr;
    bool m_goingForward = false;
};

} // namespace orvo::gui::wx
