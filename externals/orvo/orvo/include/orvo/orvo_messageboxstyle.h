#pragma once
// What a message box of a toolkit style word shows, decided without a window: its buttons in
// order with the default one, the art file of its icon, the level and prefix of its log line,
// the caption rule, and the heading that a message may carry in its first line.

#include <string>
#include <vector>

#include "orvo/orvo_logging.h"
#include "orvo/orvo_string.h"

namespace orvo::gui::wx::msgbox {

struct StyleButton
{
    int id;
    bool isDefault;
    friend bool operator==(const StyleButton&, const StyleButton&) = default;
};

/// One button per style bit (Yes, OK, No, Cancel, Apply, Close, Help, Forward, Back, Reset,
/// More, Setup in this order); No and Cancel are the default with their default bits.
std::vector<StyleButton> StyleButtons(unsigned style);
/// The embedded art of the box's icon ("question.48x48.png" ...); empty for wxICON_NONE.
std::string StyleIconName(unsigned style);

struct StyleLogLine
{
    logging::Level level;
    const wchar_t* prefix;
};
/// Error before warning before plain message.
StyleLogLine StyleLog(unsigned style);

/// An empty caption becomes the title; one that does not contain the title gets " - " and it.
String BoxCaption(const String& caption, const String& title);

/// A message whose first line break starts a blank line carries that first line as its
/// heading; false (and the whole message as body) otherwise.
bool SplitHeading(const String& message, String& heading, String& body);

} // namespace orvo::gui::wx::msgbox
