#include "orvo/orvo_property.h"

#include "orvo/orvo_archive.h"
#include "orvo/orvo_modeleditorfactory.h"

namespace orvo {

PropertyListener::~PropertyListener() = default;

Property::~Property() = default;

PropertyCategory* Property::asCategory()
{
    return nullptr;
}

wxWindow* Property::createEditor(wxWindow*, Model*, long)
{
    return nullptr;
}

wxWindow* Property::createEditorIn(const PropertyEditorContext& context)
{
    return createEditor(context.parent, context.model);
}

void Property::destroyEditor(wxWindow* editor)
{
    gui::wx::ModelEditorFactory::destroyEditor(editor);
}

void Property::drawValue(PropertyValueRenderer& renderer, gui::wx::GridCellRenderInfo& cell)
{
    renderer.drawDefaultValue(cell);
}

bool Property::shouldSave() const
{
    return !isDefault();
}

bool Property::isEditable() const
{
    return true;
}

bool Property::isEnabled() const
{
    return m_enabled;
}

void Property::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

bool Property::isExpanded() const
{
    return false;
}

void Property::setExpanded(bool) {}

bool Property::isCategory() const
{
    return false;
}

bool Property::isUnset() const
{
    return false;
}

bool Property::isValueDimmed() const
{
    return false;
}

void Property::setUnset(bool) {}

bool Property::canUnset() const
{
    return false;
}

bool Property::unset()
{
    setUnset(true);
    return isUnset();
}

void Property::notifyChanged() {}

bool Property::isExpired() const
{
    return false;
}

void Property::expire() {}

void Property::serialize(Archive& archive)
{
    if (archive.isLoading()) {
        String text;
        const bool present = serializeAttribute(archive, L"value", text);
        if (present)
            setValueText(text);
        setUnset(!present);
    } else {
        String text = valueText();
        serializeAttribute(archive, L"value", text);
    }
}

bool Property::isMulti() const
{
    return false;
}

bool Property::isUniform() const
{
    return true;
}

bool Property::equals(const Property& other) const
{
    return valueText() == other.valueText();
}

RefCountedGuardedPtr<Property> Property::createMultiProperty(Property* const*, std::size_t)
{
    return {};
}

bool Property::isHidden() const
{
    return m_hidden;
}

void Property::setHidden(bool hidden)
{
    m_hidden = hidden;
    notifyListeners();
}

bool Property::updateEnabled()
{
    if (!m_enableCondition)
        return false;
    const bool enabled = m_enableCondition();
    if (enabled == isEnabled())
        return false;
    setEnabled(enabled);
    return true;
}

void Property::setEnableCondition(std::function<bool()> condition)
{
    m_enableCondition = std::move(condition);
}

void Property::addListener(PropertyListener* listener)
{
    if (listener == nullptr || hasListener(listener))
        return;
    // Appended so that listeners are called in the order they came.
    auto last = m_listeners.before_begin();
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
        last = it;
    m_listeners.insert_after(last, listener);
}

void Property::removeListener(PropertyListener* listener)
{
    if (listener == nullptr)
        return;
    if (m_busy) {
        for (auto& l : m_listeners)
            if (l == listener)
                l = nullptr;
        return;
    }
    m_listeners.remove(listener);
}

bool Property::hasListener(const PropertyListener* listener) const
{
    for (auto* l : m_listeners)
        if (l == listener)
            return true;
    return false;
}

void Property::notifyListeners()
{
    GuardedPtr<Property> self(this);
    const bool wasBusy = m_busy;
    m_busy = true;
    // Entries are only nulled while busy, never unlinked, so the iterator stays valid.
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
        if (*it != nullptr) {
            (*it)->onPropertyChanged(this);
            if (!self)
                return;
        }
    m_busy = wasBusy;
    if (!wasBusy)
        m_listeners.remove(nullptr);
}

} // namespace orvo
