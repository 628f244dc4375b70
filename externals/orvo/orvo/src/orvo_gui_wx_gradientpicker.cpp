#include "orvo/orvo_gui_wx_gradientpicker.h"

#include <wx/dc.h>

#include "orvo/orvo_gui_wx_autocompletehandler.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_choicepickerautocomplete.h"
#include "orvo/orvo_gui_wx_gradienteditor.h"
#include "orvo/orvo_gui_wx_gradientmodel.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_modelproxy.h"
#include "orvo/orvo_stringarg.h"

namespace orvo::gui::wx {

namespace {

bool followsInvalid(const SmartGradient& gradient)
{
    return gradient.source() == &InvalidGradientSource::instance();
}

} // namespace

std::optional<wxSize>& RememberedGradientDialogSize()
{
    static std::optional<wxSize> size;
    return size;
}

GradientCellCallback GradientRowCallback(const Model* model)
{
    GuardedPtr<Model> guarded(const_cast<Model*>(model));
    return [guarded](GridCellRenderInfo& info, Gradient& gradient, bool& valid) {
        valid = false;
        const Model* m = guarded.get();
        if (!m)
            return;
        const ModelIndex index = ChoicePickerRowIndex(m, info.row);
        SmartGradient g;
        if (auto* group = dynamic_cast<const GradientModelGroupModel*>(m))
            g = group->entryGradient(index);
        else if (auto* flat = dynamic_cast<const GradientModelAutoComplete*>(m))
            g = flat->entryGradient(index);
        else
            return;
        gradient = g.gradient();
        valid = !followsInvalid(g);
    };
}

// ---- picker --------------------------------------------------------------------------------

GradientPicker::GradientPicker(wxWindow* parent)
    : ChoicePicker(parent, wxBORDER_NONE | wxWANTS_CHARS, wxBU_EXACTFIT | wxWANTS_CHARS, 2),
      m_autoComplete(new GradientModelAutoComplete), m_model(new GradientModel)
{
    m_gradient.addObserver(this);
    auto completion = std::make_unique<ChoicePickerAutoComplete>(textField(), m_autoComplete.get());
    // The popup list's grid is made on first use; its rows are read when they are drawn.
    GuardedPtr<AutoCompleteHandler> handler(&completion->handler());
    completion->setCellRenderer(RCPtr<GridCellRenderer>(new GradientGridCellRenderer(
        [handler](GridCellRenderInfo& info, Gradient& gradient, bool& valid) {
            valid = false;
            if (handler)
                GradientRowCallback(handler->popupGrid()->model())(info, gradient, valid);
        })));
    completion->handler().completionAccepted.connect(this, &GradientPicker::chooseCompletion);
    setCompletion(std::move(completion));
    refreshValue();
}

GradientPicker::~GradientPicker()
{
    // The completion's lists stand over the models held here: they go first.
    setCompletion(nullptr);
    m_gradient.removeObserver(this);
}

void GradientPicker::onGradientChanged(IGradientSource*)
{
    refreshValue();
}

String GradientPicker::displayText() const
{
    return m_gradient.name();
}

void GradientPicker::applyGradient(const SmartGradient& gradient)
{
    // Unlike colours, a fixed gradient is never matched against the named ones.
    if (gradient == m_gradient)
    {
        refreshValue();
        return;
    }
    m_gradient.assign(gradient);
    m_model->addRecent(m_gradient);
    refreshValue();
    gradientChanged.emit(m_gradient);
}

void GradientPicker::setGradient(const SmartGradient& gradient)
{
    GuardedPtr<GradientPicker> self(this);
    applyGradient(gradient);
    if (!self)
        return;
    m_gradient.assignDefault(gradient);
    selectAllText();
}

void GradientPicker::applyText(const String&)
{
    // Typed text does not name a gradient here: the field shows the picker's gradient again.
    refreshValue();
}

void GradientPicker::chooseCompletion(const ModelIndex& index)
{
    const SmartGradient chosen = m_autoComplete->entryGradient(index);
    if (!followsInvalid(chosen))
        applyGradient(chosen);
}

void GradientPicker::paintSwatch(wxDC& dc, const wxSize& size)
{
    if (followsInvalid(m_gradient))
    {
        dc.SetPen(wxPen(*wxBLACK, 1));
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.DrawRectangle(0, 0, size.x, size.y);
        return;
    }
    m_gradient.gradient().drawSwatch(dc, wxRect(wxPoint(0, 0), size), *wxBLACK);
}

void GradientPicker::openDialog()
{
    GuardedPtr<GradientPicker> self(this);
    const String title = dialogTitle().empty() ? translate(String(L"Pick Gradient")) : dialogTitle();
    auto* dialog = new GradientPickerDialog(this, title);
    m_dialog.reset(dialog);
    dialog->setGradient(m_gradient);
    if (const auto& size = RememberedGradientDialogSize())
    {
        dialog->SetSize(*size);
        dialog->Centre(wxBOTH);
    }
    const int result = dialog->ShowModal();
    // A picker destroyed meanwhile took its dialog with it.
    if (!self)
        return;
    if (m_dialog && result == wxID_OK)
    {
        RememberedGradientDialogSize() = dialog->GetSize();
        applyGradient(dialog->gradient());
        if (!self)
            return;
    }
    m_dialog.reset();
}

// ---- dialog --------------------------------------------------------------------------------

GradientPickerDialog::GradientPickerDialog(wxWindow* parent, const String& title)
    : ChoicePickerDialog(parent, title)
{
    GradientModel tree;
    for (int row = 2; row < tree.rowCount(); ++row)
    {
        auto* group = tree.groupOf(tree.createIndex(row, 0));
        RefCountedGuardedPtr<GradientModelGroupModel> model(new GradientModelGroupModel(RCPtr<GradientModelGroup>(group)));
        RCPtr<GradientGridCellRenderer> renderer(new GradientGridCellRenderer);
        addPage(RefCountedGuardedPtr<ChoiceGroupModel>(model.get()), group->groupName(), RCPtr<GridCellRenderer>(renderer.get()));
        renderer->setCallback(GradientRowCallback(pageGrid(pageCount() - 1)->model()));
    }

    m_custom = new Button(this, translate(String(L"&Custom...")));
    m_reset = new Button(this, translate(String(L"Reset to &Default")));
    m_custom->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        GuardedPtr<GradientPickerDialog> self(this);
        auto* editor = new GradientEditorDialog(this, GetTitle());
        m_editor.reset(editor);
        editor->panel()->setGradient(m_gradient.gradient());
        editor->Centre(wxBOTH);
        const int result = editor->ShowModal();
        if (!self)
            return;
        const Gradient edited = m_editor ? editor->panel()->gradient() : Gradient();
        const bool ended = m_editor && result == wxID_OK;
        m_editor.reset();
        if (!ended)
            return;
        m_gradient.setGradient(edited);
        endDialog(wxID_OK);
    });
    m_reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        m_gradient.resetToDefault();
        endDialog(wxID_OK);
    });
    finishLayout(nullptr, {m_custom, m_reset});
}

GradientPickerDialog::~GradientPickerDialog() = default;

void GradientPickerDialog::rowChosen(int page, int row)
{
    const SmartGradient g = static_cast<GradientModelGroupModel*>(pageModel(page))->entryGradient(ModelIndex(row, 0));
    if (!followsInvalid(g))
        m_gradient.assign(g);
}

void GradientPickerDialog::setGradient(const SmartGradient& gradient)
{
    m_gradient.assign(gradient);
    m_gradient.assignDefault(gradient);
    for (int page = 1; page < pageCount(); ++page)
    {
        const ModelIndex hit = static_cast<GradientModelGroupModel*>(pageModel(page))->find(m_gradient);
        if (hit.row() >= 0)
        {
            selectRow(page, hit.row());
            return;
        }
    }
}

} // namespace orvo::gui::wx
