#pragma once
// The signature check of a downloaded installer (the platform's trust check; orvo/platform/trust.h
// says what is checked). The certificates it must chain to come from the application's settings.

#include <string>

#include "orvo/orvo_string.h"

namespace orvo {

/// The settings key of the trusted certificates (PEM text); empty trusts nothing.
inline constexpr const wchar_t* kInstallerCertificatesKey = L"updates/trusted_certificates";

/// Process-wide; any thread.
void SetInstallerTrustedCertificates(const std::string& pem);
std::string InstallerTrustedCertificates();

/// True when the installer's signature is valid and trusted; otherwise false with the reason.
bool VerifyInstallerSignature(const String& path, String& error);

} // namespace orvo
