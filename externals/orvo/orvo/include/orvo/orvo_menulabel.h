#pragma once
// The texts a menu or tool label carries: "Save &As...\tCtrl-Shift-S" holds a mnemonic marker
// (a single ampersand; two stand for one literal ampersand) and, after a tab, an accelerator.

#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

/// The label up to its first tab without mnemonic markers; "&&" yields "&".
String PlainLabel(const String& label);
/// The text after the first tab; false when the label has no tab.
bool LabelAcceleratorPart(const String& label, String& out);
/// The plain label, then " (" accelerator ")" when both are non-empty.
String ToolLabel(const String& plainLabel, const String& acceleratorText);
/// A tab and the accelerator text, or nothing without an accelerator.
String MenuAcceleratorText(const String& acceleratorText);
/// The display position of the mnemonic character, or -1.
int MnemonicIndex(const String& label);

} // namespace orvo::gui::wx
