#include "orvo/orvo_gui_wx_stringeditorfactory.h"

#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_model.h"

namespace orvo::gui::wx {

AbstractStringEditorFactory::~AbstractStringEditorFactory() = default;

wxWindow* StringEditorFactory::createEditor(wxWindow* parent, Model& model, const ModelIndex& index,
                                            const ModelEditorStyle&, ModelEditorHost*)
{
    auto* editor = new TextEdit(parent, model.text(index, 5), wxBORDER_NONE);
    GuardedPtr<Model> target(&model);
    const ModelIndex cell = index;
    editor->editingFinished.connect([target, cell](const String& text) {
        if (Model* m = target.get())
            m->setText(cell, 5, text);
    });
    GuardedPtr<TextEdit> self(editor);
    editor->editingFinished.connect([self](const String&) {
        if (TextEdit* e = self.get())
            e->Close();
    });
    editor->SelectAll();
    return editor;
}

} // namespace orvo::gui::wx
