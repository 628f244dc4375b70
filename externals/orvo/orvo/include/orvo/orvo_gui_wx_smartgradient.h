#pragma once
// Smart gradients: a gradient that may follow a source (a named member of a gradient group or
// another smart gradient) and tells its own observers when its value really changes. A source
// is found again by its reference text "Group/Member". GUI thread only.

#include "orvo/orvo_gui_wx_gradient.h"
#include "orvo/orvo_string.h"

namespace orvo {
class Archive;
}

namespace orvo::gui::wx {

class IGradientSource;

class IGradientObserver
{
public:
    virtual ~IGradientObserver();
    virtual void onGradientChanged(IGradientSource* source);
    /// The old source goes away; the replacement (possibly null) takes its place.
    virtual void onGradientSourceReplaced(IGradientSource* old, IGradientSource* replacement);
};

class IGradientSource
{
public:
    virtual ~IGradientSource();
    virtual void addObserver(IGradientObserver* observer) = 0;
    virtual void removeObserver(IGradientObserver* observer) = 0;
    virtual const Gradient& gradient() const = 0;
    virtual String name() const = 0;
    /// Empty when the source has no group.
    virtual String referenceText() const = 0;
    /// True when the source is this one or is reached through what this one follows.
    virtual bool dependsOn(const IGradientSource* source) const = 0;
};

/// The observer list: the newest observer hears first.
class SmartGradientBase : public IGradientSource
{
public:
    SmartGradientBase() = default;
    SmartGradientBase(const SmartGradientBase&) : SmartGradientBase() {}
    SmartGradientBase& operator=(const SmartGradientBase&) = delete;
    ~SmartGradientBase() override;

    void addObserver(IGradientObserver* observer) override;
    void removeObserver(IGradientObserver* observer) override;
    std::size_t observerCount() const;

protected:
    void notifyChanged();
    void notifyReplaced(IGradientSource* replacement);

private:
    struct Node
    {
        IGradientObserver* observer;
        Node* next;
    };
    Node* m_head = nullptr;
};

class InvalidGradientSource : public SmartGradientBase
{
public:
    static InvalidGradientSource& instance();
    ~InvalidGradientSource() override;
    const Gradient& gradient() const override;
    String name() const override;
    String referenceText() const override;
    bool dependsOn(const IGradientSource* source) const override;
};

class SmartGradient : public SmartGradientBase, public IGradientObserver
{
public:
    /// Follows the invalid source, which is also the default.
    SmartGradient();
    /// Follows the source, which is also the default; null gives the default construction.
    explicit SmartGradient(IGradientSource* source);
    /// A fixed value, which is also the default.
    SmartGradient(const Gradient& gradient);
    SmartGradient(const SmartGradient& other);
    SmartGradient& operator=(const SmartGradient& other);
    /// Everything that follows this gradient follows its source from now on.
    ~SmartGradient() override;

    void assign(const SmartGradient& other);
    void assignDefault(const SmartGradient& other);
    /// Throws CircularReferenceError when the source follows this gradient.
    void setSource(IGradientSource* source);
    void setDefaultSource(IGradientSource* source);
    void makeDefault();
    void resetToDefault();
    /// Leaves the source and takes the value.
    void setGradient(const Gradient& gradient);
    bool isDefault() const;
    bool operator==(const SmartGradient& other) const;
    /// The attribute "value" for a reference, else the gradient's own form.
    void serialize(Archive& archive);

    IGradientSource* source() const
    {
        return m_source;
    }
    IGradientSource* defaultSource() const
    {
        return m_defaultSource;
    }
    const Gradient& defaultValue() const
    {
        return m_defaultValue;
    }

    const Gradient& gradient() const override;
    String name() const override;
    String referenceText() const override;
    bool dependsOn(const IGradientSource* source) const override;
    void onGradientChanged(IGradientSource* source) override;
    void onGradientSourceReplaced(IGradientSource* old, IGradientSource* replacement) override;

private:
    void setValue(const Gradient& gradient);

    Gradient m_value;
    IGradientSource* m_source = nullptr;
    Gradient m_defaultValue;
    IGradientSource* m_defaultSource = nullptr;
};

class GradientGroup;

/// A named member of a group, holding its gradient in an inner smart gradient.
class GradientSourceCustomBase : public SmartGradientBase, public IGradientObserver
{
public:
    GradientSourceCustomBase(const SmartGradient& inner, const String& name);
    ~GradientSourceCustomBase() override;
    const Gradient& gradient() const override;
    String name() const override;
    bool dependsOn(const IGradientSource* source) const override;
    void onGradientChanged(IGradientSource* source) override;
    const SmartGradient& inner() const
    {
        return m_inner;
    }

protected:
    SmartGradient m_inner;

private:
    String m_name;
};

class GradientSourceCustom : public GradientSourceCustomBase
{
public:
    /// The inner gradient is a copy of the given one (it keeps following that one's source).
    GradientSourceCustom(const SmartGradient& gradient, const String& name, GradientGroup* group);
    String referenceText() const override;

private:
    GradientGroup* m_group;
};

class GradientSourcePreference : public GradientSourceCustomBase
{
public:
    /// The inner gradient follows the given setting.
    GradientSourcePreference(SmartGradient& setting, const String& name);
    String referenceText() const override;
};

/// Resolves "Group/Member" (ignoring case) into the target; false and the invalid gradient when
/// there is no such member.
bool ResolveGradientText(const String& text, SmartGradient& target);
/// Appends a member that follows the setting to the "Preferences" group.
void AddPreferenceGradient(SmartGradient& gradient, const String& name = String());

} // namespace orvo::gui::wx
