#include "orvo/orvo_codeeditor.h"

#include <filesystem>
#include <system_error>

#include "orvo/platform/spawn.h"

namespace orvo {

String FindCodeEditor()
{
    try {
        return FromUtf8(platform::findProgramOnPath("code"));
    } catch (...) {
        return String();
    }
}

bool OpenInCodeEditor(const String& path, int line)
{
    const String editor = FindCodeEditor();
    std::error_code ec;
    if (editor.empty() || !std::filesystem::exists(ToUtf8(editor), ec))
        return false;
    std::string target = ToUtf8(path);
    if (line >= 0)
        target += ":" + std::to_string(line);
    return platform::spawnDetached(ToUtf8(editor), {"-g", target});
}

} // namespace orvo
