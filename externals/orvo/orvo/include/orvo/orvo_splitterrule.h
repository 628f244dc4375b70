#pragma once
// The rule two panes share a length by, shared by the splitter window and the splitter sizer:
// the sash position pair (first, second), each -1 when not fixed, picks halves, a fixed first
// pane, a fixed second pane or a proportion. No toolkit here, so the rule is tested bare.

#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

struct SplitterLengths
{
    int available = 0; ///< d: the length both panes share (at least 2)
    int first = 0;     ///< l: the first pane's length, where the sash starts
    int second = 0;    ///< the second pane's length
};

/// `total` is the client length along the axis; min1 and min2 already include the minimum pane
/// size. When both minimum lengths do not fit, each pane gets its minimum (they overlap).
SplitterLengths SplitterSplit(int total, int gap, int first, int second, int min1, int min2);

/// A sash dragged to `position` (in and out): clamped to [0, available] and the minimum lengths,
/// then the pair is updated keeping its mode (halves become proportional).
void SplitterDrag(int& position, int available, int min1, int min2, int& first, int& second);

/// "%0,%1": 250 and -1 give "250,-1".
String SplitterStateText(int first, int second);
/// False for an empty text and for "-1,-1" (nothing to apply); missing parts stay -1.
bool ParseSplitterState(const String& text, int& first, int& second);

} // namespace orvo::gui::wx
