#pragma once
// The list combo boxes of the library: ComboBox (a combo control with its own list pop-up) and
// ComboBoxNative (the toolkit's combo box). Both carry untyped client data per entry, step
// with the keys and the wheel, search as the user types (by initial letter, or by the closest
// entry when incremental search is on) and report a changed selection once.

#include <wx/combo.h>
#include <wx/combobox.h>
#include <wx/listbox.h>

#include <cstdint>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

class wxDC;

namespace orvo::gui::wx {

/// Draw state bits of a combo face.
enum ComboDrawState : unsigned
{
    kComboFocused = 2,
    kComboOpen = 4, // pop-up open, or the native drop button pressed
    kComboHot = 16,
};

struct ComboFaceColours
{
    wxColour background;
    wxColour text;
    wxColour border;
    wxColour arrow;
    wxColour buttonBackground;
};

ComboFaceColours ComputeComboFaceColours(const wxColour& background, const wxColour& foreground, bool enabled,
                                         unsigned state);

/// The themed face: text (or the hint in grey), the drop button at the right edge, the border
/// and a down arrow centred in the button.
void DrawComboFace(wxDC& dc, const wxSize& client, const ComboFaceColours& colours, const String& value,
                   const String& hint, int buttonWidth, int charWidth, bool border);

/// Levenshtein distance over 16-bit characters, case-sensitive.
int ComboEditDistance(const std::u16string& a, const std::u16string& b);
/// The entry closest to the typed text, each entry cut to as many words as the text has;
/// the earlier entry wins a tie; -1 without entries.
int ComboBestMatch(const std::vector<String>& entries, const String& typed);
/// The next entry after current (wrapping, the current one last) whose first character is the
/// key code; the best match of the one-character text when none starts with it.
int ComboFindByInitial(const std::vector<String>& entries, int current, int keyCode);
/// The selection index after a step of delta: clamped to the entries; -1 for no entries.
int ComboStepIndex(int count, int current, int delta);
/// Adds a wheel rotation to the accumulator all combos share and returns the selection step:
/// -(accumulated / delta) once a whole notch is there (rolling forward moves up the list).
int ComboWheelSteps(int rotation, int delta);

class ListViewComboPopup : public wxListBox, public wxComboPopup
{
public:
    Signal<> selectionMade;

    void Init() override;
    bool Create(wxWindow* parent) override;
    wxWindow* GetControl() override
    {
        return this;
    }
    void SetStringValue(const wxString& value) override;
    wxString GetStringValue() const override;
    wxSize GetAdjustedSize(int minWidth, int prefHeight, int maxHeight) override;
    void OnComboDoubleClick() override {}
    int currentIndex() const
    {
        return m_current;
    }
    void setCurrentIndex(int index);
    int hoverIndex() const
    {
        return m_hover;
    }

private:
    void onMotion(wxMouseEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void pick();

    int m_current = -1;
    int m_second = -1;
    int m_hover = -1;
};

/// Type-ahead shared by both combo boxes.
struct ComboTypeAhead
{
    static constexpr long kTimeoutMs = 2000;
    long lastKeyTime = 0;
    String buffer;
    bool incremental = false;
    /// The index to select for a printable key, or -1; typed is the character the incremental
    /// search appends (0: the key code).
    int onKey(const std::vector<String>& entries, int current, int keyCode, long timeStamp, int typed = 0);
};

class ComboBox : public wxComboCtrl, public GuardedObject
{
public:
    ComboBox(wxWindow* parent, long style = 0);
    ComboBox(wxWindow* parent, long style, const String& value, const wxArrayString& items);
    ~ComboBox() override;

    Signal<int> selectionChanged;
    Signal<String> textSelected;
    Signal<String, void*> itemSelected;
    Signal<> enterPressed;

    int getCount() const;
    String getString(int index) const;
    void* getClientData(int index) const;
    void setClientData(int index, void* data);
    void append(const wxArrayString& items);
    void append(const String& item, void* data = nullptr);
    int getSelection() const;
    void setSelection(int index);
    bool setSelectionByData(void* value);
    void setValue(const String& text);
    void clear();
    String getValue() const;
    void setHint(const String& hint);
    const String& hint() const
    {
        return m_hint;
    }
    wxSize itemFittingSize() const;
    void fitMinSizeToItems();
    void fitInitialSizeToItems();
    void enableDoubleClickCycling();
    void setIncrementalSearch(bool on)
    {
        m_typeAhead.incremental = on;
    }
    ListViewComboPopup* popup() const
    {
        return m_popup;
    }
    /// Select next, wrapping to the first entry after the last.
    void selectNextWrapping();
    void moveSelection(int delta);
    unsigned drawState() const;
    bool Show(bool show = true) override;

protected:
    virtual void onSelected(int index);

private:
    void synchroniseSelection();
    void onEnter(wxCommandEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onWheel(wxMouseEvent& event);
    void onPaintFace(wxPaintEvent& event);
    void postRepaint();
    std::vector<String> entries() const;

    class KeyFilter;
    friend class KeyFilter;

    ListViewComboPopup* m_popup = nullptr;
    KeyFilter* m_keyFilter = nullptr;
    int m_lastSelection = -1;
    ComboTypeAhead m_typeAhead;
    String m_hint;
    bool m_doubleClickBound = false;
    Signal<> m_repaint;
};

class ComboBoxNative : public wxComboBox, public GuardedObject
{
public:
    ComboBoxNative(wxWindow* parent, long style = 0);
    ComboBoxNative(wxWindow* parent, long style, const String& value, const wxArrayString& items);

    Signal<String> textSelected;
    Signal<int> selectionChanged;
    Signal<String, void*> itemSelected;
    Signal<> enterPressed;

    int getCount() const;
    String getString(int index) const;
    void* getClientData(int index) const;
    void setClientData(int index, void* data);
    void append(const String& item, void* data = nullptr);
    void setSelection(int index);
    bool setSelectionByData(void* value);
    void setHint(const String& hint);
    void enableDoubleClickCycling();
    void setIncrementalSearch(bool on)
    {
        m_typeAhead.incremental = on;
    }
    void moveSelection(int delta);

protected:
    virtual void onSelected(int index);

private:
    void setup();
    void synchroniseSelection();
    void onKeyDown(wxKeyEvent& event);
    std::vector<String> entries() const;

    int m_lastSelection = -1;
    ComboTypeAhead m_typeAhead;
    String m_hint;
};

} // namespace orvo::gui::wx
