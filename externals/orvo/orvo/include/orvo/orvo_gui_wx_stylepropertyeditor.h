#pragma once
// The in-place editor of style properties: a text edit of the value text.

class wxWindow;

namespace orvo {
struct PropertyEditorOptions;
}

namespace orvo::gui::wx {

class StyleProperty;

wxWindow* CreateStylePropertyEditor(StyleProperty& property, const PropertyEditorOptions& options);
/// Makes StyleProperty::createEditorEx create its editors through CreateStylePropertyEditor.
void installStylePropertyEditor();

} // namespace orvo::gui::wx
