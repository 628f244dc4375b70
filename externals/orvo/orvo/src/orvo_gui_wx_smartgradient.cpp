#include "orvo/orvo_gui_wx_smartgradient.h"

#include "orvo/orvo_archive.h"
#include "orvo/orvo_gui_wx_gradientgroup.h"
#include "orvo/orvo_stringarg.h"

namespace orvo::gui::wx {

IGradientObserver::~IGradientObserver() = default;

void IGradientObserver::onGradientChanged(IGradientSource*)
{
}

void IGradientObserver::onGradientSourceReplaced(IGradientSource*, IGradientSource*)
{
}

IGradientSource::~IGradientSource() = default;

SmartGradientBase::~SmartGradientBase()
{
    while (m_head) {
        Node* next = m_head->next;
        delete m_head;
        m_head = next;
    }
}

void SmartGradientBase::addObserver(IGradientObserver* observer)
{
    m_head = new Node{observer, m_head};
}

void SmartGradientBase::removeObserver(IGradientObserver* observer)
{
    Node** link = &m_head;
    while (*link) {
        if ((*link)->observer == observer) {
            Node* gone = *link;
            *link = gone->next;
            delete gone;
        } else {
            link = &(*link)->next;
        }
    }
}

std::size_t SmartGradientBase::observerCount() const
{
    std::size_t n = 0;
    for (const Node* node = m_head; node; node = node->next)
        ++n;
    return n;
}

void SmartGradientBase::notifyChanged()
{
    // An observer may unregister itself while it is told, so the next node is read first.
    for (Node* node = m_head; node;) {
        Node* next = node->next;
        node->observer->onGradientChanged(this);
        node = next;
    }
}

void SmartGradientBase::notifyReplaced(IGradientSource* replacement)
{
    for (Node* node = m_head; node;) {
        Node* next = node->next;
        node->observer->onGradientSourceReplaced(this, replacement);
        node = next;
    }
}

InvalidGradientSource& InvalidGradientSource::instance()
{
    static InvalidGradientSource source;
    return source;
}

InvalidGradientSource::~InvalidGradientSource()
{
    notifyReplaced(nullptr);
}

const Gradient& InvalidGradientSource::gradient() const
{
    static const Gradient value;
    return value;
}

String InvalidGradientSource::name() const
{
    return String();
}

String InvalidGradientSource::referenceText() const
{
    return String();
}

bool InvalidGradientSource::dependsOn(const IGradientSource* source) const
{
    return source == this;
}

SmartGradient::SmartGradient() : SmartGradient(static_cast<IGradientSource*>(&InvalidGradientSource::instance()))
{
}

SmartGradient::SmartGradient(IGradientSource* source)
{
    if (!source)
        source = &InvalidGradientSource::instance();
    setSource(source);
    setDefaultSource(source);
    m_defaultValue = source->gradient();
}

SmartGradient::SmartGradient(const Gradient& gradient) : m_value(gradient), m_defaultValue(gradient)
{
}

SmartGradient::SmartGradient(const SmartGradient& other) : SmartGradientBase(other), IGradientObserver(other), m_value(other.m_value)
{
    assign(other);
    assignDefault(other);
}

SmartGradient& SmartGradient::operator=(const SmartGradient& other)
{
    if (this != &other)
        assign(other);
    return *this;
}

SmartGradient::~SmartGradient()
{
    notifyReplaced(m_source);
    if (m_defaultSource && m_defaultSource != m_source)
        m_defaultSource->removeObserver(this);
    if (m_source)
        m_source->removeObserver(this);
}

void SmartGradient::assign(const SmartGradient& other)
{
    setSource(other.m_source);
    setValue(other.m_value);
}

void SmartGradient::assignDefault(const SmartGradient& other)
{
    setDefaultSource(other.m_defaultSource);
    m_defaultValue = other.m_defaultValue;
}

void SmartGradient::setValue(const Gradient& gradient)
{
    if (m_value == gradient)
        return;
    m_value = gradient;
    notifyChanged();
}

void SmartGradient::setSource(IGradientSource* source)
{
    if (source == m_source)
        return;
    if (source && source->dependsOn(this))
        throw CircularReferenceError(translate(L"SmartGradient: Circular reference detected."));
    if (m_source && m_source != m_defaultSource)
        m_source->removeObserver(this);
    m_source = source;
    if (!source)
        return;
    if (source != m_defaultSource && source != this)
        source->addObserver(this);
    setValue(source->gradient());
}

void SmartGradient::setDefaultSource(IGradientSource* source)
{
    if (m_defaultSource && m_defaultSource != m_source) {
        if (source == m_defaultSource)
            return;
        m_defaultSource->removeObserver(this);
    }
    m_defaultSource = source;
    if (!source)
        return;
    if (source != m_source && source != this)
        source->addObserver(this);
    m_defaultValue = source->gradient();
}

void SmartGradient::makeDefault()
{
    if (m_defaultSource != m_source) {
        if (m_defaultSource)
            m_defaultSource->removeObserver(this);
        m_defaultSource = m_source;
    }
    m_defaultValue = m_value;
}

void SmartGradient::resetToDefault()
{
    if (m_source && m_source == m_defaultSource)
        return;
    if (m_source && m_source != m_defaultSource)
        m_source->removeObserver(this);
    if (m_defaultSource == &InvalidGradientSource::instance()) {
        m_source = nullptr;
        setValue(m_defaultValue);
        return;
    }
    // Registered with the default source already (it differs from the old source).
    m_source = m_defaultSource;
    setValue(m_defaultSource ? m_defaultSource->gradient() : m_defaultValue);
}

void SmartGradient::setGradient(const Gradient& gradient)
{
    if (m_source && m_source != m_defaultSource)
        m_source->removeObserver(this);
    m_source = nullptr;
    setValue(gradient);
}

bool SmartGradient::isDefault() const
{
    if (m_source || m_defaultSource)
        return m_source == m_defaultSource;
    return m_value == m_defaultValue;
}

bool SmartGradient::operator==(const SmartGradient& other) const
{
    if (m_source)
        return other.m_source == m_source;
    return !other.m_source && m_value == other.m_value;
}

const Gradient& SmartGradient::gradient() const
{
    return m_value;
}

String SmartGradient::name() const
{
    return m_source ? m_source->name() : translate(L"{Gradient}");
}

String SmartGradient::referenceText() const
{
    return m_source ? m_source->referenceText() : String();
}

bool SmartGradient::dependsOn(const IGradientSource* source) const
{
    return source == this || (m_source && m_source->dependsOn(source));
}

void SmartGradient::onGradientChanged(IGradientSource* source)
{
    if (source == m_source)
        setValue(source->gradient());
}

void SmartGradient::onGradientSourceReplaced(IGradientSource* old, IGradientSource* replacement)
{
    // A replacement that would close a loop leaves this gradient on its last value instead.
    if (replacement && replacement->dependsOn(this))
        replacement = nullptr;
    if (old == m_source)
        setSource(replacement);
    if (old == m_defaultSource)
        setDefaultSource(replacement);
}

void SmartGradient::serialize(Archive& archive)
{
    String text;
    if (archive.isStoring()) {
        text = referenceText();
        if (!text.empty()) {
            archive.serializeAttribute(L"value", text);
            return;
        }
        m_value.serialize(archive);
        return;
    }
    archive.serializeAttribute(L"value", text);
    if (!text.empty()) {
        SmartGradient resolved;
        if (ResolveGradientText(text, resolved))
            assign(resolved);
        return;
    }
    Gradient read;
    if (read.serialize(archive))
        setGradient(read);
}

GradientSourceCustomBase::GradientSourceCustomBase(const SmartGradient& inner, const String& name)
    : m_inner(inner), m_name(name)
{
    m_inner.addObserver(this);
}

GradientSourceCustomBase::~GradientSourceCustomBase()
{
    notifyReplaced(nullptr);
    m_inner.removeObserver(this);
}

const Gradient& GradientSourceCustomBase::gradient() const
{
    return m_inner.gradient();
}

String GradientSourceCustomBase::name() const
{
    return m_name;
}

bool GradientSourceCustomBase::dependsOn(const IGradientSource* source) const
{
    return source == this || m_inner.dependsOn(source);
}

void GradientSourceCustomBase::onGradientChanged(IGradientSource*)
{
    notifyChanged();
}

GradientSourceCustom::GradientSourceCustom(const SmartGradient& gradient, const String& name, GradientGroup* group)
    : GradientSourceCustomBase(gradient, name), m_group(group)
{
}

String GradientSourceCustom::referenceText() const
{
    return m_group ? m_group->referenceText(this) : String();
}

GradientSourcePreference::GradientSourcePreference(SmartGradient& setting, const String& name)
    : GradientSourceCustomBase(SmartGradient(&setting), name)
{
}

String GradientSourcePreference::referenceText() const
{
    return GradientGroupPreferences::instance().referenceText(this);
}

bool ResolveGradientText(const String& text, SmartGradient& target)
{
    const auto fail = [&] {
        target = SmartGradient();
        return false;
    };
    const int slash = text.Find(L'/');
    if (slash == wxNOT_FOUND)
        return fail();
    const String groupName(text.substr(0, std::size_t(slash)));
    const String rest(text.substr(std::size_t(slash) + 1));
    const std::size_t next = rest.find(L'/');
    const String memberName(next == String::npos ? rest : String(rest.substr(0, next)));
    GradientGroups& groups = GradientGroups::instance();
    const int g = groups.indexOf(groupName);
    if (g < 0)
        return fail();
    GradientGroup* group = groups.at(g);
    const int m = group->indexOf(memberName);
    if (m < 0)
        return fail();
    target.setSource(group->at(m));
    return true;
}

void AddPreferenceGradient(SmartGradient& gradient, const String& name)
{
    GradientGroupPreferences::instance().add(new GradientSourcePreference(gradient, name));
}

} // namespace orvo::gui::wx
