#pragma once
// The control through which users choose a colour: a swatch, the colour's name with
// completion over every known colour, and a "..." button opening a dialog of swatches and one
// page per colour group. A fixed colour that equals a named one becomes that named colour.
// GUI thread.

#include <optional>

#include "orvo/orvo_gui_wx_choicepicker.h"
#include "orvo/orvo_gui_wx_dialogref.h"
#include "orvo/orvo_gui_wx_colourgridcellrenderer.h"
#include "orvo/orvo_gui_wx_smartcolour.h"

namespace orvo::gui::wx {

class ColourModel;
class ColourModelAutoComplete;
class ColourSwatchModel;

class ColourPicker : public ChoicePicker
{
public:
    explicit ColourPicker(wxWindow* parent, long style = 0);
    ~ColourPicker() override;

    /// Applies the colour, then takes its default; the whole text is selected.
    void setColour(const SmartColour& colour);
    SmartColour colour() const
    {
        return m_colour;
    }
    /// True shows the colour's literal instead of its name.
    void setShowLiteral(bool literal);

    void openDialog() override;
    /// A completion entry (a row of the auto-completion model) was chosen.
    void chooseCompletion(const ModelIndex& index);
    ColourModelAutoComplete* autoCompleteModel() const
    {
        return m_autoComplete.get();
    }

    Signal<SmartColour> colourChanged;

    void onColourChanged(IColourSource* changed) override;

    void paintSwatch(wxDC& dc, const wxSize& size) override;

protected:
    String displayText() const override;
    void applyText(const String& text) override;

private:
    /// Named colours for exact fixed matches; unchanged colours only refresh.
    void applyColour(const SmartColour& colour);

    bool m_showLiteral = false;
    SmartColour m_colour;
    RefCountedGuardedPtr<ColourModelAutoComplete> m_autoComplete;
    RefCountedGuardedPtr<ColourModel> m_model;
    DialogRef<Dialog> m_dialog;
};

class ColourPickerDialog : public ChoicePickerDialog
{
public:
    ColourPickerDialog(wxWindow* parent, const String& title);
    ~ColourPickerDialog() override;

    /// Takes the colour and its default and shows the first page (Recent aside) holding it.
    void setColour(const SmartColour& colour);
    SmartColour colour() const
    {
        return m_colour;
    }
    ModelGridAuto* swatchGrid() const
    {
        return m_swatchGrid;
    }
    ColourSwatchModel* swatchModel() const
    {
        return m_swatchModel.get();
    }
    /// The buttons "&Custom...", "Reset to &Default" and "Unset".
    Button* customButton() const
    {
        return m_custom;
    }
    Button* resetButton() const
    {
        return m_reset;
    }
    Button* unsetButton() const
    {
        return m_unset;
    }

protected:
    void rowChosen(int page, int row) override;

private:
    void onSwatchSelection();

    Button* m_custom = nullptr;
    Button* m_reset = nullptr;
    Button* m_unset = nullptr;
    ModelGridAuto* m_swatchGrid = nullptr;
    RefCountedGuardedPtr<ColourSwatchModel> m_swatchModel;
    SmartColour m_colour;
};

/// The colour and validity of a row of a colour model (a group's list or the completion list)
/// for a colour cell renderer; without a model nothing is valid.
ColourCellCallback ColourRowCallback(const Model* model);

/// The size the colour dialog was last accepted with, none at first.
std::optional<wxSize>& RememberedColourDialogSize();

} // namespace orvo::gui::wx
