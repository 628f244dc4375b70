#pragma once
// Smart colours: a colour value that may follow a source (a named colour, a system colour, a
// theme preference, a tint of two sources or another smart colour) and tells its own
// observers when the value really changes. A colour is written as a literal ("#RRGGBB",
// "#AARRGGBB") or as a reference "Group/Member". GUI thread only.

#include <wx/colour.h>
#include <wx/settings.h>

#include <list>
#include <memory>
#include <vector>

#include "orvo/orvo_colourrgba.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_string.h"

namespace orvo {
class Archive;
}

namespace orvo::gui::wx {

class IColourObserver;

class IColourSource
{
public:
    virtual ~IColourSource();
    virtual void addObserver(IColourObserver* observer) = 0;
    virtual void removeObserver(IColourObserver* observer) = 0;
    virtual void colour(ColourRgba& out) const = 0;
    virtual String name() const = 0;
    /// The text that resolves back to this source.
    virtual String referenceText() const = 0;
    /// True when the source is this one or is reached through what this one follows.
    virtual bool dependsOn(const IColourSource* source) const = 0;
    /// The source this one follows, or null.
    virtual IColourSource* source() const = 0;
};

class IColourObserver
{
public:
    virtual ~IColourObserver();
    virtual void onColourChanged(IColourSource* changed) = 0;
    /// The old source goes away; the replacement (possibly null) takes its place.
    virtual void onColourSourceReplaced(IColourSource* old, IColourSource* replacement);
};

/// The observer list every source has: the newest observer hears first, and an observer may
/// remove itself while it is being told.
class SmartColourBase : public IColourSource
{
public:
    SmartColourBase() = default;
    SmartColourBase(const SmartColourBase&) : SmartColourBase() {}
    SmartColourBase& operator=(const SmartColourBase&) = delete;
    ~SmartColourBase() override;

    void addObserver(IColourObserver* observer) override;
    void removeObserver(IColourObserver* observer) override;
    std::size_t observerCount() const;

protected:
    void notifyObservers();
    void notifySourceReplaced(IColourSource* replacement);

private:
    struct Node
    {
        IColourObserver* observer;
        Node* next;
    };
    Node* m_head = nullptr;
};

class ColourSourceStatic : public SmartColourBase
{
public:
    ColourSourceStatic(const String& name, ColourRgba colour) : m_colour(colour), m_name(name) {}
    ~ColourSourceStatic() override;
    void colour(ColourRgba& out) const override;
    String name() const override;
    String referenceText() const override;
    bool dependsOn(const IColourSource* source) const override;
    IColourSource* source() const override;

private:
    ColourRgba m_colour;
    String m_name;
};

class ColourSourceSystem : public SmartColourBase
{
public:
    ColourSourceSystem(int index, const String& name) : m_index(index), m_name(name) {}
    ~ColourSourceSystem() override;
    /// The override when one is set (alpha not 0), else the system's colour.
    void colour(ColourRgba& out) const override;
    String name() const override;
    String referenceText() const override;
    bool dependsOn(const IColourSource* source) const override;
    IColourSource* source() const override;
    /// Nothing is notified.
    void setOverride(ColourRgba colour)
    {
        m_override = colour;
    }
    int index() const
    {
        return m_index;
    }
    /// Tells every follower (the system colours changed).
    void changed()
    {
        notifyObservers();
    }

private:
    int m_index;
    String m_name;
    ColourRgba m_override{0, 0, 0, 0};
};

class InvalidColourSource : public SmartColourBase
{
public:
    static InvalidColourSource& instance();
    void colour(ColourRgba& out) const override;
    String name() const override;
    String referenceText() const override;
    bool dependsOn(const IColourSource* source) const override;
    IColourSource* source() const override;
};

class CircularReferenceError : public NonFatalException
{
public:
    CircularReferenceError();
    /// The text is shown as it is (already translated).
    explicit CircularReferenceError(const String& text);
};

class SmartColour : public SmartColourBase, public IColourObserver
{
public:
    /// Follows the invalid source, which is also the default; opaque black.
    SmartColour();
    SmartColour(ColourRgba colour);
    SmartColour(const wxColour& colour);
    /// Follows the source, which is also the default; null gives the default construction.
    SmartColour(IColourSource* source);
    /// Follows the System member of a toolkit system colour index.
    SmartColour(int systemIndex);
    SmartColour(wxSystemColour systemIndex) : SmartColour(int(systemIndex)) {}
    explicit SmartColour(const String& text);
    explicit SmartColour(const char* text);
    explicit SmartColour(const wchar_t* text) : SmartColour(String(text)) {}
    SmartColour(const SmartColour& other);
    SmartColour& operator=(const SmartColour& other);
    /// Everything that follows this colour follows its source from now on.
    ~SmartColour() override;

    static SmartColour fromText(const String& text);

    ColourRgba colour() const
    {
        return m_value;
    }
    wxColour toWxColour() const;
    void setValue(ColourRgba colour);
    /// Leaves the source and takes the value.
    void setColour(ColourRgba colour);
    /// Throws CircularReferenceError when the source follows this colour.
    void setSource(IColourSource* source);
    void setDefaultSource(IColourSource* source);
    void makeDefault();
    void resetToDefault();
    bool isDefault() const;
    void assign(const SmartColour& other);
    void assignDefault(const SmartColour& other);
    bool operator==(const SmartColour& other) const;
    /// A literal sets the value and the default value; anything else is resolved.
    bool setFromText(const String& text);
    void setTint(IColourSource* a, double fraction, IColourSource* b);
    void setTintAsDefault(IColourSource* a, double fraction, IColourSource* b);
    void setSourceViaPreference(IColourSource* source);
    void setSourceAsDefault(IColourSource* source);
    /// The attribute "value": the reference text, or the literal of a fixed colour.
    void serialize(Archive& archive);

    IColourSource* defaultSource() const
    {
        return m_defaultSource;
    }
    ColourRgba defaultValue() const
    {
        return m_defaultValue;
    }
    bool isValid() const
    {
        return m_source != &InvalidColourSource::instance();
    }

    void colour(ColourRgba& out) const override;
    String name() const override;
    String referenceText() const override;
    bool dependsOn(const IColourSource* source) const override;
    IColourSource* source() const override;
    void onColourChanged(IColourSource* changed) override;
    void onColourSourceReplaced(IColourSource* old, IColourSource* replacement) override;

private:
    struct Bare
    {
    };
    explicit SmartColour(Bare) {}

    ColourRgba m_value{0, 0, 0, 255};
    IColourSource* m_source = nullptr;
    ColourRgba m_defaultValue{0, 0, 0, 255};
    IColourSource* m_defaultSource = nullptr;
};

/// A source that follows an inner colour under a name of its own.
class ColourSourceCustomBase : public SmartColourBase, public IColourObserver
{
public:
    ColourSourceCustomBase(IColourSource* inner, const String& name);
    ~ColourSourceCustomBase() override;
    void colour(ColourRgba& out) const override;
    String name() const override;
    bool dependsOn(const IColourSource* source) const override;
    IColourSource* source() const override;
    void onColourChanged(IColourSource* changed) override;
    /// Replacements are ignored.
    void onColourSourceReplaced(IColourSource* old, IColourSource* replacement) override;
    const SmartColour& inner() const
    {
        return m_inner;
    }

private:
    SmartColour m_inner;
    String m_name;
};

class ColourSourcePreference : public ColourSourceCustomBase
{
public:
    using ColourSourceCustomBase::ColourSourceCustomBase;
    String referenceText() const override;
};

/// A mix of two sources, owned by the colours that follow it: it deletes itself when the last
/// of them goes.
class ColourSourceTint : public SmartColourBase, public IColourObserver
{
public:
    ColourSourceTint(double fraction, IColourSource* a, IColourSource* b);
    ~ColourSourceTint() override;
    void addObserver(IColourObserver* observer) override;
    void removeObserver(IColourObserver* observer) override;
    void colour(ColourRgba& out) const override;
    String name() const override;
    String referenceText() const override;
    bool dependsOn(const IColourSource* source) const override;
    IColourSource* source() const override;
    void onColourChanged(IColourSource* changed) override;
    void onColourSourceReplaced(IColourSource* old, IColourSource* replacement) override;

private:
    void recompute();

    ColourRgba m_cached{0, 0, 0, 255};
    IColourSource* m_a;
    IColourSource* m_b;
    float m_fraction;
    int m_observers = 0;
};

/// Registers one observer with many sources and unregisters it from all of them at once.
class ColourObserverList
{
public:
    explicit ColourObserverList(IColourObserver* observer) : m_observer(observer) {}
    ~ColourObserverList();
    ColourObserverList(const ColourObserverList&) = delete;
    ColourObserverList& operator=(const ColourObserverList&) = delete;
    void add(IColourSource* source);
    void clear();

private:
    IColourObserver* m_observer;
    std::vector<IColourSource*> m_sources;
};

/// The same over copies of smart colours, which it keeps.
class SmartColourObserverList
{
public:
    explicit SmartColourObserverList(IColourObserver* observer) : m_observer(observer) {}
    ~SmartColourObserverList();
    SmartColourObserverList(const SmartColourObserverList&) = delete;
    SmartColourObserverList& operator=(const SmartColourObserverList&) = delete;
    /// The kept copy, which the observer follows.
    SmartColour& add(const SmartColour& colour);
    void clear();

private:
    IColourObserver* m_observer;
    std::list<SmartColour> m_colours;
};

/// Resolves a colour text into the target; false (and the invalid colour) when it fails.
bool ResolveColourText(const String& text, SmartColour& target);
/// The current colour of the System member (dark-theme overrides included).
wxColour GetSystemColour(int index);
wxColour BlendSystemColours(int a, int b, double t);
SmartColour TintColour(IColourSource* a, double t, IColourSource* b);
SmartColour SystemTintColour(int a, double t, int b);
SmartColour PreferenceColour(const String& name);
/// The first Named member of exactly that colour, else the invalid source.
IColourSource* NamedSourceForColour(ColourRgba colour);
wxColour NamedWxColour(const String& name);
void SetSystemColourOverride(int index, ColourRgba colour);
ColourRgba MixColours(ColourRgba a, ColourRgba b, double t);
ColourRgba ToRgba(const wxColour& colour);

} // namespace orvo::gui::wx
