#pragma once
// The one-line font chooser: a read-only field that shows the selection in its own font and a
// "..." button that opens the font dialog (faces, styles, a size for the preview).

#include "orvo/orvo_gui_wx_dialog.h"
#include "orvo/orvo_gui_wx_dialogref.h"
#include "orvo/orvo_gui_wx_fontselection.h"
#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_randomaccessmodel.h"
#include "orvo/orvo_signal.h"

namespace orvo {
class ModelProxySort;
}

namespace orvo::gui::wx {

class Button;
class CheckBox;
class Label;
class ModelGridAuto;
class SpinBox;
class TextEdit;

struct FontFaceTraits : FieldTraits<String>
{
    FontFaceTraits();
};
struct FontStyleTraits : FieldTraits<FontStyle>
{
    FontStyleTraits();
};
using FontFaceList = DequeModel<String, FontFaceTraits>;
using FontStyleList = DequeModel<FontStyle, FontStyleTraits>;

class FontDialog : public Dialog
{
public:
    FontDialog(wxWindow* parent, const String& title, const FontSelection& selection, const wxFont& defaultFont);
    ~FontDialog() override;

    /// The working copy; what the dialog ends with when it closes with OK.
    const FontSelection& selection() const
    {
        return m_selection;
    }

    CheckBox* defaultFaceBox() const
    {
        return m_defaultFace;
    }
    CheckBox* defaultStyleBox() const
    {
        return m_defaultStyle;
    }
    ModelGridAuto* facesGrid() const
    {
        return m_facesGrid;
    }
    ModelGridAuto* stylesGrid() const
    {
        return m_stylesGrid;
    }
    SpinBox* sizeBox() const
    {
        return m_size;
    }
    Label* preview() const
    {
        return m_preview;
    }
    const FontFaceList& faces() const
    {
        return *m_faces;
    }
    const FontStyleList& styles() const
    {
        return *m_styles;
    }
    /// The grid row that shows the face, -1 when the system has no such face.
    int faceRow(const String& face) const;

private:
    void populateFaces();
    void showSelection();
    void onFaceChosen();
    void onStyleChosen();
    void updatePreview();
    void updateEnabled();

    FontSelection m_selection;
    wxFont m_defaultFont;
    RefCountedGuardedPtr<FontFaceList> m_faces;
    RefCountedGuardedPtr<ModelProxySort> m_sortedFaces;
    RefCountedGuardedPtr<FontStyleList> m_styles;
    CheckBox* m_defaultFace = nullptr;
    CheckBox* m_defaultStyle = nullptr;
    ModelGridAuto* m_facesGrid = nullptr;
    ModelGridAuto* m_stylesGrid = nullptr;
    Label* m_preview = nullptr;
    SpinBox* m_size = nullptr;
};

class FontSelector : public Panel
{
public:
    FontSelector(wxWindow* parent, const String& dialogTitle, const FontSelection& selection, const wxFont& defaultFont);
    ~FontSelector() override;

    /// The dialog was confirmed with a selection.
    Signal<const FontSelection&> changed;

    void setSelection(const FontSelection& selection);
    const FontSelection& selection() const
    {
        return m_selection;
    }
    const wxFont& defaultFont() const
    {
        return m_defaultFont;
    }
    /// Opens the dialog modally and takes what it ends with on OK.
    void openDialog();
    /// The dialog while it is open, else null.
    FontDialog* dialog() const
    {
        return m_dialog.get();
    }
    TextEdit* textField() const
    {
        return m_text;
    }
    Button* button() const
    {
        return m_button;
    }

private:
    void fitFieldFont();
    void onRefit();

    TextEdit* m_text = nullptr;
    Button* m_button = nullptr;
    String m_title;
    FontSelection m_selection;
    wxFont m_defaultFont;
    Signal<> m_refit;
    int m_fittedHeight = -1;
    /// What GTK's entry keeps around its text; the font is fitted into the rest.
    int m_fieldPadding = 0;
    DialogRef<FontDialog> m_dialog;
};

} // namespace orvo::gui::wx
