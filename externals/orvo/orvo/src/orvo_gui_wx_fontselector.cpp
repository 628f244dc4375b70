#include "orvo/orvo_gui_wx_fontselector.h"

#include <wx/dcclient.h>
#include <wx/fontenum.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_basicgridcellrenderer.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_checkbox.h"
#include "orvo/orvo_gui_wx_gridcellrenderinfo.h"
#include "orvo/orvo_gui_wx_label.h"
#include "orvo/orvo_gui_wx_layoutblocks.h"
#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_spinbox.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_modelproxysort.h"

namespace orvo::gui::wx {

namespace {

wxFont twelvePoints(const wxFont& font)
{
    wxFont f = font.IsOk() ? font : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    f.SetPointSize(12);
    return f;
}

/// A face row: the name in the default face, then the name in its own face.
class FontFaceCellRenderer : public BasicGridCellRenderer
{
public:
    explicit FontFaceCellRenderer(const wxFont& defaultFont) : m_defaultFont(defaultFont) {}

    void draw(GridCellRenderInfo& info) override
    {
        prepareDC(info);
        wxDC& dc = *info.dc;
        const wxRect r = info.cellRect;
        const int m = 2 * WindowScalePercent(GridWindowOf(info)) / 100;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(info.backgroundColour));
        dc.DrawRectangle(r);
        dc.SetTextForeground(info.textColour);
        const int inner = std::max(1, r.height - 2 * m);

        dc.SetFont(FitFontToHeight(dc, twelvePoints(m_defaultFont), inner * 4 / 5));
        const wxSize first = dc.GetTextExtent(info.text);
        dc.DrawText(info.text, r.x + m, r.y + (r.height - first.y) / 2);

        wxFont own = twelvePoints(m_defaultFont);
        own.SetFaceName(info.text);
        dc.SetFont(FitFontToHeight(dc, own, inner));
        const wxSize second = dc.GetTextExtent(info.text);
        int start = std::max(m + first.x + 2 * m - 1, r.width / 2);
        if (r.height > 0)
            start = (start + r.height - 1) / r.height * r.height;
        dc.DrawText(info.text, r.x + start, r.y + (r.height - second.y) / 2);
    }

private:
    wxFont m_defaultFont;
};

/// A style row: its text in the dialog's face, in that row's style and weight.
class FontStyleCellRenderer : public BasicGridCellRenderer
{
public:
    explicit FontStyleCellRenderer(std::function<wxFont(int row)> fontOf) : m_fontOf(std::move(fontOf)) {}

    void draw(GridCellRenderInfo& info) override
    {
        prepareDC(info);
        info.setFont(FitFontToHeight(*info.dc, m_fontOf(info.row), std::max(1, info.cellRect.height - 2)));
        innerRect(info);
        drawBackground(info);
        drawTextAligned(info);
    }

private:
    std::function<wxFont(int row)> m_fontOf;
};

const wchar_t* const kPreviewText = L"The Quick Brown Fox\nJumps Over The Lazy Dog.";

} // namespace

FontFaceTraits::FontFaceTraits()
{
    addColumn(translate(String(L"Face"))).text = [](const String& face) { return face; };
}

FontStyleTraits::FontStyleTraits()
{
    addColumn(translate(String(L"Style"))).text = [](const FontStyle& style) { return style.text(); };
}

// ---- dialog --------------------------------------------------------------------------------

FontDialog::FontDialog(wxWindow* parent, const String& title, const FontSelection& selection, const wxFont& defaultFont)
    : Dialog(parent, title, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER), m_selection(selection), m_defaultFont(defaultFont),
      m_faces(new FontFaceList), m_sortedFaces(new ModelProxySort), m_styles(new FontStyleList)
{
    const int gap = DefaultMargin();
    const int rowHeight = ScaleByDpi(this, 24);

    auto* faces = new DivBoxSizer(this, translate(String(L"Font Faces")));
    m_defaultFace = new CheckBox(this, translate(String(L"Use Default Face")));
    m_sortedFaces->setSourceModel(m_faces.get());
    m_facesGrid = new ModelGridAuto(this, wxHSCROLL | wxVSCROLL | wxBORDER_THEME);
    m_facesGrid->setModel(m_sortedFaces.get());
    m_facesGrid->setRowHeight(rowHeight);
    m_facesGrid->setCellRenderer(RCPtr<GridCellRenderer>(new FontFaceCellRenderer(defaultFont)));
    faces->Add(m_defaultFace, 0, wxBOTTOM, gap);
    faces->Add(m_facesGrid, 1, wxEXPAND);

    auto* styles = new DivBoxSizer(this, translate(String(L"Styles")));
    m_defaultStyle = new CheckBox(this, translate(String(L"Use Default Style")));
    for (const FontStyle& s : {FontStyle(FontStyleNormal, FontWeightNormal), FontStyle(FontStyleNormal, FontWeightBold),
                               FontStyle(FontStyleItalic, FontWeightNormal), FontStyle(FontStyleItalic, FontWeightBold)})
        m_styles->append(s);
    m_stylesGrid = new ModelGridAuto(this, wxHSCROLL | wxVSCROLL | wxBORDER_THEME);
    m_stylesGrid->setModel(m_styles.get());
    m_stylesGrid->setRowHeight(rowHeight);
    m_stylesGrid->setCellRenderer(RCPtr<GridCellRenderer>(new FontStyleCellRenderer([this](int row) {
        wxFont font = twelvePoints(m_selection.useDefaultFace || !m_selection.font.IsOk() ? m_defaultFont : m_selection.font);
        if (row >= 0 && row < m_styles->rowCount()) {
            const FontStyle& s = m_styles->item(row);
            font.SetStyle(wxFontStyle(s.style));
            font.SetNumericWeight(s.weight);
        }
        return font;
    })));
    m_stylesGrid->SetMinSize(wxSize(-1, 4 * rowHeight + 4));
    styles->Add(m_defaultStyle, 0, wxBOTTOM, gap);
    styles->Add(m_stylesGrid, 0, wxEXPAND);

    auto* preview = new DivBoxSizer(this, translate(String(L"Preview")));
    m_preview = new Label(this, translate(String(kPreviewText)));
    m_size = new SpinBox(this, 2, 100, 14);
    auto* sizeRow = new wxBoxSizer(wxHORIZONTAL);
    sizeRow->Add(new Label(this, translate(String(L"Size"))), 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, gap);
    sizeRow->Add(m_size, 0);
    preview->Add(m_preview, 1, wxEXPAND | wxBOTTOM, gap);
    preview->Add(sizeRow, 0);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(CreateOkButton(this), 0, wxRIGHT, gap);
    buttons->Add(CreateCancelButton(this), 0);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(faces, 1, wxEXPAND | wxALL, gap);
    column->Add(styles, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    column->Add(preview, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    column->Add(buttons, 0, wxEXPAND | wxALL, gap);
    SetSizer(column);
    SetSize(ScaleSize(this, 400, 500));

    populateFaces();
    showSelection();

    m_facesGrid->selectionChanged.connect([this](const ModelSelection&) { onFaceChosen(); });
    m_stylesGrid->selectionChanged.connect([this](const ModelSelection&) { onStyleChosen(); });
    m_stylesGrid->cellDoubleClicked.connect([this](const ModelIndex&) {
        onStyleChosen();
        endDialog(wxID_OK);
    });
    m_defaultFace->toggled.connect([this](bool on) {
        m_selection.useDefaultFace = on;
        m_stylesGrid->Refresh();
        updatePreview();
        updateEnabled();
    });
    m_defaultStyle->toggled.connect([this](bool on) {
        m_selection.useDefaultStyle = on;
        updatePreview();
        updateEnabled();
    });
    m_size->valueChanged.connect([this](int) { updatePreview(); });
}

FontDialog::~FontDialog()
{
    m_facesGrid->detachModel();
    m_stylesGrid->detachModel();
}

void FontDialog::populateFaces()
{
    wxBusyCursor busy;
    m_faces->clear();
    wxArrayString names = wxFontEnumerator::GetFacenames(wxFONTENCODING_SYSTEM, false);
    for (const wxString& name : names)
        m_faces->append(String(name));
    m_sortedFaces->setSort(0, ModelSortMode::Ascending);
}

int FontDialog::faceRow(const String& face) const
{
    for (int row = 0; row < m_faces->rowCount(); ++row)
        if (m_faces->item(row) == face)
            return m_sortedFaces->mapFromSource(m_faces->createIndex(row, 0)).row();
    return -1;
}

void FontDialog::showSelection()
{
    m_defaultFace->SetValue(m_selection.useDefaultFace);
    m_defaultStyle->SetValue(m_selection.useDefaultStyle);
    const int row = faceRow(m_selection.faceName());
    if (row >= 0) {
        const ModelIndex index = m_sortedFaces->createIndex(row, 0);
        m_facesGrid->selectIndexes(ModelSelection(index));
        m_facesGrid->ensureIndexVisible(index);
    }
    const FontStyle wanted(m_selection.style, m_selection.weight);
    for (int r = 0; r < m_styles->rowCount(); ++r)
        if (m_styles->item(r) == wanted)
            m_stylesGrid->selectIndexes(ModelSelection(m_styles->createIndex(r, 0)));
    updatePreview();
    updateEnabled();
}

void FontDialog::onFaceChosen()
{
    const ModelSelection chosen = m_facesGrid->selectionInModel(m_faces.get());
    if (chosen.empty())
        return;
    const int row = chosen.first().row();
    if (row < 0 || row >= m_faces->rowCount())
        return;
    if (!m_selection.font.IsOk())
        m_selection.font = m_defaultFont.IsOk() ? m_defaultFont : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    m_selection.font.SetFaceName(m_faces->item(row));
    m_stylesGrid->Refresh();
    updatePreview();
    updateEnabled();
}

void FontDialog::onStyleChosen()
{
    const ModelSelection chosen = m_stylesGrid->selection();
    if (chosen.empty())
        return;
    const int row = chosen.first().row();
    if (row < 0 || row >= m_styles->rowCount())
        return;
    m_selection.style = m_styles->item(row).style;
    m_selection.weight = m_styles->item(row).weight;
    updatePreview();
    updateEnabled();
}

void FontDialog::updatePreview()
{
    wxFont font = m_selection.effectiveFont(m_defaultFont);
    if (font.IsOk()) {
        font.SetPointSize(m_size->value());
        m_preview->SetFont(font);
    }
    m_preview->SetLabel(translate(String(kPreviewText)));
    Layout();
}

void FontDialog::updateEnabled()
{
    m_facesGrid->Enable(!m_selection.useDefaultFace);
    m_stylesGrid->Enable(!m_selection.useDefaultStyle);
}

// ---- selector ------------------------------------------------------------------------------

FontSelector::FontSelector(wxWindow* parent, const String& dialogTitle, const FontSelection& selection,
                           const wxFont& defaultFont)
    : Panel(parent, wxBORDER_NONE), m_title(dialogTitle), m_selection(selection), m_defaultFont(defaultFont)
{
    setBackground(SmartColour(wxSYS_COLOUR_WINDOW));
    const int d = GuiFontLineHeight() + 4;
    m_text = new TextEdit(this, String(), wxTE_READONLY);
    m_text->SetMinSize(wxSize(-1, d));
    {
        // GTK's entry pads its text inside the client area; the font is fitted to what is left.
        wxClientDC dc(m_text);
        wxCoord w = 0, h = 0;
        const wxFont font = m_text->GetFont();
        dc.GetTextExtent(L"8", &w, &h, nullptr, nullptr, &font);
        m_fieldPadding = std::max(0, m_text->GetBestSize().y - h);
    }
    m_button = new Button(this, String(L"..."), wxBU_EXACTFIT);
    m_button->SetMinSize(wxSize(d, d));
    m_button->SetInitialSize(wxSize(d, d));

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_text, 1, wxEXPAND | wxRIGHT | wxTOP, 1);
    row->Add(m_button, 0, wxEXPAND);
    SetSizer(row);

    m_button->clicked.connect(this, &FontSelector::openDialog);
    m_refit.connect(this, &FontSelector::onRefit);
    m_text->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        if (App::instance())
            App::postDelegate(m_refit);
    });
    setSelection(selection);
}

FontSelector::~FontSelector() = default;

void FontSelector::setSelection(const FontSelection& selection)
{
    m_selection = selection;
    m_text->setText(m_selection.displayText(m_defaultFont));
    fitFieldFont();
}

void FontSelector::onRefit()
{
    if (m_text->GetClientSize().y != m_fittedHeight)
        fitFieldFont();
}

void FontSelector::fitFieldFont()
{
    m_fittedHeight = m_text->GetClientSize().y;
    const int h = m_fittedHeight - m_fieldPadding;
    if (m_fittedHeight <= 0)
        return;
    wxClientDC dc(m_text);
    m_text->SetFont(FitFontToHeight(dc, m_selection.effectiveFont(m_defaultFont), h));
}

void FontSelector::openDialog()
{
    GuardedPtr<FontSelector> self(this);
    auto* dialog = new FontDialog(this, m_title, m_selection, m_defaultFont);
    m_dialog.reset(dialog);
    const int result = dialog->ShowModal();
    // A selector destroyed meanwhile took the dialog with it.
    if (!self)
        return;
    if (result == wxID_OK && m_dialog) {
        setSelection(m_dialog->selection());
        changed.emit(m_selection);
        if (!self)
            return;
    }
    m_dialog.reset();
}

} // namespace orvo::gui::wx
