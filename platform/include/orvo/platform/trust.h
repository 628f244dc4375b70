#pragma once
// Stands in for WinVerifyTrust on a downloaded installer. In place of a signature embedded in the
// program's own format the file ends with a signature block: a detached CMS (PKCS #7) SignedData in DER
// over every byte before the block, its length as 4 little-endian bytes, and the 8 bytes
// "ORVOSIG1" (openssl cms -sign -binary -outform DER makes the DER part). The file is trusted when
// the signature matches and the signer's certificate chains to one of the trusted certificates
// given by the caller (PEM, from a setting), not to the system's store; without trusted
// certificates nothing is trusted. Results are the trust provider's codes.

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvo::platform {

namespace trust {
inline constexpr std::uint32_t TRUST_E_PROVIDER_UNKNOWN = 0x800B0001;
inline constexpr std::uint32_t TRUST_E_SUBJECT_FORM_UNKNOWN = 0x800B0003;
inline constexpr std::uint32_t TRUST_E_SUBJECT_NOT_TRUSTED = 0x800B0004;
inline constexpr std::uint32_t TRUST_E_NOSIGNATURE = 0x800B0100;
inline constexpr std::uint32_t CERT_E_EXPIRED = 0x800B0101;
inline constexpr std::uint32_t CERT_E_UNTRUSTEDROOT = 0x800B0109;
inline constexpr std::uint32_t CERT_E_CHAINING = 0x800B010A;
inline constexpr std::uint32_t TRUST_E_FAIL = 0x800B010B;
inline constexpr std::uint32_t CERT_E_REVOKED = 0x800B010C;
inline constexpr std::uint32_t TRUST_E_EXPLICIT_DISTRUST = 0x800B0111;
inline constexpr std::uint32_t CRYPT_E_FILE_ERROR = 0x80092003;
inline constexpr std::uint32_t CRYPT_E_SECURITY_SETTINGS = 0x80092026;
inline constexpr std::uint32_t CRYPT_E_ASN1_BADTAG = 0x8009310B;
inline constexpr std::uint32_t TRUST_E_BAD_DIGEST = 0x80096010;
} // namespace trust

struct TrustResult
{
    /// 0 when trusted, else one of the codes above.
    std::uint32_t result = 0;
    /// What GetLastError says after a TRUST_E_NOSIGNATURE: TRUST_E_NOSIGNATURE (no block).
    std::uint32_t lastError = 0;
};

/// Checks the signature block of the file at path (UTF-8) against the trusted certificates.
TrustResult verifyFileTrust(const std::string& path, const std::string& trustedPem);

/// The same over bytes in memory (the whole file).
TrustResult verifyBytesTrust(const void* bytes, std::size_t size, const std::string& trustedPem);

} // namespace orvo::platform
