#include "orvo/orvo_gui_wx_byteselector.h"

#include <wx/sizer.h>

#include <stdexcept>

#include "orvo/orvo_gui_wx_checkbox.h"
#include "orvo/orvo_gui_wx_label.h"
#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_modelproxyorient.h"
#include "orvo/orvo_standarditemmodel.h"

namespace orvo::gui::wx {

namespace {

Label* smallLabel(wxWindow* parent, const wchar_t* text)
{
    auto* label = new Label(parent, translate(String(text)));
    wxFont font = parent->GetFont();
    font.SetPointSize(font.GetPointSize() * 2 / 3);
    label->SetFont(font);
    return label;
}

} // namespace

ByteSelector::ByteSelector(wxWindow* parent)
    : Panel(parent, wxTAB_TRAVERSAL), m_model(new StandardItemModel), m_cells(new ModelProxyOrient(ModelProxyOrient::Transpose))
{
    m_cells->setSourceModel(m_model.get());
    m_msb = smallLabel(this, L"MSB");
    m_lsb = smallLabel(this, L"LSB");
    m_grid = new ModelGridAuto(this, wxBORDER_THEME);
    m_grid->setModel(m_cells.get());
    m_grid->setSelectionMode(2); // a click toggles one byte
    m_grid->hideScrollBars();     // every byte is always in view
    m_allBytes = new CheckBox(this, translate(String(L"All Bytes")));
    m_allBytes->SetValue(true);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_msb, 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, SmallMargin(this));
    row->Add(m_grid, 0, wxALIGN_CENTRE_VERTICAL);
    row->Add(m_lsb, 0, wxALIGN_CENTRE_VERTICAL | wxLEFT, SmallMargin(this));
    row->AddSpacer(DefaultMargin());
    row->Add(m_allBytes, 0, wxALIGN_CENTRE_VERTICAL);
    SetSizer(row);

    m_grid->selectionChanged.connect([this](const ModelSelection&) { onGridSelection(); });
    // The second press of quick clicks arrives as a double click: it toggles the byte again.
    m_grid->cellDoubleClicked.connect([this](const ModelIndex& cell) {
        if (cell.row() < 0 || cell.column() < 0)
            return;
        ModelSelection cells = m_grid->selection();
        cells.toggle(cell);
        m_grid->selectIndexes(cells);
    });
    m_allBytes->toggled.connect([this](bool on) {
        if (on)
            selectAll();
    });
    setByteCount(1);
}

ByteSelector::~ByteSelector()
{
    m_grid->detachModel();
}

void ByteSelector::setByteCount(int n)
{
    if (n == m_byteCount)
        return;
    if (n < 0 || n > 8)
        throw std::domain_error("orvo::BytePack::setSize: size must be <= 8.");
    const bool all = m_allBytes->GetValue();
    BytePack previous = bytePack();
    previous.mask = std::uint8_t(previous.mask & ((1u << n) - 1));
    previous.size = std::uint8_t(n);

    m_applying = true;
    m_grid->setModel(nullptr);
    m_byteCount = n;
    m_model->clear();
    for (int k = 0; k < n; ++k)
        m_model->append(RCPtr<StandardModelItem>(new StandardModelItem(IntToString(n - 1 - k), 0)));
    m_grid->setModel(m_cells.get());
    m_applying = false;

    const int side = GuiFontLineHeight() + 8;
    m_grid->setDefaultColumnWidth(float(side));
    m_grid->setRowHeight(side);
    m_grid->SetMinSize(wxSize(n * side, side));
    m_grid->SetMaxSize(wxSize(n * side, side));
    if (wxWindow* parent = GetParent())
        parent->Layout();
    Layout();

    m_allBytes->SetValue(all);
    if (all)
        selectAll();
    else
        applyPack(previous);
}

BytePack ByteSelector::bytePack() const
{
    BytePack pack(0, std::uint8_t(m_byteCount));
    const ModelSelection selected = m_grid->selectionInModel(m_model.get());
    for (int k = 0; k < m_byteCount; ++k)
        if (selected.contains(m_model->createIndex(k, 0)))
            pack.mask = std::uint8_t(pack.mask | (1u << (m_byteCount - k - 1)));
    return pack;
}

void ByteSelector::setBytePack(const BytePack& pack)
{
    setByteCount(int(pack.size));
    m_allBytes->SetValue(pack.isFull());
    applyPack(pack);
}

void ByteSelector::applyPack(const BytePack& pack)
{
    ModelSelection selection;
    for (int k = 0; k < m_byteCount; ++k)
        if (pack.mask & (1u << (m_byteCount - k - 1)))
            selection.add(m_model->createIndex(k, 0));
    m_grid->setSelectionFromModel(m_model.get(), selection);
}

void ByteSelector::selectAll()
{
    // Cell by cell, so that a click takes one byte out again.
    applyPack(BytePack(std::uint8_t((1u << m_byteCount) - 1), std::uint8_t(m_byteCount)));
}

void ByteSelector::onGridSelection()
{
    if (m_applying)
        return;
    GuardedPtr<ByteSelector> self(this);
    if (m_allBytes->GetValue() && !bytePack().isFull())
        m_allBytes->SetValue(false);
    changed.emit();
}

} // namespace orvo::gui::wx
