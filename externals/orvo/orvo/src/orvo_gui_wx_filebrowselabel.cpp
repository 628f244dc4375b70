#include "orvo/orvo_gui_wx_filebrowselabel.h"

#include <wx/sizer.h>

#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_filebrowseedit.h"
#include "orvo/orvo_gui_wx_label.h"

namespace orvo::gui::wx {

FileBrowseLabel::FileBrowseLabel(wxWindow* parent, const String& buttonLabel, const Icon& buttonIcon)
    : Panel(parent)
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_button = buttonIcon.isEmpty() ? new Button(this, buttonLabel) : new Button(this, buttonIcon, String());
    m_label = new Label(this, String());
    sizer->Add(m_button, 0);
    sizer->AddSpacer(5);
    sizer->Add(m_label, 1, wxALIGN_CENTER_VERTICAL);
    SetSizer(sizer);
    m_button->clicked.connect([this] { browse(); });
    m_dropTarget = new FileBrowseEditDropTarget();
    m_dropTarget->dropped.connect(this, &FileBrowseLabel::onDropped);
    SetDropTarget(m_dropTarget);
}

void FileBrowseLabel::setPath(const String& path)
{
    m_options.path = path;
    SetToolTip(path);
    m_label->SetToolTip(path);
    m_label->SetLabel(GetFileName(path));
    Layout();
}

bool FileBrowseLabel::browse()
{
    const bool ok = m_options.run(this);
    if (ok) {
        setPath(m_options.path);
        notifyChanged();
    }
    return ok;
}

void FileBrowseLabel::notifyChanged()
{
    pathChanged.emit(m_options.path);
}

void FileBrowseLabel::onDropped(const String& file)
{
    setPath(file);
    notifyChanged();
}

} // namespace orvo::gui::wx
