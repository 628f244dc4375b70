#pragma once
// The ready-made editor factory that edits a cell's display text in a text field: the finished
// text goes to the model (Model::setText with role 5), then the editor asks to be closed.

#include "orvo/orvo_modeleditorfactory.h"

namespace orvo::gui::wx {

class AbstractStringEditorFactory
{
public:
    virtual ~AbstractStringEditorFactory();
};

class StringEditorFactory : public AbstractStringEditorFactory, public ModelEditorFactory
{
public:
    wxWindow* createEditor(wxWindow* parent, Model& model, const ModelIndex& index, const ModelEditorStyle& style,
                           ModelEditorHost* host) override;
};

} // namespace orvo::gui::wx
