#include "orvo/orvo_gui_wx_canidedit.h"

#include <wx/sizer.h>
#include <wx/tooltip.h>

#include "orvo/orvo_canidtext.h"
#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_iconlookup.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_isettings.h"
#include "orvo/orvo_variant.h"

namespace orvo::gui::wx {

namespace {

const wchar_t* const kHexCanIdsKey = L"app/hex_can_ids";
const char* const kCanIdClearPath = "M 4,5 5,4 8,7 11,4 12,5 9,8 12,11 11,12 8,9 5,12 4,11 7,8 Z";

CanId extendedOf(CanId id)
{
    return CanId(id.value() & CanId::kExtendedMask, true);
}

} // namespace

CanIdEdit::Options::Options()
{
    const bool hex = App::instance() ? ReadAppSettingBool(String(kHexCanIdsKey)) : true;
    bits = hex ? 0 : CanIdDecimal;
}

CanIdEdit::CanIdEdit(wxWindow* parent, CanId id, Options options, long editStyle)
    : Panel(parent, 0), m_id(id), m_lastExtendedId(extendedOf(id)), m_options(options.bits)
{
    m_kindButton = new Button(this, kindLabel(id), 0, wxID_ANY);
    m_kindButton->SetToolTip(translate(String(L"ID: Standard (S) / Extended (E)")));
    m_clearButton = new Button(this, FindThemedPngOr("delete.png", kCanIdClearPath), String(), 0, wxID_ANY);
    m_clearButton->SetToolTip(translate(String(L"Clear")));

    FontScreenDC dc(m_kindButton->GetFont());
    const wxSize buttonSize(TextWidth(dc, kindLabel(id)) + 8, GuiFontLineHeight() + 8);
    for (Button* b : {m_kindButton, m_clearButton}) {
        b->SetMinSize(buttonSize);
        b->SetMaxSize(buttonSize);
        b->SetSize(buttonSize);
    }
    m_clearButton->Hide();
    m_clearButton->Disable();
    m_clearButton->clicked.connect(this, &CanIdEdit::clear);

    m_edit = new TextEdit(this, CanIdToText(id, m_options), editStyle);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_edit, 1, wxEXPAND);
    row->Add(m_kindButton, 0, wxEXPAND);
    row->Add(m_clearButton, 0, wxEXPAND);
    row->Show(m_clearButton, false);
    SetSizer(row);

    if (m_edit->IsEditable()) {
        m_kindButton->clicked.connect(this, &CanIdEdit::toggleKind);
        m_edit->editingFinished.connect(this, &CanIdEdit::setFromText);
        m_edit->enterPressed.connect(this, &CanIdEdit::enterText);
    } else
        m_kindButton->Disable();

    updateDisplay();
    Bind(ORVO_EVT_SETTINGS_CHANGED, &CanIdEdit::onSettingsChanged, this);
}

CanIdEdit::~CanIdEdit() = default;

String CanIdEdit::kindLabel(CanId id)
{
    if (!id.isValid())
        return translate(String(L" - "));
    return translate(String(id.isExtended() ? L" E " : L" S "));
}

bool CanIdEdit::setId(CanId x)
{
    if (!x.isValid() && !m_emptyAllowed)
        x = CanId(0u);
    if (x == m_id)
        return false;
    m_id = x;
    if (x.isExtended())
        m_lastExtendedId = x;
    else if (x.isValid() && x.value() != (m_lastExtendedId.value() & CanId::kStandardMask))
        m_lastExtendedId = extendedOf(x);
    updateDisplay();
    idChanged.emit(m_id);
    return true;
}

void CanIdEdit::clear()
{
    setId(CanId());
}

void CanIdEdit::setExtended(bool extended)
{
    if (extended != m_id.isExtended())
        toggleKind();
}

void CanIdEdit::toggleKind()
{
    const CanId current = m_id.isValid() ? m_id : CanId(0u);
    CanId next;
    if (current.isExtended())
        next = CanId(current.value() & CanId::kStandardMask);
    else if (!m_extendedAllowed)
        return;
    else if ((m_lastExtendedId.value() & CanId::kStandardMask) == current.value())
        next = m_lastExtendedId;
    else
        next = extendedOf(current);
    setId(next);
}

void CanIdEdit::setOptions(Options options)
{
    const std::uint8_t mask = CanIdRegisterAligned | CanIdDecimal;
    if ((options.bits & mask) == (m_options & mask))
        return;
    m_options = options.bits;
    updateDisplay();
}

void CanIdEdit::setExtendedAllowed(bool allowed)
{
    m_extendedAllowed = allowed;
    if (!allowed && m_id.isExtended())
        toggleKind();
}

void CanIdEdit::setEmptyAllowed(bool allowed)
{
    m_emptyAllowed = allowed;
    m_clearButton->Enable(allowed);
    GetSizer()->Show(m_clearButton, allowed);
    Layout();
}

void CanIdEdit::setFromText(const String& text)
{
    String trimmed = text;
    trimmed.Trim(true).Trim(false);
    if (trimmed.empty() && m_emptyAllowed) {
        setId(CanId());
        return;
    }
    std::uint32_t number = 0;
    if (!ParseCanIdNumber(trimmed, m_options, number)) {
        updateDisplay();
        return;
    }
    const bool extended = m_id.isExtended() || (m_extendedAllowed && CanIdNumberNeedsExtended(number, m_options));
    // A number that gives the identifier already held still shows in the edit's own form.
    if (!setId(CanIdFromNumber(number, extended, m_options)))
        updateDisplay();
}

void CanIdEdit::enterText(const String& text)
{
    GuardedPtr<CanIdEdit> self(this);
    setFromText(text);
    if (self)
        idEntered.emit(m_id);
}

void CanIdEdit::updateDisplay()
{
    m_edit->setText(CanIdToText(m_id, m_options));
    m_kindButton->SetLabel(kindLabel(m_id));
}

void CanIdEdit::onSettingsChanged(SettingsChangedEvent& event)
{
    event.Skip();
    if (!App::instance())
        return;
    const Variant value = GetAppSettings().valueForKey(String(kHexCanIdsKey), Variant::null());
    if (value.isEmpty() || value.type() == Variant::Type::Null)
        return;
    const std::uint8_t decimal = value.toBool() ? 0 : CanIdDecimal;
    setOptions(Options(std::uint8_t((m_options & ~CanIdDecimal) | decimal)));
}

void CanIdEdit::DoSetToolTip(wxToolTip* tip)
{
    const wxString text = tip ? tip->GetTip() : wxString();
    Panel::DoSetToolTip(tip);
    m_edit->SetToolTip(text);
}

} // namespace orvo::gui::wx
