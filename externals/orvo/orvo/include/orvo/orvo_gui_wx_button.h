#pragma once
// The library's push buttons. They draw themselves (light and dark) instead of leaving it to
// GTK, so that derived buttons such as the task dialog's command links can paint every pixel;
// a click, Space or Enter while focused emits clicked and then sends the toolkit's button event
// with the button's id, as a native button does.

#include <wx/bitmap.h>
#include <wx/control.h>

#include <memory>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_signal.h"

namespace orvo::gui::wx {

/// The images of a button by draw state, with their margins and their side of the label.
class CustomButtonImageData
{
public:
    virtual ~CustomButtonImageData();
    virtual wxBitmap bitmap(int state) const = 0;
    virtual void setBitmap(const wxBitmap& bitmap, int state) = 0;
    virtual wxSize margins() const = 0;
    virtual void setMargins(int x, int y) = 0;
    virtual int position() const = 0;
    virtual void setPosition(int direction) = 0;
};

class wxODButtonImageData : public CustomButtonImageData
{
public:
    enum State
    {
        kNormal = 0,
        kHot = 1,
        kPressed = 2,
        kDisabled = 3,
        kFocused = 4,
        kStateCount = 5
    };
    /// The margins start as (character width, character height / 2) when the button shows a label.
    wxODButtonImageData(const wxWindow* button, const wxBitmap& normal);
    wxBitmap bitmap(int state) const override;
    void setBitmap(const wxBitmap& bitmap, int state) override;
    wxSize margins() const override;
    void setMargins(int x, int y) override;
    int position() const override;
    void setPosition(int direction) override;

private:
    wxBitmap m_bitmaps[kStateCount];
    wxSize m_margins;
    int m_position = wxLEFT;
};

/// The state bits the painting of a button starts from.
struct ButtonItemState
{
    bool disabled = false;
    bool selected = false; // pressed
    bool hot = false;      // mouse over it or captured
    bool focused = false;
};

/// 0 normal, 1 hot, 2 pressed, 3 disabled, 4 focused.
int ButtonDrawState(const ButtonItemState& state);

/// The ten colours of a button; an unset one is on the invalid colour source.
struct ButtonColours
{
    SmartColour background;
    SmartColour foreground;
    SmartColour hotBackground;
    SmartColour pressedBackground;
    SmartColour hotPressedBackground;
    SmartColour disabledBackground;
    SmartColour hotForeground;
    SmartColour pressedForeground;
    SmartColour hotPressedForeground;
    SmartColour disabledForeground;
};

struct ButtonPaintColours
{
    wxColour background;
    wxColour text;
};

/// The face and label colours of one paint: disabled first, then the mouse over the button
/// (pushed or not), then pushed. In the dark theme a hot face starts from the button shadow.
ButtonPaintColours ChooseButtonColours(const ButtonColours& colours, bool disabled, bool hot, bool pushed, bool dark);

struct ButtonContentLayout
{
    wxPoint bitmapOrigin;
    wxRect labelRect;
};

/// Where the bitmap and the label go inside the content rectangle. Without a bitmap pass
/// (1, 1), a gap of -1 and wxLEFT; without a label the bitmap is centred and the label gets
/// the content rectangle.
ButtonContentLayout LayoutButtonContent(const wxRect& content, const wxSize& bitmap, const wxSize& label, int gap,
                                        int position, const wxSize& margins, bool showLabel);

class ButtonBase : public wxControl, public GuardedObject, public IColourObserver
{
    wxDECLARE_ABSTRACT_CLASS(ButtonBase);

public:
    ButtonBase(wxWindow* parent, wxWindowID id, const String& label, const Icon& icon, long style);
    ~ButtonBase() override;

    Signal<> clicked;

    void SetLabel(const wxString& label) override;
    bool AcceptsFocus() const override;
    bool Enable(bool enable = true) override;
    /// Makes this the default button of its dialog or frame (drawn with a stronger border).
    void SetDefault();
    bool isDefault() const;

    void setIcon(const Icon& icon);
    const Icon& icon() const
    {
        return m_icon;
    }
    void setBackground(const SmartColour& colour);
    void setForeground(const SmartColour& colour);
    void setHotBackground(const SmartColour& colour);
    void setPressedBackground(const SmartColour& colour);
    void setHotPressedBackground(const SmartColour& colour);
    void setDisabledBackground(const SmartColour& colour);
    void setHotForeground(const SmartColour& colour);
    void setPressedForeground(const SmartColour& colour);
    void setHotPressedForeground(const SmartColour& colour);
    void setDisabledForeground(const SmartColour& colour);
    const ButtonColours& colours() const
    {
        return m_colours;
    }

    /// Images by draw state; an invalid bitmap removes every image.
    void setBitmap(const wxBitmap& bitmap, int state = wxODButtonImageData::kNormal);
    wxBitmap bitmap(int state = wxODButtonImageData::kNormal) const;
    void setBitmapMargins(int x, int y);
    wxSize bitmapMargins() const;
    /// wxLEFT, wxRIGHT, wxTOP or wxBOTTOM.
    void setBitmapPosition(int direction);
    int bitmapPosition() const;
    bool hasImage() const
    {
        return m_customImageData != nullptr;
    }

    bool focusable() const
    {
        return m_focusable;
    }
    void setFocusable(bool focusable)
    {
        m_focusable = focusable;
    }
    bool AcceptsFocusFromKeyboard() const override;

    /// Labels never show their accelerator underline.
    static bool s_hideKeyboardCues;
    /// Labels always show it. While either is set no focus rectangle is drawn.
    static bool s_showKeyboardCues;

    /// What the current paint uses (tests and derived painters read it).
    ButtonItemState itemState() const;
    /// Whether the face shows pushed: pressed, or a toggle button's value.
    virtual bool isPushed() const;
    /// The size of the standard push button of the default font.
    static wxSize standardButtonSize();

    void onColourChanged(IColourSource* changed) override;
    bool isHot() const
    {
        return m_hot;
    }
    bool isPressed() const
    {
        return m_pressed;
    }
    /// What a click does (nothing when the button is disabled): onClicked().
    void click();
    /// The button's picture at its client size, into any device context (screenshots).
    void paintTo(wxDC& dc)
    {
        paintButton(dc);
    }
    bool shouldShowLabel() const;

protected:
    /// With slots on clicked: emits it and the click ends there; without, the toolkit's button
    /// event reaches the ordinary handlers.
    virtual void onClicked();
    void setColour(SmartColour& member, const SmartColour& colour);
    virtual void paintButton(wxDC& dc);
    /// Mouse and focus changes; the base repaints.
    virtual void onStateChanged();
    wxSize DoGetBestClientSize() const override;

    ButtonColours m_colours;
    SmartColour& m_background = m_colours.background;
    SmartColour& m_foreground = m_colours.foreground;

private:
    void onPaint(wxPaintEvent& event);
    void onMouse(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onFocus(wxFocusEvent& event);

    Icon m_icon;
    std::unique_ptr<CustomButtonImageData> m_customImageData;
    bool m_hot = false;
    bool m_pressed = false;
    bool m_focusable = true;
    bool m_flat = false; // created with wxBORDER_NONE: no frame, the face is one fill
};

class Button : public ButtonBase
{
public:
    Button(wxWindow* parent, const String& label, long style = 0, wxWindowID id = wxID_ANY);
    Button(wxWindow* parent, const Icon& icon, const String& label, long style = 0, wxWindowID id = wxID_ANY);

    /// The tint of the icon; an invalid colour shows the icon as it is.
    void setIconColour(const SmartColour& colour);
    const SmartColour& iconColour() const
    {
        return m_iconColour;
    }

protected:
    void paintButton(wxDC& dc) override;

private:
    void themedSetup();
    SmartColour m_iconColour;
};

/// A button that stays pressed while its value is true.
class ToggleButton : public Button
{
public:
    ToggleButton(wxWindow* parent, const String& label);
    ToggleButton(wxWindow* parent, const Icon& icon, const String& label);

    /// The user toggled the button (after the toolkit's toggle-button event).
    Signal<bool> toggled;
    /// The value changed, by the user or by SetValue.
    Signal<bool> valueChanged;

    bool GetValue() const
    {
        return m_value;
    }
    void SetValue(bool value);
    bool isPushed() const override;
    /// Update-UI handlers that set a check state set the value.
    void UpdateWindowUI(long flags = wxUPDATE_UI_NONE) override;

protected:
    void onClicked() override;

private:
    bool m_value = false;
};

/// A button showing only a picture, in the themed colours.
class BitmapButton : public ButtonBase
{
public:
    BitmapButton(wxWindow* parent, const Icon& icon, long style = 0);

    void setIcon(const Icon& icon);
    void setHoverIcon(const Icon& icon);
    void setDisabledIcon(const Icon& icon);
    const Icon& hoverIcon() const
    {
        return m_hoverIcon;
    }
    const Icon& disabledIcon() const
    {
        return m_disabledIcon;
    }
    /// Applies the icons again at the window's current scale.
    virtual void refreshBitmaps();

protected:
    Icon m_normalIcon;
    Icon m_secondHoverIcon;
    Icon m_hoverIcon;
    Icon m_disabledIcon;
};

/// A bitmap button that steps through its items on every click.
class BitmapToggleButton : public BitmapButton
{
public:
    struct Item
    {
        int value = 0;
        Icon normal;
        Icon hover;
        Icon pressed;
    };
    using ItemPtr = std::shared_ptr<Item>;

    explicit BitmapToggleButton(wxWindow* parent);

    Signal<int> valueChanged;

    /// An empty hover icon becomes the normal one on a framed light tile.
    void addItem(int value, const Icon& normal, const Icon& hover = Icon(), const Icon& pressed = Icon());
    /// The first item with the value becomes current; nothing when none has it.
    void setValue(int value);
    /// -1 without items.
    int value() const;
    int currentIndex() const
    {
        return m_index;
    }
    const std::vector<ItemPtr>& items() const
    {
        return m_items;
    }
    void refreshBitmaps() override;

protected:
    void onClicked() override;

private:
    void applyItem();
    std::vector<ItemPtr> m_items;
    int m_index = 0;
};

/// The icons of the standard buttons, empty until the application sets them.
Icon& DefaultOkButtonIcon();
Icon& DefaultCancelButtonIcon();
/// Used when the icons above are empty.
wxBitmap& DefaultOkButtonBitmap();
wxBitmap& DefaultCancelButtonBitmap();

/// The standard "&Ok" (wxID_OK) and "&Cancel" (wxID_CANCEL) buttons.
Button* CreateOkButton(wxWindow* parent);
Button* CreateCancelButton(wxWindow* parent);
Button* CreateOkButton(wxWindow* parent, const String& label);
Button* CreateCancelButton(wxWindow* parent, const String& label);

} // namespace orvo::gui::wx
