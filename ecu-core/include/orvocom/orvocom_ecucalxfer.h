#pragma once
// Whole-calibration transfers between the program and the connected ECU: read, write, verify and
// clear. The base makes sure the ECU is connected and, when the ECU moves its calibration in
// blocks, not running, before the transfer step starts.

#include <cstdint>
#include <utility>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_string.h"
#include "orvocom/orvocom_ecutransaction.h"

namespace orvocom {

class Calibration;
class Kiv;
class ICalibration;

class EcuCalXfer : public EcuTransaction
{
public:
    explicit EcuCalXfer(const orvo::String& name);
    bool run() override;
    /// True while a request is under way.
    virtual bool transfer() = 0;
    virtual bool modifiesEcu() const = 0;

protected:
    bool m_notRunningChecked = false;
};

class EcuDownloadCal : public EcuCalXfer
{
public:
    enum Flag : int
    {
        /// Only save to the file: the ECU object keeps its calibration.
        DoNotBind = 0x01,
    };

    explicit EcuDownloadCal(int flags = 0);
    EcuDownloadCal(const orvo::String& filePath, int flags);
    bool transfer() override;
    bool modifiesEcu() const override { return false; }
    virtual void onReadComplete(EcuError result);
    /// Not empty: the file is saved enciphered under this key.
    void setFileKey(std::vector<std::uint8_t> key) { m_fileKey = std::move(key); }
    const std::vector<std::uint8_t>& fileKey() const { return m_fileKey; }

protected:
    orvo::RefCountedGuardedPtr<Calibration> m_target;
    orvo::String m_filePath;
    int m_flags = 0;
    std::vector<std::uint8_t> m_fileKey;
};

class EcuUploadCal : public EcuCalXfer
{
public:
    /// The calibration is loaded from the file when the transfer starts.
    explicit EcuUploadCal(const orvo::String& filePath);
    explicit EcuUploadCal(ICalibration* calibration);
    bool transfer() override;
    bool modifiesEcu() const override { return true; }
    void complete(EcuError code) override;
    void onEeCommitted(EcuError code) override;

    void setSecureAfterWrite(bool on) { m_secureAfterWrite = on; }
    EcuError writeResult() const { return m_writeResult; }

private:
    void onWritten(EcuError result);
    void commit();
    /// The calibration of the file; false when none could be loaded (the reason is posted).
    bool loadSource(Kiv* ecuKiv);

    orvo::RefCountedGuardedPtr<ICalibration> m_source;
    /// The definition the loader found for the file, kept while its calibration is written.
    orvo::RefCountedGuardedPtr<Kiv> m_sourceKiv;
    EcuError m_writeResult = 0;
    bool m_secureAfterWrite = false;
    bool m_committing = false;
    orvo::String m_filePath;
};

class EcuVerifyCal : public EcuCalXfer
{
public:
    EcuVerifyCal();
    bool run() override;
    bool transfer() override;
    bool modifiesEcu() const override { return false; }
    ICalibration* readBack() const;

private:
    void onRead(EcuError result);

    orvo::RefCountedGuardedPtr<Calibration> m_readBack;
    orvo::RefCountedGuardedPtr<Kiv> m_copy;
};

class EcuClearCal : public EcuCalXfer
{
public:
    /// Clear mode 9 has the ECU reset after the commit.
    EcuClearCal(bool writeDefaults, int clearMode);
    bool transfer() override;
    bool modifiesEcu() const override { return true; }
    void onEeCommitted(EcuError code) override;

private:
    void onCleared(EcuError result);

    bool m_writeDefaults;
    int m_clearMode;
    orvo::RefCountedGuardedPtr<Calibration> m_defaults;
};

} // namespace orvocom
