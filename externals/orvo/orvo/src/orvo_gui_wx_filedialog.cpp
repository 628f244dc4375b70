#include "orvo/orvo_gui_wx_filedialog.h"

#include <wx/utils.h>

namespace orvo::gui::wx {

FileDialog::FileDialog(wxWindow* parent, const String& message, const String& defaultFolder,
                       const String& defaultFile, const String& wildcard, long style, const wxPoint& position,
                       const wxSize& size, const String& name)
    : wxFileDialog(parent, message, defaultFolder, defaultFile, wildcard, style, position, size, name)
{
}

int FileDialog::ShowModal()
{
    wxWindowDisabler others(GetParent());
    return wxFileDialog::ShowModal();
}

int FileChooserOptions::filterIndex() const
{
    if (filterPattern.empty())
        return 0;
    const std::size_t at = wildcard.find(String(L"|") + filterPattern);
    if (at == String::npos)
        return 0;
    int bars = 0;
    for (std::size_t i = 0; i < at; ++i)
        if (wildcard[i] == L'|')
            ++bars;
    return bars / 2;
}

String FileChooserOptions::patternAt(const String& wildcard, int index)
{
    std::size_t pos = 0;
    for (int skipped = 0; skipped < 2 * index; ++skipped) {
        pos = wildcard.find(L'|', pos);
        if (pos == String::npos)
            return String();
        ++pos;
    }
    const std::size_t start = wildcard.find(L'|', pos);
    if (start == String::npos)
        return String();
    const std::size_t end = wildcard.find(L'|', start + 1);
    return String(wildcard.substr(start + 1, end == String::npos ? String::npos : end - start - 1));
}

void FileChooserOptions::accept(const std::vector<String>& chosen, const String& folder, int index)
{
    if (style & wxFD_MULTIPLE) {
        paths = chosen;
        path.clear();
    } else {
        path = chosen.empty() ? String() : chosen.front();
        paths = {path};
    }
    directory = folder;
    filterPattern = patternAt(wildcard, index);
}

bool FileChooserOptions::run(wxWindow* parent)
{
    FileDialog dialog(parent, message, directory, path, wildcard, style, wxDefaultPosition, wxDefaultSize,
                      String(L"filedlg"));
    dialog.SetFilterIndex(filterIndex());
    if (dialog.ShowModal() != wxID_OK)
        return false;
    std::vector<String> chosen;
    if (style & wxFD_MULTIPLE) {
        wxArrayString all;
        dialog.GetPaths(all);
        for (const wxString& p : all)
            chosen.push_back(String(p));
    } else {
        chosen.push_back(String(dialog.GetPath()));
    }
    accept(chosen, String(dialog.GetDirectory()), dialog.GetFilterIndex());
    return true;
}

} // namespace orvo::gui::wx
