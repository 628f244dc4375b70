#include "orvo/orvo_installersignature.h"

#include <mutex>

#include "orvo/platform/trust.h"

namespace orvo {

namespace {

std::mutex& certificatesMutex()
{
    static std::mutex m;
    return m;
}

std::string& certificates()
{
    static std::string pem;
    return pem;
}

} // namespace

void SetInstallerTrustedCertificates(const std::string& pem)
{
    std::lock_guard<std::mutex> lock(certificatesMutex());
    certificates() = pem;
}

std::string InstallerTrustedCertificates()
{
    std::lock_guard<std::mutex> lock(certificatesMutex());
    return certificates();
}

bool VerifyInstallerSignature(const String& path, String& error)
{
    namespace t = platform::trust;
    const auto outcome = platform::verifyFileTrust(ToUtf8(path), InstallerTrustedCertificates());
    switch (outcome.result) {
    case 0: return true;
    case t::TRUST_E_EXPLICIT_DISTRUST:
        error = translate(String("The installer signature was explicitly disallowed."));
        break;
    case t::TRUST_E_SUBJECT_NOT_TRUSTED:
        error = translate(String("The installer signature is present but not trusted."));
        break;
    case t::TRUST_E_NOSIGNATURE:
        if (outcome.lastError == t::TRUST_E_NOSIGNATURE || outcome.lastError == t::TRUST_E_SUBJECT_FORM_UNKNOWN ||
            outcome.lastError == t::TRUST_E_PROVIDER_UNKNOWN)
            error = translate(String("The installer is not signed."));
        else
            error = translate(String("An unknown error occurred trying to verify the installer signature."));
        break;
    case t::CRYPT_E_SECURITY_SETTINGS:
        error = translate(String("The hash representing the subject or the publisher wasn't explicitly trusted by the "
                                 "admin and admin policy has disabled user trust. No signature, publisher or timestamp "
                                 "errors."));
        break;
    case t::TRUST_E_BAD_DIGEST:
        // A signature over other bytes: the file was changed after it was signed.
        error = translate(String("The installer does not match its signature."));
        break;
    default:
        error = translate(String("Trust verification on the installer file failed with error code %1."))
                    .argHex(outcome.result);
        break;
    }
    return false;
}

} // namespace orvo
