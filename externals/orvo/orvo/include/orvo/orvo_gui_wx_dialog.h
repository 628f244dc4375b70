#pragma once
// The base of every dialog: observable, coloured by the theme, ended in one way (endDialog)
// by its accept, cancel, Escape and close paths, with signals telling how it ended. A modeless
// dialog can destroy itself when it is ended, hidden or closed.

#include <wx/dialog.h>

#include <memory>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

namespace orvo {
class SettingsProperty;
}

namespace orvo::gui::wx {

class Dialog : public wxDialog, public GuardedObject
{
public:
    Dialog(wxWindow* parent, const String& title, long style = wxDEFAULT_DIALOG_STYLE, wxWindowID id = wxID_ANY,
           const String& name = String());
    ~Dialog() override;

    Signal<> accepted;
    Signal<> cancelled;
    Signal<> closed;

    /// Ends with affirmativeId.
    virtual void accept();
    /// Ends with escapeId.
    virtual void cancel();
    virtual void onCharHook(wxKeyEvent& event);
    /// Escape: cancel; false lets the key go on.
    virtual bool onEscape();
    virtual void onClose(wxCloseEvent& event);

    /// Ignored while an end is in progress (a slot of accepted or cancelled ending again).
    void endDialog(int code);

    bool Show(bool show = true) override;
    int ShowModal() override;

    int affirmativeId() const
    {
        return m_affirmativeId;
    }
    void setAffirmativeId(int id)
    {
        m_affirmativeId = id;
    }
    int escapeId() const
    {
        return m_escapeId;
    }
    void setEscapeId(int id)
    {
        m_escapeId = id;
    }
    bool destroyOnClose() const
    {
        return m_destroyOnClose;
    }
    void setDestroyOnClose(bool destroy)
    {
        m_destroyOnClose = destroy;
    }
    bool isEnding() const
    {
        return m_ending;
    }
    bool cancelNotified() const
    {
        return m_cancelNotified;
    }

    std::shared_ptr<SettingsProperty> geometrySetting(const String& key);

protected:
    /// Every button event reaching the dialog: the toolkit's affirmative id accepts, Apply
    /// validates and transfers, the escape id (or Cancel) cancels, others pass on.
    void onButton(wxCommandEvent& event);

private:
    int m_affirmativeId = wxID_OK;
    int m_escapeId = wxID_CANCEL;
    bool m_destroyOnClose = false;
    bool m_cancelNotified = false;
    bool m_ending = false;
    bool m_inModalCall = false;
};

} // namespace orvo::gui::wx
