#pragma once
// The file chooser behind a button, the chosen file's name shown in a label beside it; a file
// dropped on the control is taken as if chosen.

#include "orvo/orvo_gui_wx_filedialog.h"
#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_signal.h"

namespace orvo::gui::wx {

class Button;
class FileBrowseEditDropTarget;
class Label;

class FileBrowseLabel : public Panel
{
public:
    /// The button shows the icon when there is one, else the label.
    FileBrowseLabel(wxWindow* parent, const String& buttonLabel, const Icon& buttonIcon = Icon());

    void setPath(const String& path);
    const String& path() const
    {
        return m_options.path;
    }
    bool browse();
    void notifyChanged();
    FileChooserOptions& options()
    {
        return m_options;
    }
    Label* label() const
    {
        return m_label;
    }
    Button* button() const
    {
        return m_button;
    }
    FileBrowseEditDropTarget* dropTarget() const
    {
        return m_dropTarget;
    }

    Signal<const String&> pathChanged;

private:
    void onDropped(const String& file);

    FileChooserOptions m_options;
    Label* m_label = nullptr;
    Button* m_button = nullptr;
    FileBrowseEditDropTarget* m_dropTarget = nullptr;
};

} // namespace orvo::gui::wx
