#pragma once
// How prompts answer while an automation call runs: one process-wide word of file options, set
// for the duration of each automation call. Used on the GUI thread only.

#include <cstdint>

enum AutomationFileOption : std::uint32_t {
    OverwriteAllow = 1,
    OverwriteSilent = 2,
    SaveModifiedDiscard = 4,
    SaveModifiedPrompt = 8,
};

/// The options of a call made without a file-options object.
constexpr std::uint32_t DefaultAutomationFileOptions = OverwriteSilent | SaveModifiedDiscard;

extern std::uint32_t automationFileOptions;

/// Stores the call's options and puts the earlier value back on every way out.
class AutomationFileOptionsScope
{
public:
    explicit AutomationFileOptionsScope(std::uint32_t options) : m_saved(automationFileOptions)
    {
        automationFileOptions = options;
    }
    ~AutomationFileOptionsScope()
    {
        automationFileOptions = m_saved;
    }
    AutomationFileOptionsScope(const AutomationFileOptionsScope&) = delete;
    AutomationFileOptionsScope& operator=(const AutomationFileOptionsScope&) = delete;

private:
    std::uint32_t m_saved;
};
