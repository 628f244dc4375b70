// Extensions that carry a definition's identity and the filter patterns that find them, also for
// identities padded with spaces.
#include "orvocom/orvocom_fileextensions.h"

#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom/orvocom_kiv.h"

#include <gtest/gtest.h>

namespace {

using orvo::String;

// Restores both process-wide settings.
class FileExtensionTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        orvocom::setTrimIdentityInExtensions(m_trim);
        orvocom::setGeneraliseFilterPatterns(m_generalise);
    }
    const bool m_trim = orvocom::trimIdentityInExtensions();
    const bool m_generalise = orvocom::generaliseFilterPatterns();
};

TEST_F(FileExtensionTest, Extensions)
{
    struct Case
    {
        const wchar_t *prefix, *infix, *extension, *plain, *trimmed;
    };
    const Case cases[] = {
        {L"ABC1", L"12", L".cal", L"ABC1.12.cal", L"ABC1.12.cal"},
        {L"", L"", L".cal", L"cal", L"cal"},
        {L"", L"12", L"cal", L"12.cal", L"12.cal"},
        {L"ABC1", L"", L"..cal", L"ABC1..cal", L"ABC1..cal"},
        {L"AB  ", L" 1 ", L"cal", L"AB  . 1 .cal", L"AB.1.cal"},
        {L"  ", L"", L"cal", L"  .cal", L"cal"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvocom::makeExtension(c.prefix, c.infix, c.extension), c.plain);
        EXPECT_EQ(orvocom::makeTrimmedExtension(c.prefix, c.infix, c.extension), c.trimmed);
    }
    EXPECT_FALSE(orvocom::trimIdentityInExtensions()) << "the default";
    EXPECT_EQ(orvocom::makeIdentityExtension(L"AB  ", L"1", L"cal"), L"AB  .1.cal");
    orvocom::setTrimIdentityInExtensions(true);
    EXPECT_EQ(orvocom::makeIdentityExtension(L"AB  ", L"1", L"cal"), L"AB.1.cal");
}

TEST_F(FileExtensionTest, FromIdentityAndDefinition)
{
    orvocom::Kiv kiv;
    kiv.setEcuName(L"ABC1");
    orvocom::EcuIdentity identity;
    identity.setString("Name", L"ABC1    ");
    identity.setString("Version", L"12");
    kiv.setIdentity(identity);
    EXPECT_EQ(orvocom::makeCalibrationExtension(identity, L".cal"), L"ABC1    .12.cal");
    EXPECT_EQ(orvocom::makeCalibrationExtension(kiv, L".cal"), L"ABC1    .12.cal");
    EXPECT_EQ(orvocom::makeDefinitionExtension(kiv, L"lay"), L"ABC1.12.lay") << "always trimmed";
    EXPECT_EQ(orvocom::makeIdentityFilterPattern(identity, L"cal").BeforeFirst(L';'), L"*.ABC1.12.cal");
}

TEST_F(FileExtensionTest, FilterPatterns)
{
    struct Case
    {
        const wchar_t *prefix, *infix, *extension;
        bool generalise;
        const wchar_t* pattern;
    };
    const Case cases[] = {
        {L"*", L"", L"cal", true, L"*.cal"},
        {L"*", L"*", L".cal", true, L"*.cal"},
        {L"", L"", L"cal", true, L"*.cal"},
        {L" AB ", L"1", L"cal", false, L"*.AB.1.cal"},
        {L"AB", L"*", L"cal", true,
         L"*.AB.*.cal;*.AB .*.cal;*.AB  .*.cal;*.AB   .*.cal;*.AB    .*.cal;*.AB     .*.cal;*.AB      .*.cal"},
        {L"ABCDEFGH", L"1234", L"cal", true, L"*.ABCDEFGH.1234.cal;*.ABCDEFGH.1234 .cal"},
        {L"", L"12", L"cal", true, L"*.12.cal;*.12 .cal;*.12  .cal;*.12   .cal"},
        {L"A*", L"1234", L"cal", true, L"*.A*.1234.cal;*.A*.1234 .cal"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orvocom::makeFilterPattern(c.prefix, c.infix, c.extension, c.generalise), c.pattern) << c.pattern;

    const String padded = orvocom::makeFilterPattern(L"AB", L"", L"cal", true);
    EXPECT_EQ(padded, L"*.AB.cal;*.AB .cal;*.AB  .cal;*.AB   .cal;*.AB    .cal;*.AB     .cal;*.AB      .cal");
}

TEST_F(FileExtensionTest, ListsTakeTheSettingNotTheArgument)
{
    orvocom::setGeneraliseFilterPatterns(false);
    EXPECT_EQ(orvocom::makeFilterPattern(L"AB", L"1", L"cal;bak", true), L"*.AB.1.cal;*.AB.1.bak");
    EXPECT_EQ(orvocom::makeFilterPattern(L"AB", L"1", L"cal"), L"*.AB.1.cal");
    EXPECT_EQ(orvocom::makeFilterPattern(L"*", L"", L".cal;;bak", true), L"*.cal;*.;*.bak");
    orvocom::setGeneraliseFilterPatterns(true);
    EXPECT_EQ(orvocom::makeFilterPattern(L"ABCDEFGH", L"", L"cal;bak", false), L"*.ABCDEFGH.cal;*.ABCDEFGH.bak");
    EXPECT_EQ(orvocom::makeGeneralFilterPattern(L"ABCDEFG", L"", L"cal"), L"*.ABCDEFG.cal;*.ABCDEFG .cal");
}

} // namespace
