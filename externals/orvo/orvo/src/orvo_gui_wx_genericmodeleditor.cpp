#include "orvo/orvo_gui_wx_genericmodeleditor.h"

#include <wx/sizer.h>

#include "orvo/orvo_archivexml.h"
#include "orvo/orvo_gridcolumns.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_gridkbdfindcontroller.h"
#include "orvo/orvo_gui_wx_headerview.h"
#include "orvo/orvo_gui_wx_headerviewgridadapter.h"
#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_modeladdrows.h"
#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_settingsproperties.h"

namespace orvo::gui::wx {

namespace {

struct DefaultIcons
{
    Icon add, remove, up, down;
};

DefaultIcons& defaults()
{
    static DefaultIcons icons;
    return icons;
}

} // namespace

// The editor is no guarded object itself; its slots are, so that nothing calls a gone editor.
struct GenericModelEditor::Slots : GuardedObject
{
    explicit Slots(GenericModelEditor* e) : editor(e) {}
    void add()
    {
        editor->onAdd();
    }
    void remove()
    {
        editor->onRemove();
    }
    void up()
    {
        editor->onUp();
    }
    void down()
    {
        editor->onDown();
    }
    void rememberSelection()
    {
        if (editor->m_sortProxy && editor->m_grid)
            editor->m_rememberedRootSelection = editor->m_grid->rootSelection();
    }
    void sorted(int, ModelSortMode)
    {
        if (editor->m_grid)
            editor->m_grid->closeEditor(CloseEditorCommit);
        editor->updateButtons();
    }
    void proxyChanged()
    {
        AbstractModelGrid* grid = editor->m_grid.get();
        if (grid && !(grid->rootSelection() == editor->m_rememberedRootSelection))
            grid->clearSelection();
    }
    GenericModelEditor* editor;
};

GenericModelEditor::GenericModelEditor()
    : m_addIcon(defaults().add)
    , m_removeIcon(defaults().remove)
    , m_upIcon(defaults().up)
    , m_downIcon(defaults().down)
    , m_slots(std::make_unique<Slots>(this))
{
}

GenericModelEditor::~GenericModelEditor()
{
    // The grid outlives the editor when its parent does; it must not show a deleted proxy.
    if (m_grid && m_sortProxy && m_grid->model() == m_sortProxy.get())
        m_grid->detachModel();
    m_slots.reset();
}

void GenericModelEditor::setDefaultAddRemoveIcons(const Icon& add, const Icon& remove)
{
    defaults().add = add;
    defaults().remove = remove;
}

void GenericModelEditor::setDefaultUpDownIcons(const Icon& up, const Icon& down)
{
    defaults().up = up;
    defaults().down = down;
}

void GenericModelEditor::setAddRemoveIcons(const Icon& add, const Icon& remove)
{
    m_addIcon = add;
    m_removeIcon = remove;
}

void GenericModelEditor::setUpDownIcons(const Icon& up, const Icon& down)
{
    m_upIcon = up;
    m_downIcon = down;
}

void GenericModelEditor::setHelpIcon(const Icon& icon)
{
    m_helpIcon = icon;
}

HeaderView* GenericModelEditor::header() const
{
    return m_header.get();
}

Button* GenericModelEditor::makeButton(wxWindow* parent, const Icon& icon, const char* label, const char* tip,
                                       bool showLabel)
{
    const String text = translate(String(label));
    Button* button = icon.isEmpty() ? new Button(parent, text) : new Button(parent, icon, showLabel ? text : String());
    button->SetToolTip(translate(String(tip)));
    return button;
}

wxBoxSizer* GenericModelEditor::create(wxWindow* parent, int options)
{
    m_options = options;
    const long style = wxVSCROLL | wxHSCROLL | wxBORDER_THEME;
    if (options & (StretchLastColumn | PlainGrid)) {
        auto* grid = new ModelGrid(parent, style);
        if (options & StretchLastColumn)
            grid->stretchLastColumn();
        m_grid = static_cast<AbstractModelGrid*>(grid);
    } else {
        m_grid = static_cast<AbstractModelGrid*>(new ModelGridAuto(parent, style));
    }
    m_grid->selectionChanged.connect(m_slots.get(), &Slots::rememberSelection);
    m_grid->enableToolTips();

    if (options & ColumnHeader) {
        RefCountedGuardedPtr<HeaderViewGridAdapter> adapter = HeaderViewGridAdapter::create(m_grid.get());
        m_header = adapter->headerView();
        if (options & Sorting) {
            m_sortProxy = std::make_unique<ModelProxySort>();
            m_grid->setModel(m_sortProxy.get());
            adapter->setSortProxy(m_sortProxy.get());
            m_header->sortModeChanged->connect(m_slots.get(), &Slots::sorted);
            m_header->setSortColumn(0, HeaderSortNone);
            m_sortProxy->changed.connect(m_slots.get(), &Slots::proxyChanged);
        }
    } else if (options & Sorting) {
        m_sortProxy = std::make_unique<ModelProxySort>();
        m_grid->setModel(m_sortProxy.get());
        m_sortProxy->setSort(0, ModelSortMode::Ascending);
    }

    if (options & TypingEdits) {
        m_grid->setOptions(m_grid->options() | GridEditOnAnyKey);
    } else if (options & TypeToFind) {
        m_findController = std::make_unique<GridKbdFindController>();
        m_findController->setGrid(m_grid.get());
    }

    const bool withText = (options & IconsWithText) != 0;
    if (options & AddButton) {
        m_addButton = makeButton(parent, m_addIcon, "&Add", "Add", withText);
        m_addButton->clicked.connect(m_slots.get(), &Slots::add);
    }
    if (options & RemoveButton) {
        m_removeButton = makeButton(parent, m_removeIcon, "&Remove", "Remove", withText);
        m_removeButton->clicked.connect(m_slots.get(), &Slots::remove);
    }
    if (options & UpButton) {
        m_upButton = makeButton(parent, m_upIcon, "&Up", "Up", withText);
        m_upButton->clicked.connect(m_slots.get(), &Slots::up);
    }
    if (options & DownButton) {
        m_downButton = makeButton(parent, m_downIcon, "&Down", "Down", withText);
        m_downButton->clicked.connect(m_slots.get(), &Slots::down);
    }
    if (options & HelpButton) {
        const String label = translate(String("?"));
        m_helpButton = m_helpIcon.isEmpty() ? new Button(parent, label) : new Button(parent, m_helpIcon, String());
    }

    const bool below = (options & ButtonsBelow) != 0;
    const bool above = (options & ButtonsAbove) != 0;
    m_sizer = new wxBoxSizer(below || above ? wxVERTICAL : wxHORIZONTAL);
    Button* buttons[] = {m_addButton, m_removeButton, m_upButton, m_downButton, m_helpButton};
    bool anyButton = false;
    for (Button* b : buttons)
        anyButton = anyButton || b;
    const int gap = 5 * WindowScalePercent(parent) / 100;
    if (anyButton) {
        m_buttonSizer = new wxBoxSizer(below || above ? wxHORIZONTAL : wxVERTICAL);
        bool first = true;
        for (Button* b : buttons) {
            if (!b)
                continue;
            if (!first)
                m_buttonSizer->AddSpacer(gap);
            m_buttonSizer->Add(b, 0, below || above ? 0 : wxEXPAND);
            first = false;
        }
    }
    if (anyButton && above) {
        m_sizer->Add(m_buttonSizer, 0, wxEXPAND);
        m_sizer->AddSpacer(gap);
    }
    m_sizer->Add(m_grid.get(), 1, wxEXPAND);
    if (anyButton && !above) {
        m_sizer->AddSpacer(gap);
        m_sizer->Add(m_buttonSizer, 0, wxEXPAND);
    }
    updateButtons();
    return m_sizer;
}

void GenericModelEditor::setModel(Model* model)
{
    if (m_sortProxy)
        m_sortProxy->setSourceModel(model);
    else if (m_grid)
        m_grid->setModel(model);
}

Model* GenericModelEditor::rootModel() const
{
    Model* model = m_grid ? m_grid->model() : nullptr;
    return model ? model->rootModel() : nullptr;
}

void GenericModelEditor::setCellRenderer(const RCPtr<GridCellRenderer>& renderer)
{
    if (m_grid)
        m_grid->setCellRenderer(renderer);
}

bool GenericModelEditor::headerShowsSort() const
{
    HeaderView* header = m_header.get();
    if (!header)
        return false;
    for (int c = 0; c < header->itemCount(); ++c)
        if (header->sortIndicator(c) != HeaderSortNone)
            return true;
    return false;
}

void GenericModelEditor::updateButtons()
{
    if (m_addButton)
        m_addButton->Enable(enabled && addEnabled);
    if (m_removeButton)
        m_removeButton->Enable(enabled && removeEnabled);
    if (m_helpButton)
        m_helpButton->Enable(enabled && helpEnabled);
    const bool moves = enabled && !headerShowsSort();
    if (m_upButton)
        m_upButton->Enable(moves);
    if (m_downButton)
        m_downButton->Enable(moves);
}

void GenericModelEditor::onAdd()
{
    if (!m_grid)
        return;
    m_grid->closeEditor(CloseEditorCommit);
    if (!(m_options & AddAsksModel))
        return;
    if (auto* adder = dynamic_cast<ModelAddRows*>(rootModel()))
        adder->addRows(m_grid->rootSelection());
}

void GenericModelEditor::onRemove()
{
    if (!m_grid)
        return;
    m_grid->closeEditor(CloseEditorCommit);
    if (!(m_options & RemoveRemovesRows))
        return;
    if (Model* root = rootModel())
        root->removeRows(ModelSelection(m_grid->rootSelection()));
}

void GenericModelEditor::move(int offset)
{
    if (!m_grid)
        return;
    m_grid->closeEditor(CloseEditorCommit);
    if (m_options & UpDownDoNothing)
        return;
    Model* model = m_grid->model();
    if (!model)
        return;
    model->moveRows(ModelSelection(m_grid->selection()), offset);
    m_grid->moveCursor(0, offset);
}

void GenericModelEditor::onUp()
{
    move(-1);
}

void GenericModelEditor::onDown()
{
    move(+1);
}

void GenericModelEditor::serializeState(Archive& archive)
{
    ArchiveElementScope ge(archive, L"ge");
    if (!ge.isOpen())
        return;
    const int percent = WindowScalePercent(m_grid.get());
    if (archive.isStoring()) {
        gui::writeColumnWidths(archive, m_grid->columnAxis(), percent, String(L"gridcols"));
        m_taggedWidths.capture(*m_grid);
        m_taggedWidths.serialize(String(L"tagged_gridcols"), *m_grid, archive);
        HeaderView* header = m_header.get();
        if ((m_options & Sorting) && header) {
            for (int c = 0; c < header->itemCount(); ++c) {
                const OrvoWxHeaderSort sort = header->sortIndicator(c);
                if (sort == HeaderSortNone)
                    continue;
                int column = c;
                int mode = int(ToModelSortMode(sort));
                serializeAttribute(archive, String(L"sortcol"), column);
                serializeAttribute(archive, String(L"sortmode"), mode);
                break;
            }
        }
        return;
    }
    gui::readColumnWidths(archive, m_grid->columnAxis(), percent, String(L"gridcols"));
    m_taggedWidths.serialize(String(L"tagged_gridcols"), *m_grid, archive);
    HeaderView* header = m_header.get();
    if ((m_options & Sorting) && header) {
        int column = -1;
        int mode = 0;
        serializeAttribute(archive, String(L"sortcol"), column);
        serializeAttribute(archive, String(L"sortmode"), mode);
        if (mode < 0 || mode > 2)
            mode = 0;
        if (column < 0 || mode == 0) {
            column = 0;
            mode = 0;
        }
        // The rows follow what the header shows.
        if (m_sortProxy)
            m_sortProxy->setSort(mode == 0 ? -1 : column, ModelSortMode(mode));
        header->setSortColumn(column, ToHeaderSort(ModelSortMode(mode)));
        updateButtons();
    }
}

String GenericModelEditor::stateText()
{
    if (!m_grid)
        return String();
    try {
        ArchiveXml archive(Archive::Save);
        serializeState(archive);
        String text;
        archive.writeToString(text, false);
        return text;
    } catch (const std::exception&) {
        return String();
    }
}

void GenericModelEditor::setStateText(const String& text)
{
    if (!m_grid || text.empty())
        return;
    try {
        ArchiveXml archive(Archive::Load);
        archive.readFromString(text);
        serializeState(archive);
    } catch (const std::exception&) {
    }
    m_grid->layoutChanged();
}

std::shared_ptr<SettingsProperty> GenericModelEditor::stateSetting(const String& key)
{
    GuardedPtr<Slots> alive(m_slots.get());
    return std::make_shared<SettingsPropertyLambda>(
        key,
        [alive]() -> Variant {
            Slots* s = alive.get();
            return Variant(s ? s->editor->stateText() : String());
        },
        [alive](const Variant& value) {
            if (Slots* s = alive.get())
                s->editor->setStateText(value.toString());
        });
}

} // namespace orvo::gui::wx
