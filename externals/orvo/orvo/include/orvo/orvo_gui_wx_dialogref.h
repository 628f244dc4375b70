#pragma once
// How a control holds the dialog it opened: a weak reference that empties itself when the
// dialog goes, and destroys a dialog that still exists when it is released or replaced, so a
// control has at most one dialog alive and none outlives it.

#include <wx/window.h>
#include <wx/weakref.h>

namespace orvo::gui::wx {

template <class T>
class DialogRef
{
public:
    DialogRef() = default;
    DialogRef(const DialogRef&) = delete;
    DialogRef& operator=(const DialogRef&) = delete;
    ~DialogRef()
    {
        reset();
    }

    /// Destroys the dialog held (unless it is the new one) and holds the new one.
    void reset(T* dialog = nullptr)
    {
        T* held = m_dialog.get();
        m_dialog = dialog;
        if (!held || held == dialog)
            return;
        // A modal dialog ends its loop first; out of its parent's children it is no longer
        // deleted at once when the parent goes, so the loop it runs can return.
        if (held->IsModal())
            held->EndModal(wxID_CANCEL);
        if (wxWindow* parent = held->GetParent())
            parent->RemoveChild(held);
        held->Destroy();
    }
    T* get() const
    {
        return m_dialog.get();
    }
    T* operator->() const
    {
        return m_dialog.get();
    }
    explicit operator bool() const
    {
        return m_dialog.get() != nullptr;
    }

private:
    wxWeakRef<T> m_dialog;
};

} // namespace orvo::gui::wx
