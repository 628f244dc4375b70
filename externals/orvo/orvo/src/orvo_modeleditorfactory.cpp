#include "orvo/orvo_modeleditorfactory.h"

#include <atomic>

namespace orvo {

ModelEditorHost::~ModelEditorHost() = default;

} // namespace orvo

namespace orvo::gui::wx {

namespace {
std::atomic<ModelEditorFactory::EditorDestroyer> g_editorDestroyer{nullptr};
std::atomic<ModelEditorFactory::EditorHider> g_editorHider{nullptr};
} // namespace

ModelEditorFactory::~ModelEditorFactory() = default;

bool ModelEditorFactory::editsRootModel() const
{
    return true;
}

void ModelEditorFactory::endEdit(wxWindow* editor, Model&, const ModelIndex&, const ModelEditorStyle&,
                                 ModelEditorHost*)
{
    destroyEditor(editor);
}

void ModelEditorFactory::setEditorDestroyer(EditorDestroyer destroyer) noexcept
{
    g_editorDestroyer.store(destroyer);
}

void ModelEditorFactory::destroyEditor(wxWindow* editor)
{
    if (!editor)
        return;
    if (EditorDestroyer d = g_editorDestroyer.load())
        d(editor);
}

void ModelEditorFactory::setEditorHider(EditorHider hider) noexcept
{
    g_editorHider.store(hider);
}

void ModelEditorFactory::hideEditor(wxWindow* editor)
{
    if (!editor)
        return;
    if (EditorHider h = g_editorHider.load())
        h(editor);
}

} // namespace orvo::gui::wx
