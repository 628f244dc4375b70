#pragma once
// Keeps an editor in step with a typed property in both directions: the property's valueChanged
// puts the value into the editor (or shows that several values are selected), and the editor's
// change signal sets the property. Both sides are watched, so either may go first.

#include <functional>
#include <type_traits>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_string.h"

namespace orvo {

/// The hint a text editor shows for a multiple selection whose values differ: "{Multiple}".
String multipleValueHint();

template <class P, class Editor>
class PropertyEditorUpdater
{
public:
    using Value = typename P::Value;
    using Put = std::function<void(Editor&, const Value&)>;
    using ShowMultiple = std::function<void(Editor&)>;

    /// Connects the updater to the property's valueChanged and puts the current state into the
    /// editor at once. The editor must be a GuardedObject.
    static void connect(P* property, Editor* editor, Put put, ShowMultiple showMultiple)
    {
        static_assert(std::is_base_of_v<GuardedObject, Editor>, "editors are watched through guarded pointers");
        auto update = [p = GuardedPtr<P>(property), e = GuardedPtr<Editor>(editor), put, showMultiple] {
            P* prop = p.get();
            Editor* ed = e.get();
            if (prop == nullptr || ed == nullptr || prop->isExpired())
                return;
            if (prop->isUniform())
                put(*ed, prop->value());
            else
                showMultiple(*ed);
        };
        property->valueChanged.connect([update](const Value&) { update(); });
        update();
    }

    /// The slot for the editor's change signal.
    static std::function<void(const Value&)> setter(P* property)
    {
        return [p = GuardedPtr<P>(property)](const Value& v) {
            if (P* prop = p.get())
                prop->setValue(v);
        };
    }
};

} // namespace orvo
