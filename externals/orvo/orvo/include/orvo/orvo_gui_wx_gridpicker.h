#pragma once
// A compact value field with a "..." button: it shows the chosen row of a model and opens a
// popup holding a model grid to choose another, with keyboard and wheel stepping, completion
// of typed text and an optional acceptance test. The custom form adds a text field in the
// value area; the model form supplies the popup grid (an automatic model grid). The selectors
// of calibration objects and pins build on these.

#include <functional>
#include <memory>

#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_modelindex.h"
#include "orvo/orvo_signal.h"

class wxBoxSizer;
class wxKeyEvent;
class wxMouseEvent;
class wxNavigationKeyEvent;
class wxShowEvent;

namespace orvo::gui::wx {

class AbstractModelGrid;
class AutoCompleteHandler;
class Button;
class TextEdit;
class TransientWindow;

class GridPicker : public Panel
{
public:
    using AcceptTest = std::function<bool(GridPicker& picker, const ModelIndex& index)>;

    GridPicker(wxWindow* parent, long style);
    ~GridPicker() override;

    /// The value changed through the user (an index of the root model).
    Signal<const ModelIndex&> picked;
    Signal<> extraClicked;

    virtual void onCompletionChosen(const ModelIndex& index);
    /// Takes the row when it is the value already, or the acceptance test (if any) lets it.
    virtual bool pick(const ModelIndex& index);
    /// The value without any notification.
    virtual void setSelection(const ModelIndex& index);
    virtual void openPopup();
    virtual void step(int rows);
    /// The row whose first-column text is the text (exactly, else ignoring case); none clears.
    virtual void setValueText(const String& text);
    virtual void showCompletion(const String& text);
    virtual void enableTabNavigation();
    virtual void valueChanged(const ModelIndex& index);

    /// Moves the grid into the popup; the picker drives it from then on.
    void setGrid(AbstractModelGrid* grid);
    void setAcceptTest(AcceptTest test);
    /// Replaces (and destroys) the previous extra button; null removes it.
    void setExtraButton(Button* button);

    const ModelIndex& value() const noexcept
    {
        return m_value;
    }
    Panel* valueArea() const noexcept
    {
        return m_valueArea;
    }
    Button* popupButton() const noexcept
    {
        return m_popupButton;
    }
    Button* extraButton() const noexcept
    {
        return m_extraButton;
    }
    TransientWindow* popup() const noexcept
    {
        return m_popup;
    }
    AbstractModelGrid* grid() const noexcept
    {
        return m_grid;
    }
    AutoCompleteHandler* completion() const noexcept
    {
        return m_completion.get();
    }
    bool isPopupOpen() const;
    bool tabNavigates() const noexcept
    {
        return m_tabNavigates;
    }
    int wheelRemainder() const noexcept
    {
        return m_wheelRemainder;
    }
    /// The popup's height for the grid's rows (at most the completion's visible rows).
    int popupHeight() const;

    /// Return in the popup or a double click: the grid's row is reported even when it is the value.
    void commitPopup();
    void closePopup();
    /// Moves the popup grid's selection; nothing is picked.
    void movePopupSelection(int rows);

protected:
    /// The picker's keys: the popup's while it is open, the completion's while it shows.
    void handleKey(wxKeyEvent& event);
    /// The keys of the open popup; false when the key is not one of them.
    bool handlePopupKey(wxKeyEvent& event);
    /// The first-column text of a root-model row as the grid shows it.
    String rowText(const ModelIndex& rootIndex) const;
    /// The grid's model row as a root-model index of column 0.
    ModelIndex rootIndexOfRow(int row) const;
    int rowOfValue() const;
    wxBoxSizer* layoutSizer() const noexcept
    {
        return m_layout;
    }

private:
    void onWheel(wxMouseEvent& event);
    void onNavigation(wxNavigationKeyEvent& event);
    void onShown(wxShowEvent& event);
    void onPopupKey(wxKeyEvent& event);

    Panel* m_valueArea = nullptr;
    Button* m_popupButton = nullptr;
    Button* m_extraButton = nullptr;
    TransientWindow* m_popup = nullptr;
    AbstractModelGrid* m_grid = nullptr;
    wxWindow* m_keyWindow = nullptr;
    std::unique_ptr<AutoCompleteHandler> m_completion;
    ModelIndex m_value;
    int m_wheelRemainder = 0;
    AcceptTest m_acceptTest;
    bool m_tabNavigates = false;
    wxBoxSizer* m_layout = nullptr;
};

class AbstractCustomModelGridPicker : public GridPicker
{
public:
    AbstractCustomModelGridPicker(wxWindow* parent, long style);
    ~AbstractCustomModelGridPicker() override;

    /// The text shown for a picked row.
    Signal<const String&> textChosen;
    /// Return or keypad Enter in the text field.
    Signal<const String&> textEntered;

    void valueChanged(const ModelIndex& index) override;

    TextEdit* textField() const noexcept
    {
        return m_textField;
    }
    AbstractModelGrid* customGrid() const noexcept
    {
        return m_customGrid;
    }

protected:
    void setCustomGrid(AbstractModelGrid* grid);

private:
    void onTextKey(wxKeyEvent& event);
    void onEditingFinished();
    void onTextEdited(const String& text);

    AbstractModelGrid* m_customGrid = nullptr;
    TextEdit* m_textField = nullptr;
};

class AbstractModelGridPicker : public AbstractCustomModelGridPicker
{
public:
    AbstractModelGridPicker(wxWindow* parent, long style);
    ~AbstractModelGridPicker() override;
};

} // namespace orvo::gui::wx
