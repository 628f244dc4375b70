#include "orvo/orvo_gui_wx_smartcolour.h"

#include "orvo/orvo_archive.h"
#include "orvo/orvo_gui_wx_colourgroup.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_stringarg.h"

#include <wx/settings.h>

namespace orvo::gui::wx {

namespace {

constexpr ColourRgba kOpaqueBlack{0, 0, 0, 255};

ColourRgba colourOf(const IColourSource* source)
{
    ColourRgba c = kOpaqueBlack;
    if (source)
        source->colour(c);
    return c;
}

std::uint8_t mixChannel(std::uint8_t a, std::uint8_t b, double t)
{
    return static_cast<std::uint8_t>(int(a + (int(b) - int(a)) * t));
}

std::vector<String> slashPieces(const String& text)
{
    std::vector<String> pieces;
    String piece;
    for (wchar_t ch : text)
    {
        if (ch == L'/')
        {
            if (!piece.empty())
                pieces.push_back(piece);
            piece.clear();
        }
        else
        {
            piece += ch;
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

} // namespace

IColourSource::~IColourSource() = default;

IColourObserver::~IColourObserver() = default;

void IColourObserver::onColourSourceReplaced(IColourSource*, IColourSource*)
{
}

SmartColourBase::~SmartColourBase()
{
    while (m_head)
    {
        Node* next = m_head->next;
        delete m_head;
        m_head = next;
    }
}

void SmartColourBase::addObserver(IColourObserver* observer)
{
    m_head = new Node{observer, m_head};
}

void SmartColourBase::removeObserver(IColourObserver* observer)
{
    Node** link = &m_head;
    while (*link)
    {
        if ((*link)->observer == observer)
        {
            Node* gone = *link;
            *link = gone->next;
            delete gone;
        }
        else
        {
            link = &(*link)->next;
        }
    }
}

std::size_t SmartColourBase::observerCount() const
{
    std::size_t n = 0;
    for (const Node* node = m_head; node; node = node->next)
        ++n;
    return n;
}

void SmartColourBase::notifyObservers()
{
    for (Node* node = m_head; node;)
    {
        Node* next = node->next;
        node->observer->onColourChanged(this);
        node = next;
    }
}

void SmartColourBase::notifySourceReplaced(IColourSource* replacement)
{
    for (Node* node = m_head; node;)
    {
        Node* next = node->next;
        node->observer->onColourSourceReplaced(this, replacement);
        node = next;
    }
}

ColourSourceStatic::~ColourSourceStatic()
{
    notifySourceReplaced(nullptr);
}

void ColourSourceStatic::colour(ColourRgba& out) const
{
    out = m_colour;
}

String ColourSourceStatic::name() const
{
    return m_name;
}

String ColourSourceStatic::referenceText() const
{
    return String(L"Named/") + m_name;
}

bool ColourSourceStatic::dependsOn(const IColourSource* source) const
{
    return source == this;
}

IColourSource* ColourSourceStatic::source() const
{
    return nullptr;
}

ColourSourceSystem::~ColourSourceSystem()
{
    notifySourceReplaced(nullptr);
}

void ColourSourceSystem::colour(ColourRgba& out) const
{
    out = m_override.alpha != 0 ? m_override : ToRgba(wxSystemSettings::GetColour(wxSystemColour(m_index)));
}

String ColourSourceSystem::name() const
{
    return m_name;
}

String ColourSourceSystem::referenceText() const
{
    return String(L"System/") + m_name;
}

bool ColourSourceSystem::dependsOn(const IColourSource* source) const
{
    return source == this;
}

IColourSource* ColourSourceSystem::source() const
{
    return nullptr;
}

InvalidColourSource& InvalidColourSource::instance()
{
    static InvalidColourSource invalid;
    return invalid;
}

void InvalidColourSource::colour(ColourRgba& out) const
{
    out = kOpaqueBlack;
}

String InvalidColourSource::name() const
{
    return String();
}

String InvalidColourSource::referenceText() const
{
    return String();
}

bool InvalidColourSource::dependsOn(const IColourSource* source) const
{
    return source == this;
}

IColourSource* InvalidColourSource::source() const
{
    return nullptr;
}

CircularReferenceError::CircularReferenceError()
    : NonFatalException(translate(L"SmartColour: Circular reference detected."))
{
}

CircularReferenceError::CircularReferenceError(const String& text) : NonFatalException(text)
{
}

SmartColour::SmartColour() : SmartColour(static_cast<IColourSource*>(&InvalidColourSource::instance()))
{
}

SmartColour::SmartColour(ColourRgba colour) : m_value(colour), m_defaultValue(colour)
{
}

SmartColour::SmartColour(const wxColour& colour) : SmartColour(ToRgba(colour))
{
}

SmartColour::SmartColour(IColourSource* source)
{
    if (!source)
        source = &InvalidColourSource::instance();
    m_source = source;
    m_defaultSource = source;
    source->addObserver(this);
    m_value = colourOf(source);
    m_defaultValue = m_value;
}

SmartColour::SmartColour(int systemIndex) : SmartColour(SystemColourGroup().at(systemIndex))
{
}

SmartColour::SmartColour(const String& text)
{
    setFromText(text);
}

SmartColour::SmartColour(const char* text) : SmartColour(FromUtf8(text ? text : ""))
{
}

SmartColour::SmartColour(const SmartColour& other) : SmartColourBase()
{
    assign(other);
    assignDefault(other);
}

SmartColour& SmartColour::operator=(const SmartColour& other)
{
    assign(other);
    return *this;
}

SmartColour::~SmartColour()
{
    notifySourceReplaced(m_source);
    if (m_defaultSource && m_defaultSource != m_source)
        m_defaultSource->removeObserver(this);
    if (m_source)
        m_source->removeObserver(this);
}

SmartColour SmartColour::fromText(const String& text)
{
    SmartColour c;
    ResolveColourText(text, c);
    return c;
}

wxColour SmartColour::toWxColour() const
{
    return wxColour(m_value.red, m_value.green, m_value.blue, m_value.alpha);
}

void SmartColour::setValue(ColourRgba colour)
{
    if (colour == m_value)
        return;
    m_value = colour;
    notifyObservers();
}

void SmartColour::setColour(ColourRgba colour)
{
    if (m_source && m_source != m_defaultSource)
        m_source->removeObserver(this);
    m_source = nullptr;
    setValue(colour);
}

void SmartColour::setSource(IColourSource* source)
{
    if (source == m_source)
        return;
    if (source && source->dependsOn(this))
        throw CircularReferenceError();
    if (m_source && m_source != m_defaultSource)
        m_source->removeObserver(this);
    m_source = source;
    if (!source)
        return;
    if (source != m_defaultSource && source != this)
        source->addObserver(this);
    setValue(colourOf(source));
}

void SmartColour::setDefaultSource(IColourSource* source)
{
    if (m_defaultSource && m_defaultSource != m_source)
    {
        if (source == m_defaultSource)
            return;
        m_defaultSource->removeObserver(this);
    }
    m_defaultSource = source;
    if (!source)
        return;
    if (source != m_source && source != this)
        source->addObserver(this);
    m_defaultValue = colourOf(source);
}

void SmartColour::makeDefault()
{
    if (m_defaultSource && m_defaultSource != m_source)
        m_defaultSource->removeObserver(this);
    m_defaultSource = m_source;
    m_defaultValue = m_value;
}

void SmartColour::resetToDefault()
{
    if (m_source && m_source == m_defaultSource)
        return;
    if (m_source)
        m_source->removeObserver(this);
    IColourSource* next = m_defaultSource == &InvalidColourSource::instance() ? nullptr : m_defaultSource;
    m_source = next;
    m_value = next ? colourOf(next) : m_defaultValue;
    notifyObservers();
}

bool SmartColour::isDefault() const
{
    if (m_source)
        return m_source == m_defaultSource;
    if (m_defaultSource)
        return false;
    return m_value == m_defaultValue;
}

void SmartColour::assign(const SmartColour& other)
{
    if (&other == this)
        return;
    setSource(other.m_source);
    setValue(other.m_value);
}

void SmartColour::assignDefault(const SmartColour& other)
{
    if (&other == this)
        return;
    setDefaultSource(other.m_defaultSource);
    m_defaultValue = other.m_defaultValue;
}

bool SmartColour::operator==(const SmartColour& other) const
{
    if (m_source)
        return m_source == other.m_source;
    return !other.m_source && m_value == other.m_value;
}

bool SmartColour::setFromText(const String& text)
{
    ColourRgba parsed = kOpaqueBlack;
    if (ParseColour(text, parsed))
    {
        setColour(parsed);
        m_defaultValue = parsed;
        return true;
    }
    return ResolveColourText(text, *this);
}

void SmartColour::setTint(IColourSource* a, double fraction, IColourSource* b)
{
    auto* tint = new ColourSourceTint(fraction, a, b);
    try
    {
        setSource(tint);
    }
    catch (...)
    {
        delete tint;
        throw;
    }
}

void SmartColour::setTintAsDefault(IColourSource* a, double fraction, IColourSource* b)
{
    setTint(a, fraction, b);
    makeDefault();
}

void SmartColour::setSourceViaPreference(IColourSource* source)
{
    IColourSource* preference = PreferencesColourGroup().findBySource(source);
    setSource(preference ? preference : source);
    makeDefault();
}

void SmartColour::setSourceAsDefault(IColourSource* source)
{
    setSource(source);
    makeDefault();
}

void SmartColour::serialize(Archive& archive)
{
    String text;
    if (archive.isStoring())
        text = referenceText();
    archive.serializeAttribute(L"value", text);
    if (archive.isLoading())
        ResolveColourText(text, *this);
}

void SmartColour::colour(ColourRgba& out) const
{
    out = m_value;
}

String SmartColour::name() const
{
    return m_source ? m_source->name() : FormatHtmlColour(m_value);
}

String SmartColour::referenceText() const
{
    return m_source ? m_source->referenceText() : FormatHtmlColour(m_value);
}

bool SmartColour::dependsOn(const IColourSource* source) const
{
    return source == this || (m_source && m_source->dependsOn(source));
}

IColourSource* SmartColour::source() const
{
    return m_source;
}

void SmartColour::onColourChanged(IColourSource* changed)
{
    if (changed == m_source && m_source)
        setValue(colourOf(m_source));
}

void SmartColour::onColourSourceReplaced(IColourSource* old, IColourSource* replacement)
{
    const bool wasDefault = old == m_defaultSource;
    if (old == m_source)
    {
        // The old source is going away: it must not be told anything any more.
        if (m_source != m_defaultSource)
            m_source->removeObserver(this);
        m_source = nullptr;
        setSource(replacement);
    }
    if (wasDefault)
    {
        if (m_defaultSource != m_source)
            m_defaultSource->removeObserver(this);
        m_defaultSource = nullptr;
        setDefaultSource(replacement);
    }
}

ColourSourceCustomBase::ColourSourceCustomBase(IColourSource* inner, const String& name)
    : m_inner(inner), m_name(name)
{
    m_inner.addObserver(this);
}

ColourSourceCustomBase::~ColourSourceCustomBase()
{
    m_inner.removeObserver(this);
    notifySourceReplaced(nullptr);
}

void ColourSourceCustomBase::colour(ColourRgba& out) const
{
    out = m_inner.colour();
}

String ColourSourceCustomBase::name() const
{
    return m_name;
}

bool ColourSourceCustomBase::dependsOn(const IColourSource* source) const
{
    return source == this || m_inner.dependsOn(source);
}

IColourSource* ColourSourceCustomBase::source() const
{
    return m_inner.source();
}

void ColourSourceCustomBase::onColourChanged(IColourSource* changed)
{
    if (changed == &m_inner)
        notifyObservers();
}

void ColourSourceCustomBase::onColourSourceReplaced(IColourSource*, IColourSource*)
{
}

String ColourSourcePreference::referenceText() const
{
    return String(L"Preferences/") + name();
}

ColourSourceTint::ColourSourceTint(double fraction, IColourSource* a, IColourSource* b)
    : m_a(a), m_b(b), m_fraction(static_cast<float>(fraction))
{
    if (m_a)
        m_a->addObserver(this);
    if (m_b)
        m_b->addObserver(this);
    recompute();
}

ColourSourceTint::~ColourSourceTint()
{
    if (m_a)
        m_a->removeObserver(this);
    if (m_b)
        m_b->removeObserver(this);
}

void ColourSourceTint::addObserver(IColourObserver* observer)
{
    SmartColourBase::addObserver(observer);
    ++m_observers;
}

void ColourSourceTint::removeObserver(IColourObserver* observer)
{
    SmartColourBase::removeObserver(observer);
    if (--m_observers == 0)
        delete this;
}

void ColourSourceTint::colour(ColourRgba& out) const
{
    out = m_cached;
}

String ColourSourceTint::name() const
{
    return String(L"tint(%0, %1, %2)")
        .arg(m_a ? m_a->name() : String())
        .arg(m_b ? m_b->name() : String())
        .arg(double(m_fraction), 'f', 2)
        .str();
}

String ColourSourceTint::referenceText() const
{
    return String(L"tint(%0, %1, %2)")
        .arg(m_a ? m_a->referenceText() : String())
        .arg(m_b ? m_b->referenceText() : String())
        .arg(double(m_fraction), 'f', 2)
        .str();
}

bool ColourSourceTint::dependsOn(const IColourSource* source) const
{
    return source == this || (m_a && m_a->dependsOn(source)) || (m_b && m_b->dependsOn(source));
}

IColourSource* ColourSourceTint::source() const
{
    return nullptr;
}

void ColourSourceTint::onColourChanged(IColourSource*)
{
    recompute();
}

void ColourSourceTint::onColourSourceReplaced(IColourSource* old, IColourSource* replacement)
{
    if (old == m_a)
    {
        if (m_a != m_b)
            m_a->removeObserver(this);
        m_a = replacement;
        if (replacement && replacement != m_b)
            replacement->addObserver(this);
    }
    else if (old == m_b)
    {
        if (m_b != m_a)
            m_b->removeObserver(this);
        m_b = replacement;
        if (replacement && replacement != m_a)
            replacement->addObserver(this);
    }
}

void ColourSourceTint::recompute()
{
    const ColourRgba a = colourOf(m_a);
    const ColourRgba b = colourOf(m_b);
    const ColourRgba c = MixColours(a, b, double(m_fraction));
    if (c == m_cached)
        return;
    m_cached = c;
    notifyObservers();
}

ColourObserverList::~ColourObserverList()
{
    clear();
}

void ColourObserverList::add(IColourSource* source)
{
    if (!source)
        return;
    source->addObserver(m_observer);
    m_sources.push_back(source);
}

void ColourObserverList::clear()
{
    for (IColourSource* source : m_sources)
        source->removeObserver(m_observer);
    m_sources.clear();
}

SmartColourObserverList::~SmartColourObserverList()
{
    clear();
}

SmartColour& SmartColourObserverList::add(const SmartColour& colour)
{
    SmartColour& kept = m_colours.emplace_back(colour);
    kept.addObserver(m_observer);
    return kept;
}

void SmartColourObserverList::clear()
{
    for (SmartColour& colour : m_colours)
        colour.removeObserver(m_observer);
    m_colours.clear();
}

bool ResolveColourText(const String& text, SmartColour& target)
{
    if (!text.empty() && (text[0] == L'#' || text.find(L',') != String::npos))
    {
        ColourRgba parsed = kOpaqueBlack;
        if (ParseColour(text, parsed))
        {
            target.setColour(parsed);
            return true;
        }
    }
    else if (!text.empty())
    {
        const std::vector<String> pieces = slashPieces(text);
        ColourGroupRegistry& registry = ColourGroupRegistry::instance();
        if (pieces.size() == 2)
        {
            if (ColourGroup* group = registry.find(pieces[0]))
                if (IColourSource* member = group->find(pieces[1]))
                {
                    target.setSource(member);
                    return true;
                }
        }
        else
        {
            for (int i = 0; i < registry.count(); ++i)
                if (IColourSource* member = registry.at(i)->find(text))
                {
                    target.setSource(member);
                    return true;
                }
        }
    }
    target.assign(SmartColour());
    return false;
}

wxColour GetSystemColour(int index)
{
    const ColourRgba c = colourOf(SystemColourGroup().at(index));
    return wxColour(c.red, c.green, c.blue, c.alpha);
}

wxColour BlendSystemColours(int a, int b, double t)
{
    return BlendColours(GetSystemColour(a), GetSystemColour(b), t);
}

SmartColour TintColour(IColourSource* a, double t, IColourSource* b)
{
    SmartColour result(ColourRgba{0, 0, 0, 255});
    result.setTint(a, t, b);
    return result;
}

SmartColour SystemTintColour(int a, double t, int b)
{
    SmartColour first(a);
    SmartColour second(b);
    return TintColour(&first, t, &second);
}

SmartColour PreferenceColour(const String& name)
{
    if (IColourSource* source = PreferencesColourGroup().find(name))
        return SmartColour(source);
    return SmartColour();
}

IColourSource* NamedSourceForColour(ColourRgba colour)
{
    ColourGroupStatic& named = NamedColourGroup();
    const int index = named.indexOfColour(colour);
    return index < 0 ? static_cast<IColourSource*>(&InvalidColourSource::instance()) : named.at(index);
}

wxColour NamedWxColour(const String& name)
{
    return NamedColourGroup().wxColourOf(name);
}

void SetSystemColourOverride(int index, ColourRgba colour)
{
    if (ColourSourceSystem* member = SystemColourGroup().member(index))
        member->setOverride(colour);
}

ColourRgba MixColours(ColourRgba a, ColourRgba b, double t)
{
    return ColourRgba{mixChannel(a.red, b.red, t), mixChannel(a.green, b.green, t), mixChannel(a.blue, b.blue, t),
                      mixChannel(a.alpha, b.alpha, t)};
}

ColourRgba ToRgba(const wxColour& colour)
{
    if (!colour.IsOk())
        return kOpaqueBlack;
    return ColourRgba{colour.Red(), colour.Green(), colour.Blue(), colour.Alpha()};
}

} // namespace orvo::gui::wx
