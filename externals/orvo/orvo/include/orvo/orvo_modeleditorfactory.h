#pragma once
// In-place cell editors that a model makes for a grid, and the host through which an editor
// asks its grid to close it. Declared without wx GUI headers so that non-GUI models can offer
// editors; the GUI library installs the function that destroys editor windows later.

#include "orvo/orvo_modelindex.h"

class wxWindow;

namespace orvo {

class Model;

/// How an editor is closed: discard what was typed, or hand it over first.
enum CloseEditorAction : int {
    CloseEditorDiscard = 0,
    /// The editor window's TransferDataFromWindow runs before it closes.
    CloseEditorCommit = 1,
};

/// A control that hosts in-place cell editors.
class ModelEditorHost
{
public:
    virtual ~ModelEditorHost();
    virtual void closeEditor(CloseEditorAction action) = 0;
};

} // namespace orvo

namespace orvo::gui::wx {

/// The column's alignment and the grid's editor style value; an ended edit receives (-1, 0).
struct ModelEditorStyle
{
    int alignment = -1;
    int style = 0;
};

class ModelEditorFactory
{
public:
    virtual ~ModelEditorFactory();
    /// True when the grid is to map the cell and the model to the root of its proxy chain
    /// before asking; otherwise the factory gets the grid's own model and maps for itself.
    virtual bool editsRootModel() const;
    /// A child of the parent, or null when the cell has no editor.
    virtual wxWindow* createEditor(wxWindow* parent, Model& model, const ModelIndex& index,
                                   const ModelEditorStyle& style, ModelEditorHost* host) = 0;
    /// Takes the value back and disposes of the editor; by default it is destroyed later.
    virtual void endEdit(wxWindow* editor, Model& model, const ModelIndex& index, const ModelEditorStyle& style,
                         ModelEditorHost* host);

    using EditorDestroyer = void (*)(wxWindow* editor);
    static void setEditorDestroyer(EditorDestroyer destroyer) noexcept;
    /// Destroys the editor later through the installed function; without one nothing happens.
    static void destroyEditor(wxWindow* editor);
    using EditorHider = void (*)(wxWindow* editor);
    static void setEditorHider(EditorHider hider) noexcept;
    /// Hides an editor that its model keeps for the next edit.
    static void hideEditor(wxWindow* editor);
};

} // namespace orvo::gui::wx
