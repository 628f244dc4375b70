#include "orvo/orvo_gui_wx_filebrowseedit.h"

#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_gui_wx_textellipsis.h"
#include "orvo/orvo_settingsproperties.h"

namespace orvo::gui::wx {

namespace {

constexpr const char* kHistoryGlyph = "m 4,6 4,4 4,-4 z";

String patternExtension(const String& pattern)
{
    const std::size_t dot = pattern.rfind(L'.');
    return String(dot == String::npos ? pattern : String(pattern.substr(dot + 1))).Lower();
}

} // namespace

wxDragResult FileBrowseEditDropTarget::OnDragOver(wxCoord, wxCoord, wxDragResult)
{
    return wxDragLink;
}

bool FileBrowseEditDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files)
{
    if (!files.empty())
        dropped.emit(String(files[0]));
    return true;
}

AbstractFileBrowseEdit::AbstractFileBrowseEdit(wxWindow* parent, const String& buttonLabel)
    : ButtonEdit(parent, String(), buttonLabel)
    , pathChanged(std::make_shared<Signal<const String&>>())
    , pathRejected(std::make_shared<Signal<const String&>>())
{
    button()->clicked.connect([this] { browse(); });
    edit()->editingFinished.connect(this, &AbstractFileBrowseEdit::onTextChanged);
    m_dropTarget = new FileBrowseEditDropTarget();
    m_dropTarget->dropped.connect(this, &AbstractFileBrowseEdit::onDropped);
    SetDropTarget(m_dropTarget);
}

AbstractFileBrowseEdit::~AbstractFileBrowseEdit() = default;

String AbstractFileBrowseEdit::path() const
{
    return m_options.path;
}

bool AbstractFileBrowseEdit::show(const String& path)
{
    if (!path.empty() && requireFilterExtension &&
        String(GetFileExtensionNoDot(path)).Lower() != patternExtension(m_options.filterPattern)) {
        pathRejected->emit(path);
        return false;
    }
    m_options.path = path;
    edit()->setText(showFileNameOnly && !path.empty() ? GetFileName(path) : path);
    edit()->SetToolTip(path);
    return true;
}

void AbstractFileBrowseEdit::setPath(const String& path)
{
    show(path);
}

void AbstractFileBrowseEdit::clear()
{
    show(String());
    notifyChanged();
}

void AbstractFileBrowseEdit::notifyChanged()
{
    pathChanged->emit(path());
}

bool AbstractFileBrowseEdit::browse()
{
    const bool ok = m_options.run(this);
    if (ok) {
        show(m_options.path);
        edit()->editingFinished.emit(path());
    }
    return ok;
}

void AbstractFileBrowseEdit::onTextChanged(const String&)
{
    const String text = edit()->text();
    if (showFileNameOnly) {
        const String folder = GetFolderOfPath(text);
        String full = text;
        if (!folder.empty())
            m_options.directory = folder;
        else
            full = AppendPath(m_options.directory, text);
        show(full);
    } else {
        m_options.path = text;
        m_options.directory = GetFolderOfPath(text);
    }
    notifyChanged();
}

void AbstractFileBrowseEdit::onDropped(const String& file)
{
    setPath(file);
    notifyChanged();
}

void AbstractFileBrowseEdit::setHistory(const std::vector<String>& history)
{
    m_history = history;
    if (m_historyButton)
        return;
    m_historyButton = new Button(this, IconFromSvgPath(kHistoryGlyph, GetForegroundColour()), String());
    wxSizer* sizer = GetSizer();
    sizer->Detach(button());
    sizer->Add(m_historyButton, 0, wxEXPAND);
    sizer->Add(button(), 0, wxEXPAND);
    m_historyButton->SetMinSize(wxSize(button()->GetMinSize().y, button()->GetMinSize().y));
    m_historyButton->clicked.connect([this] { onHistoryClicked(); });
    InvalidateBestSize();
    Layout();
}

std::unique_ptr<wxMenu> AbstractFileBrowseEdit::historyMenu()
{
    auto menu = std::make_unique<wxMenu>();
    if (m_history.empty()) {
        menu->Append(wxID_ANY, translate(String("No file history")));
        return menu;
    }
    wxClientDC dc(edit());
    dc.SetFont(GetFont());
    const int width = edit()->GetSize().x;
    GuardedPtr<AbstractFileBrowseEdit> self(this);
    for (const String& entry : m_history) {
        wxMenuItem* item = menu->Append(wxID_ANY, EllipsizePath(entry, width, dc));
        menu->Bind(
            wxEVT_MENU,
            [self, entry](wxCommandEvent&) {
                if (AbstractFileBrowseEdit* e = self.get()) {
                    e->setPath(entry);
                    e->notifyChanged();
                }
            },
            item->GetId());
    }
    return menu;
}

void AbstractFileBrowseEdit::onHistoryClicked()
{
    std::unique_ptr<wxMenu> menu = historyMenu();
    const wxRect r = edit()->GetRect();
    PopupMenu(menu.get(), r.x, r.y + r.height - 1);
}

std::shared_ptr<SettingsProperty> AbstractFileBrowseEdit::fileNameSetting(const String& key)
{
    GuardedPtr<AbstractFileBrowseEdit> self(this);
    return std::make_shared<SettingsPropertyLambda>(
        key,
        [self]() -> Variant {
            AbstractFileBrowseEdit* e = self.get();
            return Variant(e ? e->path() : String());
        },
        [self](const Variant& value) {
            if (AbstractFileBrowseEdit* e = self.get())
                e->setPath(value.toString());
        });
}

std::shared_ptr<SettingsProperty> AbstractFileBrowseEdit::directorySetting(const String& key)
{
    GuardedPtr<AbstractFileBrowseEdit> self(this);
    return std::make_shared<SettingsPropertyLambda>(
        key,
        [self]() -> Variant {
            AbstractFileBrowseEdit* e = self.get();
            return Variant(e ? e->directory() : String());
        },
        [self](const Variant& value) {
            if (AbstractFileBrowseEdit* e = self.get())
                e->setDirectory(value.toString());
        });
}

FileBrowseEdit::FileBrowseEdit(wxWindow* parent, const String& buttonLabel)
    : AbstractFileBrowseEdit(parent, buttonLabel)
{
}

} // namespace orvo::gui::wx
