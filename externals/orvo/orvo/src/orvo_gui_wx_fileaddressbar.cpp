#include "orvo/orvo_gui_wx_fileaddressbar.h"

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_autocompletehandler.h"
#include "orvo/orvo_gui_wx_fileaddressbardropwindow.h"
#include "orvo/orvo_gui_wx_fileaddressbaritem.h"
#include "orvo/orvo_gui_wx_fileaddressbarthread.h"
#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_gui_wx_scrolledmenu.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_gui_wx_transientwindow.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

#include <wx/dcbuffer.h>
#include <wx/rawbmp.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>

namespace orvo::gui::wx {

using M = AddressBarMetrics;

namespace {

constexpr int kMenuMinWidth = 268;
constexpr int kMaxDropRows = 12;

wxColour blend(const wxColour& from, const wxColour& to, double t)
{
    auto mix = [t](unsigned char a, unsigned char b) { return static_cast<unsigned char>(a + (b - a) * t + 0.5); };
    return wxColour(mix(from.Red(), to.Red()), mix(from.Green(), to.Green()), mix(from.Blue(), to.Blue()));
}

} // namespace

void LayoutAddressBarCrumbs(std::vector<FileAddressBarCrumb>& crumbs, int clientWidth,
                            const std::function<int(const String&)>& textWidth)
{
    const int available = clientWidth - (M::kIconWidth + M::kLeftArrowWidth) - M::kDropWidth;
    int sum = 0;
    bool fits = true;
    for (std::size_t i = crumbs.size(); i-- > 0;) {
        FileAddressBarCrumb& c = crumbs[i];
        c.textWidth = textWidth(c.name);
        c.totalWidth = c.textWidth + M::kCrumbPadding;
        sum += c.totalWidth;
        fits = fits && sum <= available;
        c.visible = fits;
    }
    if (!crumbs.empty() && !crumbs.back().visible)
        crumbs.back().visible = true;
    int x = M::kIconWidth + M::kLeftArrowWidth;
    for (FileAddressBarCrumb& c : crumbs) {
        if (c.visible) {
            c.x = x;
            x += c.totalWidth;
        } else {
            c.x = -1;
        }
    }
}

AddressBarHit HitTestAddressBar(const std::vector<FileAddressBarCrumb>& crumbs, int x, int clientWidth)
{
    if (x >= clientWidth - M::kDropWidth)
        return {AddressBarDropButton, -1};
    if (x < M::kIconWidth - 1)
        return {AddressBarIcon, -1};
    if (x >= M::kIconWidth && x < M::kIconWidth + M::kLeftArrowWidth)
        return {AddressBarLeftArrow, -1};
    for (std::size_t i = 0; i < crumbs.size(); ++i) {
        const FileAddressBarCrumb& c = crumbs[i];
        if (!c.visible)
            continue;
        const int textEnd = c.x + c.textWidth + 8;
        if (x >= c.x && x < textEnd)
            return {AddressBarCrumbText, int(i)};
        if (x >= textEnd && x < textEnd + M::kLeftArrowWidth)
            return {AddressBarCrumbArrow, int(i)};
    }
    return {AddressBarNone, -1};
}

void DrawAddressBarHighlight(wxDC& dc, const wxRect& rect, double a, double b)
{
    if (a == 0 && b == 0)
        return;
    const double t = b != 0 ? b : a;
    const bool dark = App::isDarkTheme();
    const wxColour bg = GetSystemColour(wxSYS_COLOUR_WINDOW);
    auto colour = [&](const char* light) { return blend(bg, wxColour(dark ? "#333334" : light), t); };
    const wxColour border = blend(bg, wxColour(dark ? "#696972" : "#3C7FB1"), t);
    const int h = rect.height;
    dc.SetPen(wxPen(border));
    dc.DrawLine(rect.x, 0, rect.x, h + 1);
    dc.DrawLine(rect.x + rect.width - 1, 0, rect.x + rect.width - 1, h + 1);
    const wxRect inner(rect.x + 1, rect.y + 1, std::max(rect.width - 2, 0), std::max(h - 2, 0));
    const wxRect upper(inner.x, inner.y, inner.width, inner.height / 2);
    const wxRect lower(inner.x, upper.GetBottom() + 1, inner.width, inner.height - upper.height);
    // Each gradient runs from its first colour at the bottom to its second at the top.
    dc.GradientFillLinear(upper, colour("#F5FBFE"), colour("#FAFDFE"), wxUP);
    dc.GradientFillLinear(lower, colour("#E8F5FC"), colour("#EEF9FE"), wxUP);
    const wxRect innerUpper(upper.x + 1, upper.y + 1, std::max(upper.width - 2, 0), std::max(upper.height - 1, 0));
    const wxRect innerLower(lower.x + 1, lower.y, std::max(lower.width - 2, 0), std::max(lower.height - 1, 0));
    dc.GradientFillLinear(innerUpper, colour("#D7EFFC"), colour("#EAF6FD"), wxUP);
    dc.GradientFillLinear(innerLower, colour("#A6D9F4"), colour("#BDE6FD"), wxUP);
}

wxBitmap AddressBarGlyph(bool down, bool dark)
{
    const int w = down ? 7 : 4, h = down ? 4 : 7;
    wxBitmap bitmap(w, h, 32);
    bitmap.UseAlpha();
    const unsigned char v = dark ? 0xF1 : 0x00;
    wxAlphaPixelData data(bitmap);
    if (!data)
        return bitmap;
    wxAlphaPixelData::Iterator row(data);
    for (int y = 0; y < h; ++y) {
        wxAlphaPixelData::Iterator p = row;
        for (int x = 0; x < w; ++x, ++p) {
            // Line k of the triangle is 7 - 2k pixels long, centred.
            const int k = down ? y : x;
            const int along = down ? x : y;
            const bool on = along >= k && along < 7 - k;
            p.Red() = p.Green() = p.Blue() = on ? v : 0;
            p.Alpha() = on ? 255 : 0;
        }
        row.OffsetY(data, 1);
    }
    return bitmap;
}

class FileAddressBarPrivate : public GuardedObject
{
public:
    explicit FileAddressBarPrivate(FileAddressBar* owner) : bar(owner)
    {
        treeThread.finished.connect(this, &FileAddressBarPrivate::onTreeFinished);
        completionThread.finished.connect(this, &FileAddressBarPrivate::onCompletionFinished);
        treeThread.start();
        completionThread.start();
    }
    ~FileAddressBarPrivate() override
    {
        treeThread.stop();
        completionThread.stop();
        watchFocus(false);
        if (menu)
            menu->Destroy();
        if (dropWindow)
            dropWindow->Destroy();
    }

    void bindEdit(TextEdit* edit)
    {
        completion = std::make_unique<AutoCompleteHandler>(edit, bar);
        completion->setModel(&completionModel);
        completion->setCellRenderer(completionModel.cellRenderer());
        completion->setFilterMode(AutoCompleteHandler::FilterSubstringOrAll);
        completion->completionAccepted.connect(this, &FileAddressBarPrivate::onCompletionAccepted);
        completion->currentChanged.connect(this, &FileAddressBarPrivate::onCompletionCurrentChanged);
        edit->textEdited.connect(this, &FileAddressBarPrivate::onTextEdited);
        edit->enterPressed.connect(this, &FileAddressBarPrivate::onEnterPressed);
        edit->Bind(wxEVT_KEY_DOWN, &FileAddressBarPrivate::onKeyDown, this);
    }

    void onKeyDown(wxKeyEvent& event)
    {
        if (completion)
            completion->onKeyDown(event);
        else
            event.Skip();
    }

    void watchFocus(bool on)
    {
        App* app = App::instance();
        if (on == watchingFocus || !app)
            return;
        if (on)
            app->focusChanged.connect(this, &FileAddressBarPrivate::onFocusChanged);
        else
            app->focusChanged.disconnect(this);
        watchingFocus = on;
    }

    void onFocusChanged(wxWindow*, wxWindow* now)
    {
        for (wxWindow* w = now; w; w = w->GetParent())
            if (w == bar)
                return;
        // The completion list is ours too.
        if (now && completion && completion->popupWindow())
            for (wxWindow* w = now; w; w = w->GetParent())
                if (w == static_cast<wxWindow*>(completion->popupWindow()))
                    return;
        bar->endEdit();
    }

    void onTextEdited(const String& text)
    {
        String shown;
        try {
            shown = bar->m_path.getDisplayPathAddressBar();
        } catch (const ShellException&) {
        }
        if (text == shown)
            return;
        lastCompletionRequest = completionThread.requestCompletions(text);
        completion->showPopup(text, bar->m_edit->GetScreenRect());
    }

    void onCompletionFinished(int number)
    {
        std::vector<FileAddressBarItem> items;
        if (number != lastCompletionRequest || !completionThread.takeResults(number, items))
            return;
        for (FileAddressBarItem& item : items)
            item.loadIcon();
        completionModel.assign(std::move(items));
        if (bar->isEditing())
            completion->refresh();
    }

    void onCompletionCurrentChanged()
    {
        const ModelIndex index = completion->currentIndex();
        if (!index.row() >= 0 || index.row() >= completionModel.count())
            return;
        const String path = completionModel.item(index.row()).pathText();
        bar->m_edit->ChangeValue(path);
        bar->m_edit->SetInsertionPointEnd();
    }

    void onCompletionAccepted(const ModelIndex& index)
    {
        if (index.row() >= 0 && index.row() < completionModel.count())
            bar->navigateToTyped(ShellPath(completionModel.item(index.row()).pathText()));
        else
            bar->navigateToTyped(ShellPath(bar->m_edit->text()));
    }

    void onEnterPressed()
    {
        bar->navigateToTyped(ShellPath(bar->m_edit->text()));
    }

    void onTreeFinished(int number)
    {
        std::vector<FileAddressBarItem> items;
        if (number != lastTreeRequest || !treeThread.takeResults(number, items))
            return;
        for (FileAddressBarItem& item : items)
            item.loadIcon();
        treeModel.assign(std::move(items));
        if (dropWindow)
            placeDropWindow();
    }

    void placeDropWindow()
    {
        const int rows = std::min(std::max(treeModel.count(), 1), kMaxDropRows);
        const int height = rows * dropWindow->rowHeight() + 4;
        dropWindow->SetMinSize(wxSize(bar->GetSize().x, height));
        FitRectToDisplay(dropWindow.get(), height, bar->GetScreenRect());
        dropWindow->Show(true);
    }

    void requestTree()
    {
        treeModel.clear();
        lastTreeRequest = treeThread.requestFolderTree(bar->m_path.idList());
    }

    void onDropActivated(const ModelIndex& index)
    {
        if (index.row() >= 0 && index.row() < treeModel.count())
            bar->navigate(ShellPath(treeModel.item(index.row()).node()));
    }

    void onMenuClosed(TransientFrame* closed)
    {
        if (closed == static_cast<TransientFrame*>(menu.get()))
            setActive({});
    }

    void setActive(const AddressBarHit& hit)
    {
        if (hit == active)
            return;
        active = hit;
        openCrumb = (hit.part == AddressBarCrumbText || hit.part == AddressBarCrumbArrow) ? hit.index : -1;
        leftArrowActive = hit.part == AddressBarLeftArrow ? 1 : 0;
        for (std::size_t i = 0; i < crumbs.size(); ++i) {
            const int on = int(i) == openCrumb ? 1 : 0;
            crumbs[i].textActive = on;
            crumbs[i].arrowActive = on;
        }
        bar->Refresh();
    }

    void setHovered(const AddressBarHit& hit)
    {
        hovered = hit;
        leftArrowHovered = hit.part == AddressBarLeftArrow ? 1 : 0;
        dropHovered = hit.part == AddressBarDropButton ? 1 : 0;
        for (std::size_t i = 0; i < crumbs.size(); ++i) {
            const int on = int(i) == hit.index && (hit.part == AddressBarCrumbText || hit.part == AddressBarCrumbArrow);
            crumbs[i].textHovered = on;
            crumbs[i].arrowHovered = on;
        }
    }

    FileAddressBar* bar;
    FileAddressBarTreeModel treeModel;
    FileAddressBarCompletionModel completionModel;
    std::unique_ptr<AutoCompleteHandler> completion;
    int lastTreeRequest = -1;
    FileAddressBarThread treeThread;
    int lastCompletionRequest = -1;
    FileAddressBarThread completionThread;
    FileAddressBarItem currentItem;

    std::vector<FileAddressBarCrumb> crumbs;
    wxBitmap rightGlyph;
    wxBitmap downGlyph;
    bool glyphsDark = false;
    int leftArrowHovered = 0;
    int leftArrowActive = 0;
    int dropHovered = 0;
    AddressBarHit hovered;
    AddressBarHit pressed;

    GuardedPtr<ScrolledMenu> menu;
    int openCrumb = -1;
    AddressBarHit active;
    GuardedPtr<FileAddressBarDropWindow> dropWindow;
    bool watchingFocus = false;
};

FileAddressBar::FileAddressBar(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE | wxTAB_TRAVERSAL, "panel"),
      m_d(std::make_unique<FileAddressBarPrivate>(this))
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_edit = new TextEdit(this, String(), wxBORDER_NONE);
    m_edit->Hide();
    m_d->bindEdit(m_edit);
    Bind(wxEVT_PAINT, &FileAddressBar::onPaint, this);
    Bind(wxEVT_SIZE, &FileAddressBar::onSize, this);
    Bind(wxEVT_LEFT_DOWN, &FileAddressBar::onMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &FileAddressBar::onMouse, this);
    Bind(wxEVT_LEFT_UP, &FileAddressBar::onMouse, this);
    Bind(wxEVT_MOTION, &FileAddressBar::onMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &FileAddressBar::onMouse, this);
}

FileAddressBar::~FileAddressBar()
{
    m_d.reset();
}

void FileAddressBar::setPath(const ShellPath& path)
{
    m_path = path;
    m_d->currentItem = FileAddressBarItem(path.idList());
    m_d->currentItem.loadIcon();
    std::vector<ShellPath> reversed;
    try {
        path.getBreadCrumbsReversed(reversed);
    } catch (const ShellException&) {
        reversed.assign(1, path);
    }
    m_d->crumbs.clear();
    m_d->active = {};
    m_d->openCrumb = -1;
    for (std::size_t i = reversed.size(); i-- > 0;) {
        FileAddressBarCrumb c;
        c.path = reversed[i];
        c.name = reversed[i].getNameInFolder();
        m_d->crumbs.push_back(std::move(c));
    }
    Refresh();
    endEdit();
}

void FileAddressBar::navigate(const ShellPath& path)
{
    GuardedPtr<FileAddressBar> alive(this);
    setPath(path);
    if (alive)
        navigated.emit(path);
}

bool FileAddressBar::isEditing() const
{
    return m_edit && m_edit->IsShown();
}

void FileAddressBar::startEdit()
{
    const wxSize size = GetClientSize();
    const int height = m_edit->GetBestSize().y;
    m_edit->SetSize(M::kIconWidth, std::max((size.y - height) / 2, 0),
                    std::max(size.x - M::kIconWidth - M::kDropWidth, 10), std::min(height, size.y));
    m_edit->Show();
    m_edit->SetFocus();
    m_edit->ChangeValue(m_path.getPath());
    m_edit->SelectAll();
    m_d->watchFocus(true);
}

void FileAddressBar::endEdit()
{
    if (m_edit && m_edit->IsShown()) {
        if (m_d->completion)
            m_d->completion->hidePopup();
        m_edit->Hide();
        Refresh();
    }
    m_d->watchFocus(false);
}

void FileAddressBar::navigateToTyped(const ShellPath& typed)
{
    GuardedPtr<FileAddressBar> alive(this);
    const String typedPath = typed.getPath();
    const String currentPath = m_path.getPath();
    // Virtual locations have no path, so two of them are told apart by the shell instead.
    const bool same = typed.equals(m_path) || (!typedPath.empty() && typedPath == currentPath);
    if (typed.isValid() && !same) {
        ShellPath target = typed.rebase(m_path);
        if (!target.isValid() && !typedPath.empty()) {
            ShellPath up = m_path;
            for (int i = 0; i < ShellPath::kMaxWalkSteps && !up.isDesktop(); ++i) {
                up = up.getParent();
                if (up.getPath() == typedPath) {
                    target = up;
                    break;
                }
            }
        }
        navigate(target.isValid() ? target : typed);
    }
    if (alive)
        endEdit();
}

bool FileAddressBar::showFolderMenu(const ItemIdList* folder, int anchorX)
{
    auto* menu = new ScrolledMenu(this);
    menu->setDestroyOnClose(true);
    {
        wxBusyCursor busy;
        FileAddressBarRequest request;
        request.pidl.reset(IdListClone(folder));
        std::vector<FileAddressBarItem> items;
        BuildAddressBarList(request, items, nullptr);
        SortAddressBarItems(items);
        for (FileAddressBarItem& item : items) {
            item.loadIcon();
            menu->addRow(item.label(), item.icon(), FileAddressBarSelectPath(this, item.node()));
        }
    }
    menu->closing.connect(m_d.get(), &FileAddressBarPrivate::onMenuClosed);
    ScrolledMenu* previous = m_d->menu.get();
    m_d->menu = menu;
    if (previous)
        previous->close();
    if (menu->panel()->items().empty()) {
        m_d->menu = nullptr;
        menu->Destroy();
        return false;
    }
    const wxRect screen = GetScreenRect();
    menu->popup(wxRect(screen.x + anchorX, screen.y, kMenuMinWidth * WindowScalePercent(this) / 100, screen.height));
    return true;
}

bool FileAddressBar::showCrumbMenu(int index)
{
    if (index < 0 || index >= int(m_d->crumbs.size()))
        return false;
    const FileAddressBarCrumb& c = m_d->crumbs[std::size_t(index)];
    if (!showFolderMenu(c.path.idList(), std::max(c.x, 0)))
        return false;
    m_d->setActive({AddressBarCrumbArrow, index});
    return true;
}

void FileAddressBar::showTreeDropDown()
{
    m_d->setActive({});
    if (!m_d->dropWindow) {
        auto* drop = new FileAddressBarDropWindow(this);
        drop->setDestroyOnClose(true);
        drop->grid()->setModel(&m_d->treeModel);
        drop->grid()->setCellRenderer(m_d->treeModel.cellRenderer());
        drop->activated.connect(m_d.get(), &FileAddressBarPrivate::onDropActivated);
        m_d->dropWindow = drop;
    }
    m_d->placeDropWindow();
    m_d->requestTree();
}

wxWindow* FileAddressBar::openMenu() const
{
    return m_d->menu.get();
}

wxWindow* FileAddressBar::dropWindow() const
{
    return m_d->dropWindow.get();
}

Model* FileAddressBar::treeModel() const
{
    return &m_d->treeModel;
}

Model* FileAddressBar::completionModel() const
{
    return &m_d->completionModel;
}

const std::vector<FileAddressBarCrumb>& FileAddressBar::crumbs() const
{
    return m_d->crumbs;
}

AddressBarHit FileAddressBar::activePart() const
{
    return m_d->active;
}

void FileAddressBar::SetFocus()
{
    startEdit();
}

wxSize FileAddressBar::DoGetBestSize() const
{
    if (m_bestSize == wxSize()) {
        wxClientDC dc(const_cast<FileAddressBar*>(this));
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        m_bestSize = wxSize(150 * WindowScalePercent(this) / 100, dc.GetCharHeight() + 8);
    }
    return m_bestSize;
}

void FileAddressBar::paint(wxDC& dc)
{
    const wxSize size = GetClientSize();
    const int w = size.x, h = size.y;
    dc.SetFont(GetFont());
    LayoutAddressBarCrumbs(m_d->crumbs, w, [&dc](const String& text) { return dc.GetTextExtent(text).x; });
    const bool dark = App::isDarkTheme();
    if (!m_d->rightGlyph.IsOk() || m_d->glyphsDark != dark) {
        m_d->rightGlyph = AddressBarGlyph(false, dark);
        m_d->downGlyph = AddressBarGlyph(true, dark);
        m_d->glyphsDark = dark;
    }
    dc.SetBackground(wxBrush(GetSystemColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    dc.SetTextForeground(GetSystemColour(wxSYS_COLOUR_WINDOWTEXT));

    const wxBitmap& icon = m_d->currentItem.icon();
    if (icon.IsOk())
        dc.DrawBitmap(icon, 1, (h - icon.GetHeight()) / 2, true);
    DrawAddressBarHighlight(dc, wxRect(w - M::kDropWidth, 0, M::kDropWidth, h), m_d->dropHovered, 0);
    dc.DrawBitmap(m_d->downGlyph, w - 11, (h - 4) / 2, true);
    DrawAddressBarHighlight(dc, wxRect(M::kIconWidth, 0, M::kLeftArrowWidth, h), m_d->leftArrowHovered,
                            m_d->leftArrowActive);
    dc.DrawBitmap(m_d->rightGlyph, 23, (h - 7) / 2, true);
    const int textY = (h - dc.GetTextExtent(L"0").y) / 2;
    for (const FileAddressBarCrumb& c : m_d->crumbs) {
        if (!c.visible)
            continue;
        DrawAddressBarHighlight(dc, wxRect(c.x, 0, c.textWidth + 8, h), c.textHovered, c.textActive);
        DrawAddressBarHighlight(dc, wxRect(c.x + c.textWidth + 7, 0, 13, h), c.arrowHovered, c.arrowActive);
        dc.DrawText(c.name, c.x + 4, textY);
        dc.DrawBitmap(m_d->rightGlyph, c.x + c.textWidth + 12, (h - 7) / 2, true);
    }
}

void FileAddressBar::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    paint(dc);
}

void FileAddressBar::onSize(wxSizeEvent& event)
{
    Refresh();
    event.Skip();
}

void FileAddressBar::onMouse(wxMouseEvent& event)
{
    event.Skip();
    GuardedPtr<FileAddressBar> alive(this);
    FileAddressBarPrivate& d = *m_d;
    const AddressBarHit hit = HitTestAddressBar(d.crumbs, event.GetX(), GetClientSize().x);
    const wxEventType type = event.GetEventType();
    const bool down = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
    const bool moved = type == wxEVT_MOTION;
    bool click = false;
    if (down)
        d.pressed = hit;
    if (type == wxEVT_LEFT_UP) {
        click = hit == d.pressed;
        d.pressed = {};
    }
    if (moved)
        d.setHovered(hit);
    if (type == wxEVT_LEAVE_WINDOW)
        d.setHovered({});
    const bool menuOpen = d.active.part != AddressBarNone && (d.menu || d.dropWindow);
    switch (hit.part) {
    case AddressBarNone:
    case AddressBarIcon:
        if (click) {
            d.setActive({});
            startEdit();
        }
        break;
    case AddressBarLeftArrow:
        if (click || (moved && menuOpen && d.active.part != AddressBarLeftArrow))
            if (showFolderMenu(nullptr, M::kIconWidth))
                d.setActive({AddressBarLeftArrow, -1});
        break;
    case AddressBarCrumbText:
        if (click)
            navigate(d.crumbs[std::size_t(hit.index)].path);
        else if (moved && menuOpen && d.openCrumb != hit.index)
            showCrumbMenu(hit.index);
        break;
    case AddressBarCrumbArrow:
        if (down || (moved && menuOpen && d.openCrumb != hit.index))
            showCrumbMenu(hit.index);
        break;
    case AddressBarDropButton:
        if (click)
            showTreeDropDown();
        break;
    }
    if (alive)
        Refresh();
}

} // namespace orvo::gui::wx
