#pragma once
// The worker thread that validates a downloaded raw internal log or processes it into a log
// file, with its own copies of the ECU definition and calibration so the GUI thread can go on
// changing its own. Messages, progress and the one completion (result and text) reach the GUI
// thread as posted signal emissions, which a destroyed thread object no longer receives.

#include <cstdint>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_thread.h"
#include "orvocom/orvocom_ecuerror.h"
#include "orvocom/orvocom_processlogdelegate.h"

namespace orvocom {

class Calibration;
class ICalibration;
class Kiv;

/// The result of a run that ended because the thread was asked to stop.
inline constexpr EcuError kProcessLogAbortedResult = 0x01000000;
/// The result of a run that failed.
inline constexpr EcuError kProcessLogFailedResult = 17;

/// Opens the raw log, recognises its kind and validates it; the file is closed on every path.
/// BadLogFile "Log file too small" / "Unrecognised file type", orvo::EReadError for a header cut
/// short, ProcessLogAborted when the delegate stops answering isRunning.
void validateLogFile(const orvo::String& logPath, ICalibration* calibration, IProcessLogDelegate* delegate);
/// As validateLogFile, then processes the log into the output file.
void processLogFile(const orvo::String& logPath, const orvo::String& outputPath, ICalibration* calibration,
                    IProcessLogDelegate* delegate, const orvo::String* text1, const orvo::String* text2);

class ProcessLogThread : public orvo::Thread, public IProcessLogDelegate
{
public:
    struct Job
    {
        bool validateOnly = false;
        orvo::String rawPath;
        orvo::String outputPath;
        orvo::String text1;
        orvo::String text2;
        ICalibration* calibration = nullptr;
    };
    struct Result
    {
        EcuError code = kProcessLogFailedResult;
        orvo::String text;
    };

    ProcessLogThread();
    ~ProcessLogThread() override;

    /// Copies the calibration's definition (an empty one without a calibration), builds a
    /// calibration of its own over the copy and starts processing into the output file.
    void startProcessing(const orvo::String& rawPath, const orvo::String& outputPath, ICalibration* calibration,
                         const orvo::String& text1, const orvo::String& text2);
    /// The same set-up, then validation only.
    void startValidation(const orvo::String& rawPath, ICalibration* calibration);

    /// The job with every failure turned into a result; the message of a failure also goes to
    /// the delegate.
    static Result runJob(const Job& job, IProcessLogDelegate& delegate);

    bool isRunning() const override { return orvo::Thread::isRunning(); }
    /// Posted to the GUI thread.
    void onMessage(const orvo::String& text) override;
    void onProgress(double fraction) override;

    orvo::Signal<const orvo::String&> messageSignal;
    orvo::Signal<double> progressSignal;
    orvo::Signal<EcuError, const orvo::String&> completedSignal;

protected:
    void run() override;

private:
    void prepare(ICalibration* calibration);

    Job m_job;
    orvo::RefCountedGuardedPtr<Kiv> m_definition;
    orvo::RefCountedGuardedPtr<Calibration> m_calibration;
};

} // namespace orvocom
