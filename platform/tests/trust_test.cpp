#include "orvo/platform/trust.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testpki.h"

namespace {

namespace trust = orvo::platform::trust;
using orvo::test::TestPki;

class PlatformTrust : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvo-trust-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        dir = pattern;
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
    }
    std::string path(const std::string& name) const
    {
        return (dir / name).string();
    }
    std::filesystem::path dir;
};

TEST_F(PlatformTrust, TrustsOnlyAnIntactFileSignedUnderATrustedCertificate)
{
    const TestPki& pki = TestPki::instance();
    std::string installer(70000, '\0');
    for (std::size_t i = 0; i < installer.size(); ++i)
        installer[i] = char(i * 7 + 3);
    TestPki::write(path("plain"), installer);
    pki.signFile(path("plain"), path("signed"));
    pki.signFile(path("plain"), path("rogue"), "roguesigner");
    const std::string signedBytes = TestPki::read(path("signed"));

    std::string tampered = signedBytes;
    tampered[1234] ^= 0x01;
    std::string badBlock = signedBytes;
    badBlock[installer.size() + 10] ^= 0x55; // inside the DER of the signature
    const std::string junkBlock = installer + std::string("\x05\x00\x00\x00", 4) + "ORVOSIG1";
    const std::string oversized = installer + std::string("\xff\xff\xff\x7f", 4) + "ORVOSIG1";

    struct Case
    {
        const char* name;
        std::string bytes;
        std::string trusted;
        std::uint32_t result;
        std::uint32_t lastError;
    } cases[] = {
        {"signed and trusted", signedBytes, pki.caPem(), 0, 0},
        {"the signer itself trusted", signedBytes, pki.pem("signer"), 0, 0},
        {"one of several trusted", signedBytes, pki.pem("rogue") + pki.caPem(), 0, 0},
        {"unsigned", installer, pki.caPem(), trust::TRUST_E_NOSIGNATURE, trust::TRUST_E_NOSIGNATURE},
        {"empty", std::string(), pki.caPem(), trust::TRUST_E_NOSIGNATURE, trust::TRUST_E_NOSIGNATURE},
        {"truncated download", signedBytes.substr(0, signedBytes.size() - 700), pki.caPem(),
         trust::TRUST_E_NOSIGNATURE, trust::TRUST_E_NOSIGNATURE},
        {"content changed", tampered, pki.caPem(), trust::TRUST_E_BAD_DIGEST, 0},
        {"signature damaged", badBlock, pki.caPem(), trust::CRYPT_E_ASN1_BADTAG, 0},
        {"block of junk", junkBlock, pki.caPem(), trust::CRYPT_E_ASN1_BADTAG, 0},
        {"block longer than the file", oversized, pki.caPem(), trust::CRYPT_E_ASN1_BADTAG, 0},
        {"signed under another CA", TestPki::read(path("rogue")), pki.caPem(), trust::TRUST_E_SUBJECT_NOT_TRUSTED, 0},
        {"nothing trusted", signedBytes, "", trust::TRUST_E_SUBJECT_NOT_TRUSTED, 0},
        {"trusted text without certificates", signedBytes, "not a certificate", trust::TRUST_E_SUBJECT_NOT_TRUSTED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPki::write(path("case"), c.bytes);
        const auto fromFile = orvo::platform::verifyFileTrust(path("case"), c.trusted);
        EXPECT_EQ(c.result, fromFile.result);
        EXPECT_EQ(c.lastError, fromFile.lastError);
        const auto fromMemory = orvo::platform::verifyBytesTrust(c.bytes.data(), c.bytes.size(), c.trusted);
        EXPECT_EQ(c.result, fromMemory.result);
    }
    EXPECT_EQ(trust::CRYPT_E_FILE_ERROR, orvo::platform::verifyFileTrust(path("missing"), pki.caPem()).result);
    EXPECT_EQ(trust::CRYPT_E_FILE_ERROR, orvo::platform::verifyFileTrust(dir.string(), pki.caPem()).result);
}

} // namespace
