#pragma once
// The caller's say in whether a blocking port operation may go on.

namespace orvo {

class PortCanRunChecker
{
public:
    virtual ~PortCanRunChecker() = default;
    virtual bool canRun() = 0;
};

class PortCanRunCheckerAlways : public PortCanRunChecker
{
public:
    bool canRun() override
    {
        return true;
    }
};

/// Reads a flag owned by someone else at every call.
class PortCanRunCheckerBool : public PortCanRunChecker
{
public:
    explicit PortCanRunCheckerBool(const bool* flag) : m_flag(flag) {}
    bool canRun() override
    {
        return *m_flag;
    }

private:
    const bool* m_flag;
};

} // namespace orvo
