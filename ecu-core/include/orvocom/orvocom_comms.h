#pragma once
// The communication engine of one connection, as the comms facade owns it. Everything the ECU
// core asks of a connected ECU is either a setting here or a request queued here under a 64-bit
// id (0: no request made). Operations an engine does not support do nothing and return 0.
// Everything but the engine's own thread runs on the GUI thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_string.h"
#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/orvocom_commsstatus.h"
#include "orvocom/orvocom_ecuerror.h"
#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom/orvocom_protocolinfo.h"

namespace orvocom {

namespace comms {
struct BlobDescriptor;
struct RateSwitch;
class XferStream;
} // namespace comms

class ICalibration;
class Kiv;
class TransactionOptions;

class Comms : public orvo::GuardedObject
{
public:
    Comms();
    Comms(const Comms&) = delete;
    Comms& operator=(const Comms&) = delete;
    /// The native engine disconnects (joining its thread) and releases everything.
    ~Comms() override;

    virtual EcuError connect() = 0;
    /// Mode 1 stops, joins and closes now; any other mode asks the engine to stop.
    virtual void disconnect(int mode) = 0;
    /// Null removes the definition.
    virtual void onEcuDefinitionLoaded(Kiv* kiv) = 0;
    virtual ProtocolInfo protocol() const = 0;
    virtual void setAutoBaud(bool on);
    virtual void changeBaudRate(int rate);
    virtual int lastBaudRate() const;
    virtual int connectBaudRate() const;
    virtual void resetThrottling();
    /// Completed packets per second, averaged over five one-second samples.
    virtual double packetRate() const;
    /// Nothing when no unfinished request has the id.
    virtual void cancelRequest(std::uint64_t id) = 0;
    /// The request's callbacks also reach the record; false when no request has the id.
    virtual bool connectRequest(std::uint64_t id, const TransactionOptions& callbacks) = 0;

    virtual std::uint64_t identify();
    virtual std::uint64_t requestSecurity();
    virtual std::uint64_t setPassword(const std::string& password);
    virtual std::uint64_t clearPassword();
    virtual std::uint64_t destroySecureCalibration();
    virtual std::uint64_t readCalibration(ICalibration* calibration);
    virtual std::uint64_t writeCalibration(ICalibration* calibration, bool clearFlag);
    virtual std::uint64_t clearCalibration(ICalibration* calibration);
    /// Stores the calibration in the ECU's non-volatile memory.
    virtual std::uint64_t programControl();
    virtual std::uint64_t downloadUnsecureData(ICalibration* calibration);
    /// Second queue, no chunk limit; the attempt limit applies only when >= 0.
    virtual std::uint64_t readWriteSecond(const comms::Command& command, int attempts);
    /// The attempt limit applies only when >= 0 (0: no resend); a negative chunk means no limit.
    virtual std::uint64_t readWrite(const comms::Command& command, int attempts, int largestChunk);

    /// Block transfers, by the operation they run: 0 firmware (fin) upload from the file, 1 log
    /// download (the flag erases the log afterwards), 2 to 5 boot and application code downloads,
    /// 6 firmware (bin) programming, 7 log erase, 8 and 9 engine-history download and upload,
    /// 10 to 12 ECU file write, read and erase.
    /// The identity is the firmware's, for engines that hand the file to a flash library.
    virtual std::uint64_t transferBlock(const orvo::String& path, const EcuIdentity& identity);
    virtual std::uint64_t transferBlockRecovery(const orvo::String& path, const EcuIdentity& identity);
    virtual std::uint64_t transferBlockKind1(const orvo::String& path, bool eraseAfter);
    virtual std::uint64_t transferBlockKind2(const orvo::String& path);
    virtual std::uint64_t transferBlockKind3(const orvo::String& path);
    virtual std::uint64_t transferBlockKind4(const orvo::String& path);
    virtual std::uint64_t transferBlockKind5(const orvo::String& path);
    virtual std::uint64_t transferBlockKind6(const orvo::String& path);
    virtual std::uint64_t transferBlockKind7();
    virtual std::uint64_t transferBlockKind8(const orvo::String& path);
    virtual std::uint64_t transferBlockKind9(const orvo::String& path);
    virtual std::uint64_t transferBlockKind10(int fileKind, const orvo::String& path);
    virtual std::uint64_t transferBlockKind11(int fileKind, const orvo::String& path);
    virtual std::uint64_t transferBlockKind12(int fileKind);
    /// A block transfer through a stream of the caller: `typeCode` is the transfer type, the
    /// request owns the stream.
    virtual std::uint64_t transferBlockCustom(std::unique_ptr<comms::XferStream> stream, std::uint16_t typeCode,
                                              int option, int fileKind);
    /// Moves ECU and PC to another rate; no passive guard.
    virtual std::uint64_t switchTransferRate(const comms::RateSwitch& rate);
    virtual std::uint64_t writeBlob(const comms::BlobDescriptor& blob, std::shared_ptr<comms::XferStream> data);
    virtual std::uint64_t readBlob(const comms::BlobDescriptor& blob, std::shared_ptr<comms::XferStream> data);

    /// Into the write cache; no request id.
    virtual void write(const EcuDataRef& range, const std::uint8_t* bytes);
    virtual void flushWrites();
    virtual void refreshDataListeners();
    virtual bool isWritePending(const EcuDataRef& range) const;
    virtual bool isWriteCacheEmpty() const;
    /// GUI-side hand-over of finished work.
    virtual void processCompleted() = 0;
    virtual void setListenerReadOptimisation(int option);
    virtual void setWriteCoalescing(bool on);
    virtual void setReadBatching(bool on);
    virtual bool isPassive() const;
    virtual void setListenerRate(double rate);

    /// Bit values of CommsStatus.
    CommsStatus status() const { return CommsStatus(m_status); }
    /// The identity of the ECU identified last; empty before the first identification.
    const EcuIdentity& identity() const { return m_identity; }
    Kiv* definition() const { return m_definition.get(); }

protected:
    std::uint32_t m_status = 0;
    EcuIdentity m_identity;
    orvo::GuardedPtr<Kiv> m_definition;
};

} // namespace orvocom
