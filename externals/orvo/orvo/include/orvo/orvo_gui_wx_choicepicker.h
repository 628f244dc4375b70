#pragma once
// What the colour and gradient pickers share: the row of a swatch, a text field with
// completion and a "..." button, with its keys and wheel handling; and the dialog of one grid
// page per choice group with the keys of those grids. Each family adds its value, its swatch
// and its dialog. GUI thread.

#include <memory>
#include <vector>

#include "orvo/orvo_gui_wx_dialog.h"
#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_modelindex.h"
#include "orvo/orvo_signal.h"

class wxBoxSizer;

namespace orvo {
class ModelProxySort;
}

namespace orvo::gui::wx {

class Button;
class ChoiceGroupModel;
class GridCellRenderer;
class GridKbdFindController;
class TabControl;
class TextEdit;

/// What a picker needs of the completion popup under its text field.
class ChoicePickerCompletion
{
public:
    virtual ~ChoicePickerCompletion();
    /// Shows the entries matching the typed text under the window.
    virtual void showPopup(wxWindow* below, const String& typed) = 0;
    virtual void hidePopup() = 0;
    virtual bool isPopupShown() const = 0;
    virtual void onKeyDown(wxKeyEvent& event) = 0;
    /// Moves the popup's selection by rows (negative: up).
    virtual void moveSelection(int rows) = 0;
};

/// Rows to move for a wheel event: each full step moves one row against the rotation; the
/// remainder stays in the accumulator for the next event.
int ChoicePickerWheelRows(int& accumulator, int rotation, int delta);

/// The index in the list model of a row the pickers' grids show: they show the lists through
/// proxies, so the model steps down to the last source.
ModelIndex ChoicePickerRowIndex(const Model*& model, int row);

class ChoicePicker : public Panel
{
public:
    ~ChoicePicker() override;

    /// Hides the text field; the swatch then fills the row.
    void hideText();
    bool isTextShown() const
    {
        return m_showText;
    }
    void setHint(const String& hint);
    /// True shows that several objects with different values are edited.
    void setMultiple(bool multiple);
    void setDialogTitle(const String& title)
    {
        m_dialogTitle = title;
    }
    const String& dialogTitle() const
    {
        return m_dialogTitle;
    }
    /// The popup of completions; none until one is given.
    void setCompletion(std::unique_ptr<ChoicePickerCompletion> completion);
    ChoicePickerCompletion* completion() const
    {
        return m_completion.get();
    }

    Panel* swatch() const
    {
        return m_swatch;
    }
    TextEdit* textField() const
    {
        return m_text;
    }
    Button* button() const
    {
        return m_button;
    }

    /// Opens the family's dialog on the current value and applies what it ends with.
    virtual void openDialog() = 0;
    /// Draws the swatch of the current value into a DC of the given size.
    virtual void paintSwatch(wxDC& dc, const wxSize& size) = 0;

    bool tabNavigates = true;

protected:
    ChoicePicker(wxWindow* parent, long style, long buttonStyle, int border);

    /// What the text field shows for the current value.
    virtual String displayText() const = 0;
    /// A text confirmed in the field (Enter, or leaving it after an edit).
    virtual void applyText(const String& text) = 0;

    /// The text field and the swatch show the current value again.
    void refreshValue();
    void selectAllText();
    /// Key presses of the text field and the picker.
    void onKey(wxKeyEvent& event);
    void DoSetToolTip(wxToolTip* tip) override;

private:
    static void paintThunk(void* self, wxDC& dc);
    void layoutRow();
    void onWheel(wxMouseEvent& event);
    void onTextEdited(const String& text);

    Panel* m_swatch = nullptr;
    TextEdit* m_text = nullptr;
    Button* m_button = nullptr;
    bool m_showText = true;
    std::unique_ptr<ChoicePickerCompletion> m_completion;
    int m_wheel = 0;
    String m_dialogTitle;
    int m_border;
};

/// The grid of one page: Enter accepts the dialog, Left and Right change the page.
class ChoicePageGrid : public ModelGridAuto
{
public:
    ChoicePageGrid(wxWindow* parent, Dialog* dialog, TabControl* pages);
    void onKeyDown(wxKeyEvent& event) override;

private:
    Dialog* m_dialog;
    TabControl* m_pages;
};

class ChoicePickerDialog : public Dialog
{
public:
    ~ChoicePickerDialog() override;

    TabControl* pages() const
    {
        return m_pages;
    }
    int pageCount() const
    {
        return int(m_pageGrids.size());
    }
    ChoicePageGrid* pageGrid(int page) const
    {
        return m_pageGrids[size_t(page)];
    }
    ChoiceGroupModel* pageModel(int page) const
    {
        return m_pageModels[size_t(page)].get();
    }
    /// The current page's source row, -1 without one.
    int chosenRow(int page);
    /// Selects the source row of the page, shows the page and focuses its grid.
    void selectRow(int page, int row);

    /// Emitted to give the current page's grid the focus.
    Signal<> focusPageRequested;

protected:
    explicit ChoicePickerDialog(wxWindow* parent, const String& title);

    /// One page over a group model; the first page added is the recent one.
    void addPage(const RefCountedGuardedPtr<ChoiceGroupModel>& model, const String& title, const RCPtr<GridCellRenderer>& renderer);
    /// The grid's row (in its sort proxy) as a row of the page's group model.
    int sourceRow(int page, int gridRow) const;
    /// Lays out: the top window (may be null), the pages, a divider and the buttons, the
    /// standard OK and Cancel buttons last.
    void finishLayout(wxWindow* top, const std::vector<wxWindow*>& buttons);
    /// A row of the page was chosen (a valid row of its group model).
    virtual void rowChosen(int page, int row) = 0;

private:
    void onPageChanged();

    TabControl* m_pages = nullptr;
    std::vector<RefCountedGuardedPtr<ChoiceGroupModel>> m_pageModels;
    std::vector<RefCountedGuardedPtr<ModelProxySort>> m_proxies;
    std::vector<ChoicePageGrid*> m_pageGrids;
    std::vector<std::unique_ptr<GridKbdFindController>> m_finders;
};

} // namespace orvo::gui::wx
