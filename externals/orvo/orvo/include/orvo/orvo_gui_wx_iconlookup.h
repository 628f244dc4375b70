#pragma once
// Finding embedded art by file name: multi-density PNG sets ("history.png"), single-density
// "__" names and the dark-theme variants ("dark-" + name).

#include <string>

#include "orvo/orvo_gui_wx_icon.h"

namespace orvo {
struct EmbeddedResource;
}

namespace orvo::gui::wx {

/// The icon of a stored name (or its "__" single-density form), named resultName; empty when
/// neither is stored.
Icon FindIconSource(const std::string& name, const std::string& resultName);
/// FindIconSource, logging "FindPng: Resource not found: " for the first 1024 misses of a run.
Icon FindPng(const std::string& name);
Icon FindPng(const String& name);
/// The icon for the current theme: the dark variant, or the light one with its lightness
/// inverted while dark, or the plain icon in the light theme.
Icon FindThemedPng(const std::string& name);
Icon FindThemedPng(const String& name);
/// FindThemedPng, or a 16 x 16 stand-in of one filled SVG path in the button text colour when
/// the program carries no art of that name.
Icon FindThemedPngOr(const std::string& name, const char* fallbackPath);
/// The 100 % pixels of a name; "_png" at the end stands for ".png".
wxBitmap PngBitmap(const std::string& name);
/// The best entry for the scale: the first stored scale at least as large, else the largest.
const EmbeddedResource* FindResourceEntry(const std::string& type, const std::string& name, int scale);
/// Misses logged so far in this run.
int FindPngWarningCount();

} // namespace orvo::gui::wx
