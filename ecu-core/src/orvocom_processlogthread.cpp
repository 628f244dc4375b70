#include "orvocom/orvocom_processlogthread.h"

#include <exception>

#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_eculogfile.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_logprocessor.h"
#include "orvocom/orvocom_processlogexception.h"

namespace orvocom {

ProcessLogThread::ProcessLogThread() = default;

ProcessLogThread::~ProcessLogThread()
{
    stop();
    if (m_definitionCopy)
        m_definitionCopy->setCalibration(nullptr);
}

void ProcessLogThread::takeCopies(ICalibration* calibration)
{
    // The worker uses the copies until it has finished: never replace them under it.
    stop();
    if (m_definitionCopy)
        m_definitionCopy->setCalibration(nullptr);
    m_calibrationCopy.reset();
    m_definitionCopy.reset();
    Kiv* kiv = calibration ? calibration->getKiv() : nullptr;
    if (!kiv)
        return;
    m_definitionCopy = new Kiv(*kiv);
    m_calibrationCopy = Calibration::create(m_definitionCopy.get());
    // The log file keeps the calibration current when the log was processed.
    m_calibrationCopy->copyFromCompatible(*calibration);
    m_definitionCopy->setCalibration(m_calibrationCopy.get());
}

void ProcessLogThread::startProcessing(const orvo::String& rawPath, const orvo::String& outputPath,
                                       ICalibration* calibration, const orvo::String& notes, const orvo::String& notes2)
{
    takeCopies(calibration);
    m_rawPath = rawPath;
    m_outPath = outputPath;
    m_notes = notes;
    m_notes2 = notes2;
    m_validateMode = false;
    start();
}

void ProcessLogThread::startValidation(const orvo::String& rawPath, ICalibration* calibration)
{
    takeCopies(calibration);
    m_rawPath = rawPath;
    m_outPath.clear();
    m_validateMode = true;
    start();
}

void ProcessLogThread::onMessage(const orvo::String& text)
{
    orvo::postSignal(messageSignal, text);
}

void ProcessLogThread::onProgress(double fraction)
{
    orvo::postSignal(progressSignal, fraction);
}

void ProcessLogThread::validateLogFile(const orvo::String& logPath, ICalibration* calibration,
                                       IProcessLogDelegate* delegate)
{
    EcuLogFile file(logPath);
    {
        LogProcessor processor(file.kind, std::uint64_t(file.size), calibration, delegate);
        processor.validate(file.stream);
    }
    file.stream.close();
}

void ProcessLogThread::processLogFile(const orvo::String& logPath, const orvo::String& outputPath,
                                      ICalibration* calibration, IProcessLogDelegate* delegate,
                                      const orvo::String& text1, const orvo::String& text2)
{
    EcuLogFile file(logPath);
    {
        LogProcessor processor(file.kind, std::uint64_t(file.size), calibration, delegate);
        processor.notes = text1;
        processor.notes2 = text2;
        processor.process(file.stream, logPath, outputPath);
    }
    file.stream.close();
}

void ProcessLogThread::run()
{
    orvo::setThreadName(orvo::String("ProcessLog Thread"));
    EcuError result = EcuErrorOperationFailed;
    orvo::String text;
    try
    {
        if (m_validateMode)
            validateLogFile(m_rawPath, m_calibrationCopy.get(), this);
        else
            processLogFile(m_rawPath, m_outPath, m_calibrationCopy.get(), this, m_notes, m_notes2);
        result = 0;
    }
    catch (const ProcessLogAborted& e)
    {
        text = orvo::String(e.what());
        onMessage(text);
        result = EcuErrorCancelled;
    }
    catch (const orvo::Exception& e)
    {
        text = orvo::String(e.what());
        onMessage(text);
    }
    catch (const std::exception& e)
    {
        text = orvo::FromUtf8(e.what());
        onMessage(text);
    }
    orvo::postSignal(completedSignal, result, text);
}

} // namespace orvocom
