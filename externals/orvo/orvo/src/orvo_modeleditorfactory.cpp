#include "orvo/orvo_modeleditorfactory.h"

#include <atomic>

namespace orvo::gui::wx {

namespace {
std::atomic<ModelEditorFactory::EditorDestroyer> g_editorDestroyer{nullptr};
} // namespace

ModelEditorFactory::~ModelEditorFactory() = default;

bool ModelEditorFactory::hasEditorFactory() const
{
    return true;
}

wxWindow* ModelEditorFactory::createEditor(wxWindow*, Model*, const ModelIndex&, const wxRect&, const Variant&)
{
    return nullptr;
}

void ModelEditorFactory::endEdit(wxWindow* editor, Model*, const ModelIndex&, const wxRect&)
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

} // namespace orvo::gui::wx
