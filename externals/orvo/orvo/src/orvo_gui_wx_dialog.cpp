#include "orvo/orvo_gui_wx_dialog.h"

#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowgeometry.h"
#include "orvo/orvo_settingsproperties.h"

namespace orvo::gui::wx {

Dialog::Dialog(wxWindow* parent, const String& title, long style, wxWindowID id, const String& name)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, style, name)
{
    CentreOnParent(wxBOTH);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) { onCharHook(event); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) { onClose(event); });
    Bind(wxEVT_BUTTON, &Dialog::onButton, this);
    SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_BTNFACE));
    SetForegroundColour(GetSystemColour(wxSYS_COLOUR_BTNTEXT));
    TrackNormalRect(this);
}

Dialog::~Dialog() = default;

void Dialog::accept()
{
    endDialog(m_affirmativeId);
}

void Dialog::cancel()
{
    endDialog(m_escapeId);
}

void Dialog::onCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE && onEscape())
        return;
    event.Skip();
}

bool Dialog::onEscape()
{
    cancel();
    return true;
}

void Dialog::endDialog(int code)
{
    if (m_ending)
        return;
    GuardedPtr<Dialog> self(this);
    const bool saved = m_ending;
    struct Restore
    {
        GuardedPtr<Dialog>& self;
        bool saved;
        ~Restore()
        {
            if (Dialog* d = self.get())
                d->m_ending = saved;
        }
    } restore{self, saved};
    m_ending = true;
    m_cancelNotified = true;

    auto notify = [&] {
        if (code == m_escapeId)
            cancelled.emit();
        else if (code == m_affirmativeId)
            accepted.emit();
    };
    if (IsModal())
    {
        EndModal(code);
        notify();
        return;
    }
    SetReturnCode(code);
    notify();
    if (!self)
        return;
    Hide();
    if (self && m_destroyOnClose)
        Destroy();
}

void Dialog::onClose(wxCloseEvent& event)
{
    if (!m_ending)
    {
        cancel();
        return;
    }
    GuardedPtr<Dialog> self(this);
    if (!m_cancelNotified)
    {
        m_cancelNotified = true;
        cancelled.emit();
    }
    if (self)
        closed.emit();
    if (!self)
        return;
    if (m_destroyOnClose || !event.CanVeto())
        Destroy();
    else
        event.Skip();
}

bool Dialog::Show(bool show)
{
    if (show)
        m_cancelNotified = false;
    const bool wasShown = IsShown();
    const bool result = wxDialog::Show(show);
    // Inside ShowModal the toolkit hides the dialog itself when the loop ends.
    if (!show && wasShown && m_destroyOnClose && !m_inModalCall)
        Close();
    return result;
}

int Dialog::ShowModal()
{
    m_inModalCall = true;
    GuardedPtr<Dialog> self(this);
    const int result = wxDialog::ShowModal();
    if (self)
        m_inModalCall = false;
    return result;
}

std::shared_ptr<SettingsProperty> Dialog::geometrySetting(const String& key)
{
    return GeometrySetting(this, key);
}

void Dialog::onButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == GetAffirmativeId())
        accept();
    else if (id == wxID_APPLY)
    {
        if (Validate())
            TransferDataFromWindow();
    }
    else if (id == GetEscapeId() || (GetEscapeId() == wxID_ANY && id == wxID_CANCEL))
        cancel();
    else
        event.Skip();
}

} // namespace orvo::gui::wx
