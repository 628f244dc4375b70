#pragma once
// One open calibration file (or image in memory) for the length of one load: recognises a data
// file, reads the identity it was made for and its kind, and holds the session that the
// calibration then reads. Also the exceptions of calibration loading.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_string.h"
#include "orvocom/orvocom_ecuidentity.h"

namespace Corvane5 {
class LegacySession;
}

namespace orvocom {

class CalibrationException : public orvo::Exception
{
public:
    using orvo::Exception::Exception;
};

/// The file cannot be read or is not a calibration.
class BadCalibration : public CalibrationException
{
public:
    using CalibrationException::CalibrationException;
};

/// The file belongs to another definition.
class IncorrectCalibration : public CalibrationException
{
public:
    using CalibrationException::CalibrationException;
};

class CalibrationFileReader
{
public:
    /// BadCalibration when the file cannot be opened or read.
    explicit CalibrationFileReader(const orvo::String& path);
    /// The buffer is not copied and must outlive the reader.
    CalibrationFileReader(const void* buffer, std::size_t size);
    ~CalibrationFileReader();
    CalibrationFileReader(const CalibrationFileReader&) = delete;
    CalibrationFileReader& operator=(const CalibrationFileReader&) = delete;

    const std::string& header() const { return m_header; }
    const EcuIdentity& identity() const { return m_identity; }
    bool isDataFile() const { return m_isDataFile; }
    const orvo::String& path() const { return m_path; }
    /// "cal", "aspect" or empty.
    const orvo::String& kind() const { return m_kind; }
    /// Open only for a data file.
    Corvane5::LegacySession& session() { return *m_session; }

    /// The identity item of a session root: its JSON, else "Name" and "Version".
    static EcuIdentity identityOf(Corvane5::LegacySession& session);

private:
    void recognise(const std::string& header, bool readable);

    std::string m_header;
    EcuIdentity m_identity;
    bool m_isDataFile = false;
    const void* m_buffer = nullptr;
    std::size_t m_bufferSize = 0;
    orvo::String m_path;
    std::unique_ptr<Corvane5::LegacySession> m_session;
    orvo::String m_kind;
};

/// The notes of a calibration file without loading it; a message text when it cannot be read.
orvo::String readCalibrationNotes(const orvo::String& path);

} // namespace orvocom
