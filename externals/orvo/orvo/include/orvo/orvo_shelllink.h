#pragma once
// A shortcut file with its target location and description. Here it is a desktop entry of type
// Link (URL=file:///..., Comment=description), which the desktop's file managers open.

#include <memory>
#include <string>

#include "orvo/orvo_shellpath.h"

namespace orvo {

class ShellLink
{
public:
    ShellLink();
    ShellLink(const ShellLink& other);
    ShellLink& operator=(const ShellLink& other);
    ~ShellLink();

    /// False when the target has no location or the file cannot be written (an old file stays).
    bool save(const String& linkFile);
    /// False, leaving the link unchanged, when the file is unreadable or its target does not resolve.
    bool load(const String& linkFile);

    ShellPath target() const;
    void setTarget(const ShellPath& target);
    String description() const;
    void setDescription(const String& description);
    String linkFile() const;

    /// Reads the target text and the description of a link file's bytes; false when it is none.
    static bool parse(const std::string& bytes, String& target, String& description);

private:
    struct Private;
    std::unique_ptr<Private> m_d;
};

} // namespace orvo
