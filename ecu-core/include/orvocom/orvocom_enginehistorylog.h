#pragma once
// One engine history log as the ECU delivers it (opaque bytes) with, optionally, the calibration
// that was in the ECU when it was read, and its file: the clear header "ORVO EHL 01v00", then a
// payload enciphered with the class library's Blowfish (zero vector) that holds the zlib record
// of both, zero padding to 8 bytes (to 32 at least, so that the smallest file is 78 bytes) and a
// GOST R 34.11-94 digest of the two. A failed load leaves the object as it was.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_string.h"

namespace orvo {
class Blowfish;
}

namespace orvocom {

class ICalibration;

class EngineHistoryLog : public orvo::RCObject
{
public:
    enum Option : std::uint32_t
    {
        /// Save: store no calibration. Load: neither check nor load the stored calibration.
        DataOnly = 0x01,
    };
    static constexpr char kHeader[] = "ORVO EHL 01v00";
    static constexpr std::size_t kHeaderLength = 14;
    /// Header and the smallest payload (a record block and the digest).
    static constexpr std::uint64_t kSmallestFile = 78;
    static constexpr std::uint64_t kLargestFile = 16777216;

    const std::vector<std::uint8_t>& data() const { return m_data; }
    /// A copy of the bytes; a length of 0 empties the data.
    void setData(const void* bytes, std::size_t length);
    ICalibration* calibration() const { return m_calibration.get(); }
    void setCalibration(ICalibration* calibration) { m_calibration = calibration; }

    /// Throws orvo::Exception "Failed to generate file" when the calibration cannot be serialised
    /// or compression fails; file errors pass through. Writes a temporary file beside the target
    /// and renames it, so a failed save leaves any older file whole.
    void save(const orvo::String& path, std::uint32_t options = 0) const;
    /// Throws orvo::Exception: "Invalid file size", "Invalid file type", "Invalid file" (the digest
    /// or the compressed record is damaged), "Invalid file (1)", "Invalid file (2)", "Failed to
    /// load cal data"; a payload whose length is no multiple of 8 fails in the cipher
    /// (std::length_error "Incorrect buffer length").
    void load(const orvo::String& path, std::uint32_t options = 0);

    /// The file as bytes, and its reading from bytes (the same rules as save and load).
    std::vector<std::uint8_t> toFileBytes(std::uint32_t options = 0) const;
    void fromFileBytes(const std::uint8_t* bytes, std::size_t length, std::uint32_t options = 0);

    /// The cipher of these files and of the calibration image inside processed internal logs;
    /// its key is the 38-byte text "{5A1C9E06-B7D2-4F13-A69B-0E3C7D51F248}" unless the
    /// application configured another one.
    static std::shared_ptr<const orvo::Blowfish> cipher();
    static std::string defaultKey();
    /// An empty key restores the default.
    static void setKey(const std::string& key);

private:
    std::vector<std::uint8_t> m_data;
    orvo::RefCountedGuardedPtr<ICalibration> m_calibration;
};

} // namespace orvocom
