#include "orvo/orvo_texteditor.h"

#include <atomic>

namespace orvo {

namespace {
std::atomic<TextEditorMaker> g_maker{nullptr};
}

ITextEditor::~ITextEditor() = default;

void setTextEditorMaker(TextEditorMaker maker)
{
    g_maker.store(maker);
}

ITextEditor* makeTextEditor(wxWindow* parent, const String& text, int id)
{
    const TextEditorMaker maker = g_maker.load();
    return maker ? maker(parent, text, id) : nullptr;
}

} // namespace orvo
