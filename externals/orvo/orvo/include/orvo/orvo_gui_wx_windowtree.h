#pragma once
// Delivering one event to every window of a tree exactly once, children before their parent,
// without propagation to parents (the settings-changed broadcast).

class wxEvent;
class wxWindow;

namespace orvo::gui::wx {

/// Nothing happens for a null window.
void sendToWindowTree(wxWindow* window, wxEvent& event);

} // namespace orvo::gui::wx
