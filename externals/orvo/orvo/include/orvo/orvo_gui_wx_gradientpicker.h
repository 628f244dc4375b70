#pragma once
// The twin of the colour picker for smart gradients: a swatch drawing the gradient, its name
// with completion over the known gradients, and a "..." button opening a dialog of one page per
// gradient group, with a custom gradient from the gradient editor. GUI thread.

#include <optional>

#include "orvo/orvo_gui_wx_choicepicker.h"
#include "orvo/orvo_gui_wx_dialogref.h"
#include "orvo/orvo_gui_wx_gradientgridcellrenderer.h"
#include "orvo/orvo_gui_wx_smartgradient.h"

namespace orvo::gui::wx {

class GradientModel;
class GradientModelAutoComplete;

class GradientPicker : public ChoicePicker, public IGradientObserver
{
public:
    /// The picker takes its own style; a caller's has no place in it.
    explicit GradientPicker(wxWindow* parent);
    ~GradientPicker() override;

    /// Applies the gradient, then takes its default; the whole text is selected.
    void setGradient(const SmartGradient& gradient);
    SmartGradient gradient() const
    {
        return m_gradient;
    }

    void openDialog() override;
    void chooseCompletion(const ModelIndex& index);
    GradientModelAutoComplete* autoCompleteModel() const
    {
        return m_autoComplete.get();
    }

    Signal<SmartGradient> gradientChanged;

    void onGradientChanged(IGradientSource* source) override;

    void paintSwatch(wxDC& dc, const wxSize& size) override;

protected:
    String displayText() const override;
    void applyText(const String& text) override;

private:
    void applyGradient(const SmartGradient& gradient);

    SmartGradient m_gradient;
    RefCountedGuardedPtr<GradientModelAutoComplete> m_autoComplete;
    RefCountedGuardedPtr<GradientModel> m_model;
    DialogRef<Dialog> m_dialog;
};

class GradientPickerDialog : public ChoicePickerDialog
{
public:
    GradientPickerDialog(wxWindow* parent, const String& title);
    ~GradientPickerDialog() override;

    /// Takes the gradient and its default and shows the first page (Recent aside) holding it.
    void setGradient(const SmartGradient& gradient);
    SmartGradient gradient() const
    {
        return m_gradient;
    }
    Button* customButton() const
    {
        return m_custom;
    }
    Button* resetButton() const
    {
        return m_reset;
    }

protected:
    void rowChosen(int page, int row) override;

private:
    Button* m_custom = nullptr;
    Button* m_reset = nullptr;
    SmartGradient m_gradient;
    DialogRef<Dialog> m_editor;
};

/// The gradient and validity of a row of a gradient model (a group's list, through a sort
/// proxy or not, or the completion list); without a model nothing is valid.
GradientCellCallback GradientRowCallback(const Model* model);

/// The size the gradient dialog was last accepted with, none at first.
std::optional<wxSize>& RememberedGradientDialogSize();

} // namespace orvo::gui::wx
