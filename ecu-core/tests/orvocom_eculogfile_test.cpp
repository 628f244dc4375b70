#include "orvocom/orvocom_eculogfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "orvocom/orvocom_processlogexception.h"
#include "orvo/orvo_winapiexception.h"
#include "orvo_test_tempfolder.h"

namespace {

using orvocom::EcuLogFile;

class EcuLogFileTest : public orvo::test::TempFolderTest
{
protected:
    EcuLogFileTest() : TempFolderTest("orvocom-eculog-") {}
    orvo::String file(const std::string& head, std::size_t size)
    {
        std::string bytes = head;
        for (std::size_t i = bytes.size(); i < size; ++i)
            bytes += char(i & 0xFF);
        bytes.resize(size);
        std::ofstream(m_dir / "log.bin", std::ios::binary) << bytes;
        return path("log.bin");
    }
};

TEST_F(EcuLogFileTest, HeadersNameTheKindAndTheStreamStartsAfterThem)
{
    const char* texts[] = {"ECU LOGGING FILE V0.01", "ECU LOGGING FILE V0.02", "ECU LOGGING FILE V0.03",
                           "ECU LOGGING FILE V0.04", "ECU LOGGING FILE V0.05", "ECU LOGGING FILE V0.06",
                           "ECU LINEAR LOG FILE V0.01", "ECU LOG AND SETUP 00v01"};
    for (std::uint32_t kind = 1; kind <= 8; ++kind) {
        const std::string header = std::string(texts[kind - 1]) + "\x1A";
        SCOPED_TRACE(header);
        EXPECT_EQ(EcuLogFile::headerText(kind), header);
        EcuLogFile log(file(header + "rest", 257));
        EXPECT_EQ(log.kind, kind);
        EXPECT_EQ(log.size, 257);
        EXPECT_EQ(log.stream.position(), header.size());
        EXPECT_EQ(log.stream.readUInt8(), std::uint8_t('r')) << "the processor reads on from here";
    }
    EXPECT_EQ(EcuLogFile::headerText(0), "");
    EXPECT_EQ(EcuLogFile::headerText(9), "");
}

TEST_F(EcuLogFileTest, FilesThatCannotBeProcessed)
{
    struct Case
    {
        const char* name;
        std::string head;
        std::size_t size;
        const char* message;
    };
    const Case cases[] = {
        {"exactly 256 bytes", "ECU LOGGING FILE V0.03\x1A", 256, "Log file too small"},
        {"empty", "", 0, "Log file too small"},
        {"version the table lacks", "ECU LOGGING FILE V0.07\x1A", 1000, "Unrecognised file type"},
        {"header without 0x1A", "ECU LOGGING FILE V0.03 ", 1000, "Unrecognised file type"},
        {"lower case", "ecu logging file v0.01\x1A", 1000, "Unrecognised file type"},
        {"zeros", std::string(300, '\0'), 300, "Unrecognised file type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            EcuLogFile log(file(c.head, c.size));
            ADD_FAILURE() << "identified as " << log.kind;
        } catch (const orvocom::BadLogFile& e) {
            EXPECT_EQ(e.message(), orvo::String(c.message));
            const orvocom::ProcessLogException& base = e;
            EXPECT_EQ(base.message(), e.message());
        }
    }
    EXPECT_THROW(EcuLogFile(path("missing.bin")), orvo::WinApiException);
}

} // namespace
