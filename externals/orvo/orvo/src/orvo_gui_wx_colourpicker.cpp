#include "orvo/orvo_gui_wx_colourpicker.h"

#include <wx/colordlg.h>
#include <wx/dc.h>

#include "orvo/orvo_gui_wx_autocompletehandler.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_choicepickerautocomplete.h"
#include "orvo/orvo_gui_wx_colourmodel.h"
#include "orvo/orvo_gui_wx_tabcontrol.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_modelproxy.h"
#include "orvo/orvo_modelselection.h"
#include "orvo/orvo_stringarg.h"

namespace orvo::gui::wx {

std::optional<wxSize>& RememberedColourDialogSize()
{
    static std::optional<wxSize> size;
    return size;
}

ColourCellCallback ColourRowCallback(const Model* model)
{
    GuardedPtr<Model> guarded(const_cast<Model*>(model));
    return [guarded](GridCellRenderInfo& info, ColourRgba& colour, bool& valid) {
        valid = false;
        const Model* m = guarded.get();
        if (!m)
            return;
        const ModelIndex index = ChoicePickerRowIndex(m, info.row);
        SmartColour c;
        if (auto* group = dynamic_cast<const ColourModelGroupModel*>(m))
            c = group->colourAt(index);
        else if (auto* flat = dynamic_cast<const ColourModelAutoComplete*>(m))
            c = flat->colourAt(index);
        else
            return;
        colour = c.colour();
        valid = c.isValid();
    };
}

// ---- picker --------------------------------------------------------------------------------

ColourPicker::ColourPicker(wxWindow* parent, long style)
    : ChoicePicker(parent, style | wxTAB_TRAVERSAL, wxBU_EXACTFIT, 1), m_autoComplete(new ColourModelAutoComplete),
      m_model(new ColourModel)
{
    m_colour.addObserver(this);
    auto completion = std::make_unique<ChoicePickerAutoComplete>(textField(), m_autoComplete.get());
    // The popup list's grid is made on first use; its rows are read when they are drawn.
    GuardedPtr<AutoCompleteHandler> handler(&completion->handler());
    completion->setCellRenderer(RCPtr<GridCellRenderer>(new ColourGridCellRenderer(
        [handler](GridCellRenderInfo& info, ColourRgba& colour, bool& valid) {
            valid = false;
            if (handler)
                ColourRowCallback(handler->popupGrid()->model())(info, colour, valid);
        })));
    completion->handler().completionAccepted.connect(this, &ColourPicker::chooseCompletion);
    setCompletion(std::move(completion));
    refreshValue();
}

ColourPicker::~ColourPicker()
{
    // The completion's lists stand over the models held here: they go first.
    setCompletion(nullptr);
    m_colour.removeObserver(this);
}

void ColourPicker::onColourChanged(IColourSource* changed)
{
    if (changed == &m_colour)
    {
        refreshValue();
        return;
    }
    ChoicePicker::onColourChanged(changed);
}

void ColourPicker::setShowLiteral(bool literal)
{
    m_showLiteral = literal;
    refreshValue();
}

String ColourPicker::displayText() const
{
    if (!m_colour.isValid())
        return String();
    return m_showLiteral ? FormatHtmlColour(m_colour.colour()) : m_colour.name();
}

void ColourPicker::applyColour(const SmartColour& colour)
{
    SmartColour value(colour);
    if (!value.source())
    {
        // The lookup answers the invalid source when no named colour matches.
        IColourSource* named = NamedSourceForColour(value.colour());
        if (named && named != &InvalidColourSource::instance())
            value.setSource(named);
    }
    if (value == m_colour)
    {
        refreshValue();
        return;
    }
    m_colour.assign(value);
    m_model->addRecent(m_colour);
    refreshValue();
    colourChanged.emit(m_colour);
}

void ColourPicker::setColour(const SmartColour& colour)
{
    GuardedPtr<ColourPicker> self(this);
    applyColour(colour);
    if (!self)
        return;
    m_colour.assignDefault(colour);
    selectAllText();
}

void ColourPicker::applyText(const String& text)
{
    SmartColour typed;
    if (!typed.setFromText(text))
    {
        // Not a colour: the field shows the picker's colour again.
        refreshValue();
        return;
    }
    applyColour(typed);
}

void ColourPicker::chooseCompletion(const ModelIndex& index)
{
    const SmartColour chosen = m_autoComplete->colourAt(index);
    if (chosen.isValid())
        applyColour(chosen);
}

void ColourPicker::paintSwatch(wxDC& dc, const wxSize& size)
{
    dc.SetPen(wxPen(*wxBLACK, 1));
    if (m_colour.isValid())
        dc.SetBrush(wxBrush(m_colour.toWxColour()));
    else
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, size.x, size.y);
}

void ColourPicker::openDialog()
{
    GuardedPtr<ColourPicker> self(this);
    const String title = dialogTitle().empty() ? translate(String(L"Pick Colour")) : dialogTitle();
    auto* dialog = new ColourPickerDialog(this, title);
    m_dialog.reset(dialog);
    dialog->setColour(m_colour);
    if (const auto& size = RememberedColourDialogSize())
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
        RememberedColourDialogSize() = dialog->GetSize();
        applyColour(dialog->colour());
        if (!self)
            return;
    }
    m_dialog.reset();
}

// ---- dialog --------------------------------------------------------------------------------

ColourPickerDialog::ColourPickerDialog(wxWindow* parent, const String& title)
    : ChoicePickerDialog(parent, title), m_swatchModel(new ColourSwatchModel)
{
    const double s = WindowScalePercent(this) / 100.0;
    m_swatchGrid = new ModelGridAuto(this);
    m_swatchGrid->setModel(m_swatchModel.get());
    m_swatchGrid->setRowHeight(int(14 * s));
    m_swatchGrid->setDefaultColumnWidth(float(int(18 * s)));
    m_swatchGrid->SetMinSize(wxSize(-1, int(130 * s)));
    m_swatchGrid->selectionChanged.connect([this](const ModelSelection&) { onSwatchSelection(); });
    m_swatchGrid->cellActivated.connect([this](const ModelIndex&) {
        onSwatchSelection();
        accept();
    });

    // Recent first, then the registered groups, as the colour model lists them.
    ColourModel tree;
    for (int row = 2; row < tree.rowCount(); ++row)
    {
        auto* group = tree.groupOf(tree.createIndex(row, 0));
        RefCountedGuardedPtr<ColourModelGroupModel> model(new ColourModelGroupModel(RCPtr<ColourModelGroup>(group)));
        RCPtr<ColourGridCellRenderer> renderer(new ColourGridCellRenderer);
        addPage(RefCountedGuardedPtr<ChoiceGroupModel>(model.get()), group->title(), RCPtr<GridCellRenderer>(renderer.get()));
        // The grid shows the model through its sort proxy; the callback maps back.
        renderer->setCallback(ColourRowCallback(pageGrid(pageCount() - 1)->model()));
    }

    m_custom = new Button(this, translate(String(L"&Custom...")));
    m_reset = new Button(this, translate(String(L"Reset to &Default")));
    m_unset = new Button(this, translate(String(L"Unset")));
    m_custom->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        wxColourData data;
        data.SetChooseFull(true);
        data.SetColour(m_colour.toWxColour());
        wxColourDialog dialog(this, &data);
        dialog.Centre(wxBOTH);
        if (dialog.ShowModal() != wxID_OK)
            return;
        const wxColour chosen = dialog.GetColourData().GetColour();
        m_colour.setColour(ColourRgba{chosen.Red(), chosen.Green(), chosen.Blue(), chosen.Alpha()});
        endDialog(wxID_OK);
    });
    m_reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        m_colour.resetToDefault();
        endDialog(wxID_OK);
    });
    m_unset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        m_colour.setSource(&InvalidColourSource::instance());
        endDialog(wxID_OK);
    });
    finishLayout(m_swatchGrid, {m_custom, m_reset, m_unset});
}

ColourPickerDialog::~ColourPickerDialog()
{
    m_swatchGrid->detachModel();
}

void ColourPickerDialog::onSwatchSelection()
{
    const ModelSelection& chosen = m_swatchGrid->rootSelection();
    if (chosen.empty())
        return;
    if (IColourSource* source = m_swatchModel->sourceAt(chosen.first()))
        m_colour.setSource(source);
}

void ColourPickerDialog::rowChosen(int page, int row)
{
    const SmartColour c = static_cast<ColourModelGroupModel*>(pageModel(page))->colourAt(ModelIndex(row, 0));
    if (c.isValid())
        m_colour.assign(c);
}

void ColourPickerDialog::setColour(const SmartColour& colour)
{
    m_colour.assign(colour);
    m_colour.assignDefault(colour);
    for (int page = 1; page < pageCount(); ++page)
    {
        const ModelIndex hit = static_cast<ColourModelGroupModel*>(pageModel(page))->indexOf(m_colour);
        if (hit.row() >= 0)
        {
            selectRow(page, hit.row());
            return;
        }
    }
}

} // namespace orvo::gui::wx
