#pragma once
// Digests and keyed digests that protect entries of ECU definition archives.

#include <cstdint>
#include <string>
#include <vector>

#include "orvo/orvo_tstream.h"

namespace orvocom {

class EcuDefHash
{
public:
    virtual ~EcuDefHash() = default;
    /// 32, or 0 for the "None" kind.
    virtual std::uint32_t digestFieldSize() const = 0;
    /// The digest of the next `length` bytes of the stream.
    virtual std::vector<std::uint8_t> compute(orvo::TStream& stream, std::uint32_t length) const = 0;
};

class EcuDefHash_None : public EcuDefHash
{
public:
    std::uint32_t digestFieldSize() const override;
    std::vector<std::uint8_t> compute(orvo::TStream& stream, std::uint32_t length) const override;
};

class EcuDefHash_SHA1 : public EcuDefHash
{
public:
    std::uint32_t digestFieldSize() const override;
    std::vector<std::uint8_t> compute(orvo::TStream& stream, std::uint32_t length) const override;
};

class EcuDefHash_SHA256 : public EcuDefHash
{
public:
    std::uint32_t digestFieldSize() const override;
    std::vector<std::uint8_t> compute(orvo::TStream& stream, std::uint32_t length) const override;
};

class EcuDefHMAC
{
public:
    virtual ~EcuDefHMAC() = default;
    virtual std::uint32_t digestFieldSize() const = 0;
    virtual std::vector<std::uint8_t> compute(const std::string& key, orvo::TStream& stream, std::uint32_t length) const = 0;
};

class EcuDefHMAC_None : public EcuDefHMAC
{
public:
    std::uint32_t digestFieldSize() const override;
    std::vector<std::uint8_t> compute(const std::string& key, orvo::TStream& stream, std::uint32_t length) const override;
};

/// The library's keyed SHA-256 (both passes from the outer pad block).
class EcuDefHMAC_SHA256 : public EcuDefHMAC
{
public:
    std::uint32_t digestFieldSize() const override;
    std::vector<std::uint8_t> compute(const std::string& key, orvo::TStream& stream, std::uint32_t length) const override;
};

/// Zero-fills the field and copies at most 32 bytes of the digest into it.
void copyDigestField(const std::vector<std::uint8_t>& digest, std::uint8_t field[32]);
/// Zero-fills the record and copies at most 16 bytes into it.
void copyDigest16(const std::vector<std::uint8_t>& bytes, std::uint8_t record[16]);

} // namespace orvocom
