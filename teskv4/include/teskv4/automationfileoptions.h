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
/// Automation calls running now (nested calls count each); the word means something only above 0.
extern std::uint32_t automationCallCount;

/// The options prompts answer by: the word while an automation call runs, else none.
inline std::uint32_t automationFileOptionsInForce()
{
    return automationCallCount > 0 ? automationFileOptions : 0;
}

/// Counts one automation call for as long as it runs, on every way out.
class AutomationCallScope
{
public:
    AutomationCallScope()
    {
        ++automationCallCount;
    }
    ~AutomationCallScope()
    {
        --automationCallCount;
    }
    AutomationCallScope(const AutomationCallScope&) = delete;
    AutomationCallScope& operator=(const AutomationCallScope&) = delete;
};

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
