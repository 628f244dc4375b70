#pragma once
// The Colours page of the preferences: here the list of stored colour schemes, rebuilt whenever
// the page is shown or hidden.

#include <vector>

#include "orvo/orvo_gui_wx_panel.h"

namespace orvo::gui::wx {
class ComboBox;
}

class ColourPropertyPanel : public orvo::gui::wx::Panel
{
public:
    explicit ColourPropertyPanel(wxWindow* parent);
    ~ColourPropertyPanel() override;

    bool Show(bool show = true) override;
    /// The pre-installed schemes, then the user's; each entry carries its path.
    void refreshSchemes();

    orvo::gui::wx::ComboBox* schemeSelect() const
    {
        return m_schemes;
    }
    const std::vector<orvo::String>& schemePaths() const
    {
        return m_paths;
    }

private:
    orvo::gui::wx::ComboBox* m_schemes = nullptr;
    std::vector<orvo::String> m_paths;
};
