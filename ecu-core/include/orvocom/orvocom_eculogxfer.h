#pragma once
// The ECU's internal log and its engine history log: the download of the raw log into a file
// (optionally at a higher transfer rate, optionally erased afterwards), its erase, and the
// engine history log read into an engine-history file and written back from one inside the
// ECU's edit lock. The raw log is processed afterwards by the log processing thread.

#include <cstdint>
#include <functional>

#include "orvo/orvo_datetime.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_string.h"
#include "orvocom/orvocom_ecutransaction.h"

namespace orvocom {

class Parameter;

class EcuDownloadLog : public EcuTransaction
{
public:
    /// What the rate policy is asked: the definition's "TeskBaudEx" channel, the engine's connect
    /// rate and its last rate; a policy that answers true leaves the rate to switch to in `rate`.
    struct RateRecord
    {
        const Parameter* channel = nullptr;
        int connectRate = 0;
        int rate = 0;
    };
    using RatePolicy = std::function<bool(RateRecord&)>;
    /// 0 keeps the log, 1 erases it now, 2 cancels.
    using CompletionPolicy = std::function<int()>;
    using PreparePath = std::function<void(const orvo::String&)>;

    explicit EcuDownloadLog(const orvo::String& path);

    bool run() override;

    /// Called before each download start while the owner exists; a gone owner cancels the run.
    void setPreparePath(PreparePath prepare, orvo::GuardedObject* owner);
    void setRatePolicy(RatePolicy policy) { m_ratePolicy = std::move(policy); }
    void setCompletionPolicy(CompletionPolicy policy) { m_completionPolicy = std::move(policy); }
    /// Passed to the engine's log download when no completion policy is set.
    void setDownloadOption(bool eraseAfter) { m_downloadOption = eraseAfter; }
    /// Fills the download's "Read log in %1 seconds." when not empty.
    void setDurationText(const orvo::String& text) { m_durationText = text; }

    /// The download was started and left a file at the path that is new and not empty.
    bool hasNewLogFile() const;
    const orvo::String& path() const { return m_path; }
    bool rateSwitched() const { return m_rateSwitched; }

private:
    void switchRate();
    void onRateSwitched(EcuError result);
    void startDownload();
    void onDownloaded(EcuError result);
    void revertRate();
    void goOn(EcuError result);
    bool issueRateSwitch(int rate);

    orvo::String m_path;
    bool m_synchronised = false;
    bool m_notRunningChecked = false;
    bool m_downloadOption = false;
    orvo::FileTime m_previousFileTime = 0;
    bool m_downloadStarted = false;
    bool m_rateSwitched = false;
    int m_previousRate = 0;
    int m_newRate = 0;
    PreparePath m_preparePath;
    orvo::GuardedPtr<orvo::GuardedObject> m_prepareOwner;
    orvo::String m_durationText;
    RatePolicy m_ratePolicy;
    CompletionPolicy m_completionPolicy;
    const Parameter* m_rateChannel = nullptr;
};

class EcuEraseLog : public EcuTransaction
{
public:
    EcuEraseLog();
    bool run() override;
};

class EcuDownloadEngineHistoryLog : public EcuTransaction
{
public:
    /// Largest raw history log accepted from the ECU.
    static constexpr std::uint64_t kLargestLog = 1048576;

    explicit EcuDownloadEngineHistoryLog(const orvo::String& path);
    bool run() override;

private:
    void onRead(EcuError result);

    orvo::String m_path;
};

class EcuWriteEngineHistoryLog : public EcuTransaction
{
public:
    EcuWriteEngineHistoryLog(const orvo::String& path, std::uint16_t editEnableCode);
    /// Deletes the temporary data file.
    ~EcuWriteEngineHistoryLog() override;
    bool run() override;

    const orvo::String& tempPath() const { return m_tempPath; }

private:
    void enable();
    void write();
    void onWritten(EcuError result);
    /// The edit lock's channel takes `code`; the completion gets the request's result.
    bool writeEditCode(std::uint16_t code, std::function<void(EcuError)> then);

    std::uint16_t m_editEnableCode;
    orvo::String m_path;
    orvo::String m_tempPath;
    EcuError m_finalResult = 1;
};

} // namespace orvocom
