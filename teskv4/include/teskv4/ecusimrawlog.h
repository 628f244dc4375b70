#pragma once
// The simulator's synthetic raw internal log: in the format the definition's internal-logging
// set-up declares, every logged channel starts at its value in a copy of the simulated memory
// and counts up by one per sample. The build is a plain function over that copy; the task runs
// it on a worker thread and hands the result to the request's callback on the GUI thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_string.h"
#include "orvocom/orvocom_ecucomcode.h"
#include "teskv4/createrawlogresult.h"

namespace orvo {
class RunnableThread;
}

namespace orvocom {
class EcuObject;
class ICalibration;
class MetaObject;
} // namespace orvocom

struct CreateRawLogRequest
{
    /// Called on the GUI thread; may be empty.
    std::function<void(const CreateRawLogResult&)> completion;
    /// In the unit of the log rate.
    int duration = 0;
};

/// The definition's internal-logging set-up as the simulated log reads it: the log type from the
/// "LOG_TYPE" (or "linear_log") META entry, the "log rate" option and, in slot order, the
/// options "log code N" whose values are the communication codes of the logged channels.
struct SimInternalLogSetup
{
    struct Channel
    {
        orvocom::EcuComCode code;
        /// The channel at the code; null when the definition has none.
        const orvocom::EcuObject* value = nullptr;
    };

    /// 0 normal, 1 linear, 2 version 0.06, 3 ZQ80, -1 another type.
    int format = 0;
    const orvocom::MetaObject* rate = nullptr;
    std::vector<Channel> channels;
    int firstGroupSize = 0;
    int secondGroupSize = 0;

    /// Empty when the calibration's definition has no "log code" option.
    static std::optional<SimInternalLogSetup> read(orvocom::ICalibration& calibration);
};

/// Makes a new empty temporary file from a name and gives its path; throws orvo::Exception
/// when it cannot.
using TempFileMaker = std::function<orvo::String(const orvo::String& name)>;

/// New files in the system's temporary folder.
TempFileMaker systemTempFileMaker();

/// Builds the raw log (and, for the ZQ80 format, its setup) from the calibration's definition
/// and values. A failure leaves no file behind.
CreateRawLogResult buildSimulatedRawLog(orvocom::ICalibration& calibration, int duration,
                                        const TempFileMaker& makeTempFile = systemTempFileMaker());

/// Queues the build on the thread, which keeps the copy until it is done; the result reaches
/// the request's callback through the message delegate server.
void postSimulatedRawLogTask(orvo::RunnableThread& thread, CreateRawLogRequest request,
                             orvo::RefCountedGuardedPtr<orvocom::ICalibration> calibrationCopy,
                             TempFileMaker makeTempFile = systemTempFileMaker());
