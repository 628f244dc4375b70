#pragma once
// The worker that processes one downloaded internal log: it takes the paths and texts from the
// dialog that owns it, copies the definition and makes its own calibration over the copy, runs
// one LogProcessor on its own thread and brings messages, progress and the one result to the
// GUI thread as posted emissions of its signals. The posted emissions hold the signals weakly,
// so a dialog that has destroyed its thread object hears nothing late.

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_thread.h"
#include "orvocom/orvocom_ecuerror.h"

namespace orvocom {

class Calibration;
class ICalibration;
class Kiv;

/// How a processor talks to its thread; callable from the processing thread.
class IProcessLogDelegate
{
public:
    virtual ~IProcessLogDelegate() = default;
    /// False once the thread has been asked to stop: the processor then aborts.
    virtual bool isRunning() = 0;
    virtual void onMessage(const orvo::String& text) = 0;
    /// A fraction between 0 and 1.
    virtual void onProgress(double fraction) = 0;
};

class ProcessLogThread : public orvo::Thread, public IProcessLogDelegate
{
public:
    ProcessLogThread();
    /// Stops and joins.
    ~ProcessLogThread() override;

    /// Copies the calibration's definition, makes a calibration of its own over the copy and
    /// starts processing the raw file into the output file (a running thread is stopped first).
    /// Connect to the signals before.
    void startProcessing(const orvo::String& rawPath, const orvo::String& outputPath, ICalibration* calibration,
                         const orvo::String& notes, const orvo::String& notes2);
    /// Validates the raw file instead of processing it.
    void startValidation(const orvo::String& rawPath, ICalibration* calibration);

    /// The two jobs a run does, callable without a thread: they open the raw file, recognise its
    /// kind and hand it to a processor, closing the file whatever happens. They throw what the
    /// processor throws (BadLogFile, ProcessLogAborted, ...).
    static void validateLogFile(const orvo::String& logPath, ICalibration* calibration, IProcessLogDelegate* delegate);
    static void processLogFile(const orvo::String& logPath, const orvo::String& outputPath, ICalibration* calibration,
                               IProcessLogDelegate* delegate, const orvo::String& text1 = orvo::String(),
                               const orvo::String& text2 = orvo::String());

    bool isRunning() override { return orvo::Thread::isRunning(); }
    void onMessage(const orvo::String& text) override;
    void onProgress(double fraction) override;

    const orvo::String& rawPath() const { return m_rawPath; }
    const orvo::String& outPath() const { return m_outPath; }
    bool validateMode() const { return m_validateMode; }
    Kiv* definitionCopy() const { return m_definitionCopy.get(); }
    Calibration* calibrationCopy() const { return m_calibrationCopy.get(); }

    /// Emitted on the GUI thread only.
    orvo::Signal<orvo::String> messageSignal;
    orvo::Signal<double> progressSignal;
    /// Once per run, after its last message and progress: the result (0, 17 or 0x1000000) and
    /// the text of what ended it.
    orvo::Signal<EcuError, orvo::String> completedSignal;

protected:
    void run() override;

private:
    void takeCopies(ICalibration* calibration);

    bool m_validateMode = false;
    orvo::String m_rawPath;
    orvo::String m_outPath;
    orvo::String m_notes;
    orvo::String m_notes2;
    orvo::RefCountedGuardedPtr<Kiv> m_definitionCopy;
    orvo::RefCountedGuardedPtr<Calibration> m_calibrationCopy;
};

} // namespace orvocom
