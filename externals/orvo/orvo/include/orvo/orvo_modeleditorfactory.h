#pragma once
// In-place cell editors that a model makes for a grid. Declared without wx GUI headers so that
// non-GUI models can offer editors; the GUI library installs the function that destroys editor
// windows.

#include "orvo/orvo_modelindex.h"
#include "orvo/orvo_variant.h"

class wxWindow;
class wxRect;

namespace orvo {
class Model;
}

namespace orvo::gui::wx {

class ModelEditorFactory
{
public:
    virtual ~ModelEditorFactory();
    /// What the grid framework does with the answer is its own business.
    virtual bool hasEditorFactory() const;
    /// The index may come from any model of a proxy chain over the factory's model.
    virtual wxWindow* createEditor(wxWindow* parent, Model* model, const ModelIndex& index,
                                   const wxRect& position, const Variant& extra);
    virtual void endEdit(wxWindow* editor, Model* model, const ModelIndex& index, const wxRect& position);

    using EditorDestroyer = void (*)(wxWindow* editor);
    static void setEditorDestroyer(EditorDestroyer destroyer) noexcept;
    /// Destroys the editor through the installed function; without one nothing happens.
    static void destroyEditor(wxWindow* editor);
};

} // namespace orvo::gui::wx
