#pragma once
// What the non-GUI side needs of a one-line text edit, so that property policies can wire one
// up without GUI headers. The GUI library installs the maker of its control
// (gui::wx::TextEdit) at start-up; without one no editor is made.

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

class wxWindow;

namespace orvo {

class ITextEditor : public GuardedObject
{
public:
    ~ITextEditor() override;
    virtual wxWindow* window() = 0;
    virtual void setReadOnly() = 0;
    virtual bool isReadOnly() const = 0;
    /// Replaces the shown text; no committed signal follows.
    virtual void setText(const String& text) = 0;
    virtual String text() const = 0;

    /// The text when the user ends editing (Enter, leaving the control).
    Signal<const String&> committed;
};

using TextEditorMaker = ITextEditor* (*)(wxWindow* parent, const String& text, int id);

void setTextEditorMaker(TextEditorMaker maker);
/// A child of parent, or null when no maker is installed.
ITextEditor* makeTextEditor(wxWindow* parent, const String& text, int id);

} // namespace orvo
