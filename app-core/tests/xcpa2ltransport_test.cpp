#include "teskcore/xcpa2ltransport.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvo/orvo_settings.h"

namespace {

using teskcore::XcpTransportFields;
using teskcore::XcpTransportKind;

/// Remembers the "a2l" folder and counts the saves.
class FolderSettings final : public orvo::Settings
{
public:
    using orvo::Settings::getLastFolder;
    using orvo::Settings::setLastFolder;
    orvo::String getLastFolder(const orvo::String& kind) const override
    {
        EXPECT_EQ(kind, orvo::String(L"a2l"));
        return folder;
    }
    void setLastFolder(const orvo::String& kind, const orvo::String& value) override
    {
        EXPECT_EQ(kind, orvo::String(L"a2l"));
        folder = value;
    }
    void save() override
    {
        ++saves;
    }
    orvo::String folder = orvo::String(L"/start");
    int saves = 0;
};

/// What the panel was given, as text.
class RecordingFields final : public XcpTransportFields
{
public:
    void setCanId(CanIdField field, orvo::CanId id) override
    {
        log.push_back("id" + std::to_string(int(field)) + "=" + std::to_string(id.identifier()) + (id.isExtended() ? "x" : ""));
    }
    void setBaudRate(std::uint32_t rate) override
    {
        log.push_back("baud=" + std::to_string(rate));
    }
    void setHostAddress(const orvo::String& address) override
    {
        log.push_back("host=" + orvo::ToUtf8(address));
    }
    void setPort(std::uint16_t port) override
    {
        log.push_back("port=" + std::to_string(port));
    }
    std::vector<std::string> log;
};

/// A description file in a fresh folder, removed afterwards.
class A2lFile
{
public:
    explicit A2lFile(const std::string& text)
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("xcpa2l_" + std::to_string(::getpid()) + "_" + std::to_string(++s_counter));
        std::filesystem::create_directories(m_dir);
        std::ofstream(m_dir / "ecu.a2l") << text;
    }
    ~A2lFile()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    orvo::String path() const
    {
        return orvo::FromUtf8((m_dir / "ecu.a2l").string().c_str());
    }
    orvo::String folder() const
    {
        return orvo::FromUtf8(m_dir.string().c_str());
    }

private:
    static inline int s_counter = 0;
    std::filesystem::path m_dir;
};

/// A description of one module holding the IF_DATA text.
std::string moduleWith(const std::string& ifData)
{
    return "ASAP2_VERSION 1 71\n/begin PROJECT P \"p\"\n/begin MODULE M \"m\"\n" + ifData +
           "\n/end MODULE\n/end PROJECT\n";
}

const char* const kAllTransports = R"(
/begin IF_DATA XCP
  /begin XCP_ON_CAN 0x0100 CAN_ID_MASTER 0x7E0 CAN_ID_SLAVE 0x800007E8 CAN_ID_BROADCAST 0x1FFFF BAUDRATE 500000
  /end XCP_ON_CAN
  /begin XCP_ON_UDP_IP 0x0100 5555 ADDRESS "10.0.0.2" /end XCP_ON_UDP_IP
  /begin XCP_ON_TCP_IP 0x0100 6666 HOST_NAME "ecu.local" /end XCP_ON_TCP_IP
/end IF_DATA)";

struct CommandRun
{
    bool filled = false;
    std::vector<std::string> fields;
    std::vector<std::string> errors;
    teskcore::A2lFileRequest request;
    int chooserCalls = 0;
};

CommandRun runCommand(XcpTransportKind kind, FolderSettings& settings, const A2lFile* chosen)
{
    CommandRun run;
    RecordingFields fields;
    const auto chooser = [&](wxWindow*, const teskcore::A2lFileRequest& request) -> std::optional<teskcore::A2lFileChoice> {
        ++run.chooserCalls;
        run.request = request;
        if (!chosen)
            return std::nullopt;
        return teskcore::A2lFileChoice{chosen->path(), chosen->folder()};
    };
    const auto errors = [&](wxWindow*, const orvo::String& message) { run.errors.push_back(orvo::ToUtf8(message)); };
    run.filled = teskcore::loadXcpTransportFromA2L(nullptr, kind, fields, settings, chooser, errors);
    run.fields = fields.log;
    return run;
}

TEST(XcpA2lTransport, EachTransportFillsOnlyWhatItsBlockGives)
{
    const A2lFile file(moduleWith(kAllTransports));
    const struct
    {
        XcpTransportKind kind;
        std::vector<std::string> fields;
    } cases[] = {
        // Bit 31 marks an extended identifier; one above 11 bits is extended as well.
        {XcpTransportKind::Can, {"id0=2016", "id1=2024x", "id2=131071x", "baud=500000"}},
        {XcpTransportKind::Udp, {"host=10.0.0.2", "port=5555"}},
        {XcpTransportKind::Tcp, {"host=ecu.local", "port=6666"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(teskcore::xcpTransportBlockName(c.kind));
        FolderSettings settings;
        const CommandRun run = runCommand(c.kind, settings, &file);
        EXPECT_TRUE(run.filled);
        EXPECT_EQ(run.fields, c.fields);
        EXPECT_TRUE(run.errors.empty());
        EXPECT_EQ(settings.folder, file.folder());
        EXPECT_EQ(settings.saves, 1);
    }
}

TEST(XcpA2lTransport, TheDialogIsAskedForAnExistingA2lFileInTheRememberedFolder)
{
    FolderSettings settings;
    const CommandRun run = runCommand(XcpTransportKind::Can, settings, nullptr);
    ASSERT_EQ(run.chooserCalls, 1);
    EXPECT_EQ(run.request.title, orvo::String(L"Open A2L file"));
    EXPECT_EQ(run.request.folder, orvo::String(L"/start"));
    EXPECT_EQ(run.request.wildcard, orvo::String(L"A2L Files *.a2l|*.a2l"));
    EXPECT_EQ(run.request.style, 0x11);
    EXPECT_TRUE(run.request.name.empty());
}

TEST(XcpA2lTransport, CancellingChangesNothing)
{
    FolderSettings settings;
    const CommandRun run = runCommand(XcpTransportKind::Udp, settings, nullptr);
    EXPECT_FALSE(run.filled);
    EXPECT_TRUE(run.fields.empty());
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(settings.folder, orvo::String(L"/start"));
    EXPECT_EQ(settings.saves, 0);
}

TEST(XcpA2lTransport, FailuresAreReportedAndTheFolderIsStillKept)
{
    const A2lFile noBlocks(moduleWith("/begin IF_DATA XCP /end IF_DATA"));
    const A2lFile onlyCan(
        moduleWith("/begin IF_DATA XCP /begin XCP_ON_CAN 0x0100 CAN_ID_MASTER 1 /end XCP_ON_CAN /end IF_DATA"));
    const A2lFile broken("/begin PROJECT P \"p\" /begin MODULE");
    const A2lFile noModule("ASAP2_VERSION 1 71\n/begin PROJECT P \"p\"\n/end PROJECT\n");
    const struct
    {
        const A2lFile* file;
        XcpTransportKind kind;
        const char* message;
    } cases[] = {
        {&noBlocks, XcpTransportKind::Can, "XCP_ON_CAN information not found"},
        {&onlyCan, XcpTransportKind::Tcp, "XCP_ON_TCP_IP information not found"},
        {&onlyCan, XcpTransportKind::Udp, "XCP_ON_UDP_IP information not found"},
        {&broken, XcpTransportKind::Can, "Load failed"},
        {&noModule, XcpTransportKind::Udp, "XCP_ON_UDP_IP information not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        FolderSettings settings;
        const CommandRun run = runCommand(c.kind, settings, c.file);
        EXPECT_FALSE(run.filled);
        EXPECT_TRUE(run.fields.empty());
        EXPECT_EQ(run.errors, std::vector<std::string>{c.message});
        EXPECT_EQ(settings.folder, c.file->folder());
        EXPECT_EQ(settings.saves, 1);
    }
}

TEST(XcpA2lTransport, AMissingFileIsALoadFailure)
{
    EXPECT_EQ(teskcore::readXcpTransportFromA2L(orvo::String(L"/nonexistent/dir/ecu.a2l"), XcpTransportKind::Can).status,
              teskcore::XcpA2lTransport::ParseFailed);
}

} // namespace
