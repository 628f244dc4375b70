#include "orvo/orvo_gui_wx_policyeditormakers.h"

#include <memory>

#include "orvo/orvo_gui_wx_propertyeditors.h"
#include "orvo/orvo_policyeditormakers.h"

namespace orvo::gui::wx {

namespace {

long editorStyle(const PropertyEditorOptions& options, long style)
{
    return (style & ~wxBORDER_MASK) | (options.borderless ? wxBORDER_NONE : wxBORDER_THEME);
}

/// The editor owns the access it was made through: the access goes with the window.
template <class A>
wxWindow* keepWith(wxWindow* editor, std::unique_ptr<A> access)
{
    std::shared_ptr<A> kept(std::move(access));
    editor->Bind(wxEVT_DESTROY, [kept](wxWindowDestroyEvent& event) { event.Skip(); });
    return editor;
}

template <class A, auto Create>
wxWindow* make(std::unique_ptr<A> access, const PropertyEditorOptions& options, long style)
{
    A& property = *access;
    return keepWith(Create(property, options.parent, editorStyle(options, style)), std::move(access));
}

wxWindow* makeRealKnob(std::unique_ptr<PolicyEditorAccess<double>> access, const PropertyEditorOptions& options,
                       long style, const RealKnobSpan& span)
{
    auto& property = *access;
    return keepWith(CreateRealKnobPropertyEditor(property, options.parent, editorStyle(options, style), span.minimum,
                                                 span.range, span.decimals),
                    std::move(access));
}

const PolicyEditorMakers& makers()
{
    static const PolicyEditorMakers table = [] {
        PolicyEditorMakers t;
        t.enumEditor = &make<EnumEditorAccess, &CreateEnumPropertyEditor<EnumEditorAccess>>;
        t.boolEditor = &make<PolicyEditorAccess<bool>, &CreateBoolPropertyEditor<PolicyEditorAccess<bool>>>;
        t.realEditor = &make<PolicyEditorAccess<double>, &CreateRealPropertyEditor<PolicyEditorAccess<double>>>;
        t.realKnobEditor = &makeRealKnob;
        t.uintEditor =
            &make<PolicyEditorAccess<std::uint32_t>, &CreateUIntPropertyEditor<PolicyEditorAccess<std::uint32_t>>>;
        t.dirEditor = &make<PolicyEditorAccess<String>, &CreateDirPropertyEditor<PolicyEditorAccess<String>>>;
        t.yesNoEditor = &make<PolicyEditorAccess<bool>, &CreateYesNoPropertyEditor<PolicyEditorAccess<bool>>>;
        return t;
    }();
    return table;
}

} // namespace

void installPolicyEditorMakers()
{
    setPolicyEditorMakers(&makers());
}

} // namespace orvo::gui::wx
