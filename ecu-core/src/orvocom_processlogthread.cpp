#include "orvocom/orvocom_processlogthread.h"

#include <exception>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_eculogfile.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_logprocessor.h"
#include "orvocom/orvocom_processlogexception.h"

namespace orvocom {

namespace {

/// Runs the job on the open raw log and closes it whatever happens.
template <class Job>
void withLogFile(const orvo::String& logPath, const Job& job)
{
    EcuLogFile log(logPath);
    try
    {
        if (log.kind != EcuLogFile::Unidentified)
            job(log);
    }
    catch (...)
    {
        log.stream.close();
        throw;
    }
    log.stream.close();
}

std::uint32_t low(std::int64_t size)
{
    return std::uint32_t(std::uint64_t(size) & 0xFFFFFFFFu);
}

std::uint32_t high(std::int64_t size)
{
    return std::uint32_t(std::uint64_t(size) >> 32);
}

} // namespace

void validateLogFile(const orvo::String& logPath, ICalibration* calibration, IProcessLogDelegate* delegate)
{
    withLogFile(logPath, [&](EcuLogFile& log) {
        LogProcessor processor(log.kind, low(log.size), high(log.size), calibration, delegate);
        processor.validate(log.stream);
    });
}

void processLogFile(const orvo::String& logPath, const orvo::String& outputPath, ICalibration* calibration,
                    IProcessLogDelegate* delegate, const orvo::String* text1, const orvo::String* text2)
{
    withLogFile(logPath, [&](EcuLogFile& log) {
        LogProcessor processor(log.kind, low(log.size), high(log.size), calibration, delegate);
        processor.setFlags(1);
        processor.setTexts(text1 ? *text1 : orvo::String(), text2 ? *text2 : orvo::String());
        processor.process(log.stream, logPath, outputPath);
    });
}

ProcessLogThread::ProcessLogThread() = default;

ProcessLogThread::~ProcessLogThread()
{
    // run() uses this object's members: the thread ends before they go.
    stop();
}

void ProcessLogThread::prepare(ICalibration* calibration)
{
    Kiv* source = calibration ? calibration->getKiv() : nullptr;
    m_definition = source ? new Kiv(*source) : new Kiv;
    m_calibration = new Calibration(m_definition.get());
    m_definition->setCalibration(m_calibration.get());
    m_job.calibration = m_calibration.get();
}

void ProcessLogThread::startProcessing(const orvo::String& rawPath, const orvo::String& outputPath,
                                       ICalibration* calibration, const orvo::String& text1, const orvo::String& text2)
{
    stop();
    m_job = Job();
    m_job.rawPath = rawPath;
    m_job.outputPath = outputPath;
    m_job.text1 = text1;
    m_job.text2 = text2;
    prepare(calibration);
    start();
}

void ProcessLogThread::startValidation(const orvo::String& rawPath, ICalibration* calibration)
{
    stop();
    m_job = Job();
    m_job.validateOnly = true;
    m_job.rawPath = rawPath;
    prepare(calibration);
    start();
}

ProcessLogThread::Result ProcessLogThread::runJob(const Job& job, IProcessLogDelegate& delegate)
{
    Result result;
    try
    {
        if (job.validateOnly)
            validateLogFile(job.rawPath, job.calibration, &delegate);
        else
            processLogFile(job.rawPath, job.outputPath, job.calibration, &delegate, &job.text1, &job.text2);
        result.code = 0;
    }
    catch (const ProcessLogAborted& e)
    {
        result.text = e.message();
        delegate.onMessage(result.text);
        result.code = kProcessLogAbortedResult;
    }
    catch (const orvo::Exception& e)
    {
        result.text = e.message();
        delegate.onMessage(result.text);
    }
    catch (const std::exception& e)
    {
        result.text = orvo::String(e.what());
        delegate.onMessage(result.text);
    }
    return result;
}

void ProcessLogThread::run()
{
    orvo::setThreadName(orvo::String("ProcessLogThread"));
    const Result result = runJob(m_job, *this);
    orvo::postSignal(completedSignal, result.code, result.text);
}

void ProcessLogThread::onMessage(const orvo::String& text)
{
    orvo::postSignal(messageSignal, text);
}

void ProcessLogThread::onProgress(double fraction)
{
    orvo::postSignal(progressSignal, fraction);
}

} // namespace orvocom
