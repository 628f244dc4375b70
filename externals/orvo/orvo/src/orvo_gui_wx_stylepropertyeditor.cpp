#include "orvo/orvo_gui_wx_stylepropertyeditor.h"

#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_styleproperty.h"

namespace orvo::gui::wx {

wxWindow* CreateStylePropertyEditor(StyleProperty& property, const PropertyEditorOptions& options)
{
    auto* edit = new TextEdit(options.parent, property.valueText(), options.borderless ? wxBORDER_NONE : wxBORDER_THEME);
    edit->updateMarginsForBorder();
    if (!property.isUniform())
        edit->setMultiple();
    // Connected last: neither the first text nor the mixed state is a change by the user.
    const GuardedPtr<StyleProperty> target(&property);
    const bool owned = options.owner.get() != nullptr;
    const GuardedPtr<GuardedObject> owner = options.owner;
    edit->textChanged.connect([target, owned, owner](const String& text) {
        if (owned && !owner)
            return;
        if (StyleProperty* p = target.get())
            p->setValueText(text);
    });
    return edit;
}

void installStylePropertyEditor()
{
    StyleProperty::setEditorMaker(&CreateStylePropertyEditor);
}

} // namespace orvo::gui::wx
