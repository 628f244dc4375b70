#include "orvocom/comms/orvocom_comms_customblockxfer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/comms/orvocom_comms_portcustomfileistream.h"
#include "orvocom/comms/orvocom_comms_portcustomfileostream.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_protocolselection.h"
#include "orvocom_test_nativeecu.h"
#include "orvocom_test_txnmediator.h"
#include "orvocom/orvocom_ecuconnect.h"
#include "orvocom/orvocom_ecuuploadfirmware.h"

namespace {

using namespace orvocom;
using namespace orvocom::test;
using comms::OrvoComms;

/// Files the port keeps itself, by file kind; what the ECU does with them.
struct PortFiles
{
    std::mutex lock;
    std::map<int, Bytes> files;
    std::map<int, std::uint32_t> writeError; ///< answer to every write of that kind
    int erased = 0;
};

class FileReader : public comms::PortCustomFileIStream
{
public:
    FileReader(PortFiles& store, int kind) : m_store(store), m_kind(kind) {}
    std::uint32_t open(std::uint64_t* size, orvo::PortCanRunChecker&) override
    {
        std::lock_guard lock(m_store.lock);
        *size = m_store.files[m_kind].size();
        return 0;
    }
    std::uint32_t seek(std::uint64_t offset, orvo::PortCanRunChecker&) override
    {
        m_at = std::size_t(offset);
        return 0;
    }
    std::uint32_t read(void* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker&) override
    {
        std::lock_guard lock(m_store.lock);
        const Bytes& f = m_store.files[m_kind];
        const std::size_t n = m_at < f.size() ? std::min<std::size_t>(length, f.size() - m_at) : 0;
        std::copy(f.begin() + std::ptrdiff_t(m_at), f.begin() + std::ptrdiff_t(m_at + n), static_cast<std::uint8_t*>(buffer));
        m_at += n;
        *count = unsigned(n);
        return 0;
    }
    std::uint32_t cancel(orvo::PortCanRunChecker&) override { return 0; }
    std::uint32_t complete(orvo::PortCanRunChecker&) override { return 0; }
    std::uint32_t erase(std::uint32_t* code, orvo::PortCanRunChecker&) override
    {
        std::lock_guard lock(m_store.lock);
        m_store.files[m_kind].clear();
        ++m_store.erased;
        *code = 0;
        return 0;
    }
    bool isLogFile() override { return m_kind == 1; }

private:
    PortFiles& m_store;
    int m_kind;
    std::size_t m_at = 0;
};

class FileWriter : public comms::PortCustomFileOStream
{
public:
    FileWriter(PortFiles& store, int kind) : m_store(store), m_kind(kind) {}
    std::uint32_t open(std::uint64_t, std::uint32_t* blockSize, orvo::PortCanRunChecker&) override
    {
        *blockSize = 100;
        std::lock_guard lock(m_store.lock);
        m_data.clear();
        return 0;
    }
    std::uint32_t write(const void* data, unsigned length, unsigned* count, orvo::PortCanRunChecker&) override
    {
        std::lock_guard lock(m_store.lock);
        if (const auto e = m_store.writeError.find(m_kind); e != m_store.writeError.end())
        {
            *count = 0;
            return e->second;
        }
        const auto* b = static_cast<const std::uint8_t*>(data);
        m_data.insert(m_data.end(), b, b + length);
        *count = length;
        return 0;
    }
    std::uint32_t abort(orvo::PortCanRunChecker&) override { return 0; }
    std::uint32_t complete(orvo::PortCanRunChecker&) override
    {
        std::lock_guard lock(m_store.lock);
        m_store.files[m_kind] = m_data;
        return 0;
    }
    std::uint32_t erase(std::uint32_t* code, orvo::PortCanRunChecker&) override
    {
        *code = 0;
        return 0;
    }
    bool isLogFile() override { return false; }

private:
    PortFiles& m_store;
    int m_kind;
    Bytes m_data;
};

/// The in-memory port with file streams of its own for every file kind.
class FilePort : public SimulatedPort
{
public:
    FilePort(NativeEcu& ecu, const std::atomic<bool>& present, PortFiles& files) : SimulatedPort(ecu, present), m_files(files) {}
    bool canReadFile(int) override { return true; }
    bool canWriteFile(int) override { return true; }
    orvo::RCPtr<comms::PortCustomFileIStream> openFileReader(int kind) override { return new FileReader(m_files, kind); }
    orvo::RCPtr<comms::PortCustomFileOStream> openFileWriter(int kind) override { return new FileWriter(m_files, kind); }

private:
    PortFiles& m_files;
};

class FileFactory : public SimulatedFactory
{
public:
    FileFactory(NativeEcu& ecu, PortFiles& files) : SimulatedFactory(ecu), m_ecu(ecu), m_files(files) {}
    std::unique_ptr<comms::Port> createPort() override { return std::make_unique<FilePort>(m_ecu, present, m_files); }

private:
    NativeEcu& m_ecu;
    PortFiles& m_files;
};

struct CustomXferRig
{
    CustomXferRig() : directDispatch(CommsApi::isDirectDispatch())
    {
        CommsApi::setDirectDispatch(true);
        char folder[] = "/tmp/orvo-portfiles-XXXXXX";
        if (::mkdtemp(folder))
            scratch = folder;
        factory = std::make_shared<FileFactory>(ecu, files);
        CommsParameters p;
        p.mediator = &mediator;
        engine = std::make_unique<OrvoComms>(p, factory);
        definition->defaultProtocol() = ProtocolSelection::fromIndex(0);
        ok = engine->connect() == 0;
        const std::uint64_t id = engine->identify();
        ok = ok && wait(id);
        engine->onEcuDefinitionLoaded(definition.get());
    }
    ~CustomXferRig()
    {
        engine.reset();
        CommsApi::setDirectDispatch(directDispatch);
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
    bool wait(std::uint64_t id)
    {
        return pumpUntil(*engine, [&] { return mediator.finished.count(id) != 0; }, std::chrono::seconds(20));
    }
    std::string path(const char* name) const { return scratch + "/" + name; }
    Bytes read(const std::string& file) const
    {
        std::ifstream in(file, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    bool directDispatch;
    std::string scratch;
    NativeEcu ecu;
    PortFiles files;
    RecordingMediator mediator;
    std::shared_ptr<OrvoCommsFactory> factory;
    orvo::RefCountedGuardedPtr<Kiv> definition{new Kiv};
    std::unique_ptr<OrvoComms> engine;
    bool ok = false;
};

Bytes pattern(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t(i * 13 + 1);
    return b;
}

TEST(CustomBlockTransfer, PortFilesAreReadWindowedWrittenAndErased)
{
    CustomXferRig rig;
    ASSERT_TRUE(rig.ok);
    rig.files.files[3] = pattern(3000);

    const std::uint64_t whole = rig.engine->transferBlockKind11(3, orvo::FromUtf8(rig.path("def.bin")));
    ASSERT_TRUE(rig.wait(whole));
    EXPECT_EQ(0u, rig.mediator.finished[whole]);
    EXPECT_EQ(pattern(3000), rig.read(rig.path("def.bin")));
    EXPECT_TRUE(rig.mediator.hasText("Reading File (type ECU Definition)..."));
    EXPECT_TRUE(rig.mediator.hasText("File download completed."));

    const std::uint64_t window = rig.engine->transferBlockPartial(3, orvo::FromUtf8(rig.path("part.bin")), 1000, 1500);
    ASSERT_TRUE(rig.wait(window));
    EXPECT_EQ(0u, rig.mediator.finished[window]);
    const Bytes all = pattern(3000);
    EXPECT_EQ(Bytes(all.begin() + 1000, all.begin() + 2500), rig.read(rig.path("part.bin")));

    const std::uint64_t beyond = rig.engine->transferBlockPartial(3, orvo::FromUtf8(rig.path("x.bin")), 2000, 1500);
    ASSERT_TRUE(rig.wait(beyond));
    EXPECT_EQ(36u, rig.mediator.finished[beyond]);

    const std::string source = rig.path("up.bin");
    std::ofstream(source, std::ios::binary).write(reinterpret_cast<const char*>(all.data()), 250);
    const std::uint64_t up = rig.engine->transferBlockKind10(7, orvo::FromUtf8(source));
    ASSERT_TRUE(rig.wait(up));
    EXPECT_EQ(0u, rig.mediator.finished[up]);
    EXPECT_EQ(Bytes(all.begin(), all.begin() + 250), rig.files.files[7]);

    const std::uint64_t erase = rig.engine->transferBlockKind12(3);
    ASSERT_TRUE(rig.wait(erase));
    EXPECT_EQ(0u, rig.mediator.finished[erase]);
    EXPECT_EQ(1, rig.files.erased);
    rig.engine->disconnect(1);
}

TEST(CustomBlockTransfer, EmptyFilesAndRefusedHistoryUploads)
{
    CustomXferRig rig;
    ASSERT_TRUE(rig.ok);
    rig.files.files[5] = {};
    const std::uint64_t empty = rig.engine->transferBlockKind8(orvo::FromUtf8(rig.path("history.bin")));
    ASSERT_TRUE(rig.wait(empty));
    EXPECT_EQ(12u, rig.mediator.finished[empty]);
    EXPECT_TRUE(rig.mediator.hasText("Nothing to download"));

    rig.files.writeError[5] = 18;
    const std::string source = rig.path("history.up");
    std::ofstream(source, std::ios::binary) << std::string(64, 'H');
    const std::uint64_t refused = rig.engine->transferBlockKind9(orvo::FromUtf8(source));
    ASSERT_TRUE(rig.wait(refused));
    EXPECT_EQ(9u, rig.mediator.finished[refused]);
    EXPECT_TRUE(rig.mediator.hasText(
        "File transfer write failure - did you specify the correct password?  Aborting transfer..."));
    rig.engine->disconnect(1);
}

TEST(CustomBlockTransfer, CoProcessorImageGoesThroughThePortAndTheEcuIsConnectedAgain)
{
    struct Keeping : TxnMediator
    {
        std::vector<orvo::RefCountedGuardedPtr<EcuTransaction>> active;
        bool runImmediately(const orvo::RefCountedGuardedPtr<EcuTransaction>& t, const TransactionOptions& o) override
        {
            active.push_back(t);
            return TxnMediator::runImmediately(t, o);
        }
    };
    const bool directDispatch = CommsApi::isDirectDispatch();
    CommsApi::setDirectDispatch(true);
    NativeEcu ecu;
    PortFiles files;
    Keeping mediator;
    mediator.factory = std::make_shared<FileFactory>(ecu, files);
    mediator.definition = orvo::RefCountedGuardedPtr<Kiv>(new Kiv);
    mediator.definition->setIdentity(EcuIdentity("TESTECU1", "1.02"));
    mediator.definition->defaultProtocol() = ProtocolSelection::fromIndex(0);
    auto runToEnd = [&](EcuTransaction* t) -> std::int64_t {
        orvo::RefCountedGuardedPtr<EcuTransaction> keep(t);
        TransactionOptions options;
        Observer observer(options);
        mediator.runImmediately(keep, options);
        if (!pump(*mediator.ecu, [&] { return !observer.finished.empty(); }))
            return -1;
        return observer.finished.front();
    };
    char folder[] = "/tmp/orvo-copro-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(folder));
    const std::string image = std::string(folder) + "/copro.bin";
    std::ofstream(image, std::ios::binary) << std::string("ORVO FW Helper 03A01") + std::string(300, '\0');

    EXPECT_EQ(0x10000000, runToEnd(new EcuUploadCoProcessorFirmware(orvo::FromUtf8(image))));
    ASSERT_EQ(0, runToEnd(new EcuConnect(0)));
    EXPECT_EQ(0, runToEnd(new EcuUploadCoProcessorFirmware(orvo::FromUtf8(image))));
    EXPECT_EQ(320u, files.files[2].size());
    EXPECT_TRUE(mediator.hasText("Re-connecting to ECU.  This may take several seconds."));
    // The chained connect brings the link back.
    EXPECT_TRUE(pump(*mediator.ecu, [&] { return mediator.ecu->isOnline(); }));
    mediator.ecu->disconnect();
    noWorkerLeft(*mediator.ecu);
    CommsApi::setDirectDispatch(directDispatch);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace
