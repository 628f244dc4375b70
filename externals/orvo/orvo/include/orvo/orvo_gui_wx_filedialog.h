#pragma once
// The system file chooser as the browse controls run it: FileChooserOptions keeps what one
// control asks and what the user last chose (folder, filter, files) between runs, and
// FileDialog disables the program's other top-level windows while it is shown.

#include <wx/filedlg.h>

#include <vector>

#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

class FileDialog : public wxFileDialog
{
public:
    FileDialog(wxWindow* parent, const String& message, const String& defaultFolder, const String& defaultFile,
               const String& wildcard, long style, const wxPoint& position, const wxSize& size, const String& name);
    int ShowModal() override;
};

struct FileChooserOptions
{
    String path;
    String message;
    String directory;
    String filterPattern;
    /// Pairs of description and pattern separated by "|".
    String wildcard = L"*.*";
    long style = 0;
    std::vector<String> paths;

    /// Shows the chooser; false, and nothing changed, when the user cancels.
    bool run(wxWindow* parent);
    /// What an OK of the chooser stores: the files, the folder and the pattern of the filter.
    void accept(const std::vector<String>& chosen, const String& folder, int filterIndex);

    /// The filter whose pattern is filterPattern, 0 when none is.
    int filterIndex() const;
    /// The pattern of the filter at the index; empty when the wildcard has fewer pairs.
    static String patternAt(const String& wildcard, int index);
};

} // namespace orvo::gui::wx
