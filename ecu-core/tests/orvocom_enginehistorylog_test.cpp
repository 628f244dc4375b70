#include "orvocom/orvocom_enginehistorylog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "orvo/orvo_blowfish.h"
#include "orvo/orvo_gosthash.h"
#include "orvo/orvo_zlib.h"
#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom_test_calibrated.h"
#include "orvo_test_tempfolder.h"

namespace {

using orvocom::EngineHistoryLog;
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

std::string loadError(const Bytes& file, std::uint32_t options = 0)
{
    orvo::RCPtr<EngineHistoryLog> log(new EngineHistoryLog);
    try {
        log->fromFileBytes(file.data(), file.size(), options);
    } catch (const orvo::Exception& e) {
        return orvo::ToUtf8(e.message());
    } catch (const std::length_error& e) {
        return std::string("length error: ") + e.what();
    }
    return "";
}

/// A file around a record of the caller's making (or around bytes that are no zlib stream).
Bytes fileAround(const Bytes& record, bool compress = true)
{
    Bytes payload = record;
    if (compress) {
        payload.clear();
        EXPECT_TRUE(orvo::ZlibCompress(record.data(), record.size(), payload));
    }
    payload.resize(std::max<std::size_t>((payload.size() + 7) / 8 * 8, 32), 0);
    orvo::GostHash hash;
    hash.update(payload.data(), payload.size());
    std::uint8_t digest[32];
    hash.final(digest);
    payload.insert(payload.end(), digest, digest + 32);
    EngineHistoryLog::cipher()->encrypt(payload.data(), std::uint32_t(payload.size()));
    Bytes file = bytesOf("ORVO EHL 01v00");
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

Bytes record(std::uint32_t dataLength, const std::string& data, std::int64_t calLength = -1, const std::string& cal = "")
{
    Bytes r;
    for (int i = 0; i < 4; ++i)
        r.push_back(std::uint8_t(dataLength >> (8 * i)));
    r.insert(r.end(), data.begin(), data.end());
    if (calLength >= 0)
        for (int i = 0; i < 4; ++i)
            r.push_back(std::uint8_t(std::uint64_t(calLength) >> (8 * i)));
    r.insert(r.end(), cal.begin(), cal.end());
    return r;
}

/// A definition with an identity, found again by the calibration reader.
struct HistoryDefinition : orvocom::test::Calibrated
{
    HistoryDefinition()
    {
        kiv->setEcuName(L"EHLTEST");
        kiv->setEcuVersion(L"2.0");
        kiv->setIdentity(orvocom::EcuIdentity(L"EHLTEST", L"2.0"));
        poke(0x1010, {1, 2, 3, 4, 5});
        orvocom::Kiv::setLoader([this](const orvocom::EcuIdentity& id) {
            return id.compare(kiv->identity()) ? kiv : orvo::RefCountedGuardedPtr<orvocom::Kiv>();
        });
    }
    ~HistoryDefinition() { orvocom::Kiv::setLoader(nullptr); }
};

TEST(EngineHistoryLog, RoundTrips)
{
    HistoryDefinition def;
    struct Case
    {
        const char* name;
        std::string data;
        bool withCalibration;
        std::uint32_t saveOptions;
        std::uint32_t loadOptions;
        bool calibrationBack;
    };
    const Case cases[] = {
        {"data and calibration", std::string(5000, 'h') + "tail", true, 0, 0, true},
        {"data only saved", "abc", true, EngineHistoryLog::DataOnly, 0, false},
        {"data only loaded", "abc", true, 0, EngineHistoryLog::DataOnly, false},
        {"empty log", "", false, 0, 0, false},
        {"an older history image is opaque data", "EHL FILE V0.02\x01\x02\x03", false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvo::RCPtr<EngineHistoryLog> log(new EngineHistoryLog);
        log->setData(c.data.data(), c.data.size());
        if (c.withCalibration)
            log->setCalibration(def.calibration.get());
        const Bytes file = log->toFileBytes(c.saveOptions);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 14), "ORVO EHL 01v00");
        EXPECT_EQ((file.size() - 14) % 8, 0u);

        orvo::RCPtr<EngineHistoryLog> back(new EngineHistoryLog);
        back->fromFileBytes(file.data(), file.size(), c.loadOptions);
        EXPECT_EQ(std::string(back->data().begin(), back->data().end()), c.data);
        ASSERT_EQ(back->calibration() != nullptr, c.calibrationBack);
        if (c.calibrationBack) {
            std::uint8_t bytes[5] = {};
            back->calibration()->readBytes(orvocom::EcuDataRef{0x1010, 5, 0}, bytes, nullptr);
            EXPECT_EQ(Bytes(bytes, bytes + 5), (Bytes{1, 2, 3, 4, 5}));
            EXPECT_EQ(back->calibration()->getKiv(), def.kiv.get());
        }
    }
    // An empty log's record is eight zero bytes.
    orvo::RCPtr<EngineHistoryLog> empty(new EngineHistoryLog);
    const Bytes emptyFile = empty->toFileBytes();
    Bytes payload(emptyFile.begin() + 14, emptyFile.end());
    EngineHistoryLog::cipher()->decrypt(payload.data(), std::uint32_t(payload.size()));
    Bytes inflated;
    ASSERT_TRUE(orvo::ZlibDecompress(payload.data(), payload.size() - 32, inflated));
    EXPECT_EQ(inflated, Bytes(8, 0));
}

TEST(EngineHistoryLog, AnyFlippedBitIsRefusedWithOneError)
{
    orvo::RCPtr<EngineHistoryLog> log(new EngineHistoryLog);
    const std::string data = "engine hours 1234, peak rpm 7200";
    log->setData(data.data(), data.size());
    const Bytes file = log->toFileBytes();
    for (std::size_t bit = 0; bit < file.size() * 8; ++bit) {
        Bytes bad = file;
        bad[bit / 8] ^= std::uint8_t(1u << (bit % 8));
        const std::string error = loadError(bad);
        const char* expected = bit < 14 * 8 ? "Invalid file type" : "Invalid file";
        if (error != expected) {
            ADD_FAILURE() << "bit " << bit << ": " << error;
            break;
        }
    }
}

TEST(EngineHistoryLog, MalformedFiles)
{
    HistoryDefinition def;
    Bytes seventyEight = bytesOf("ORVO EHL 01v00");
    seventyEight.resize(78, 0x5A);
    Bytes tooBig = bytesOf("ORVO EHL 01v00");
    tooBig.resize(16777217, 0);
    Bytes older = bytesOf("EHL FILE V0.01");
    older.resize(200, 0x20);
    orvo::RCPtr<EngineHistoryLog> good(new EngineHistoryLog);
    std::string varied;
    for (int i = 0; i < 300; ++i)
        varied += char(i * 7 + i / 5);
    good->setData(varied.data(), varied.size());
    Bytes cut = good->toFileBytes();
    cut.pop_back();
    struct Case
    {
        const char* name;
        Bytes file;
        std::uint32_t options;
        const char* error;
    };
    const Case cases[] = {
        {"77 bytes", Bytes(seventyEight.begin(), seventyEight.end() - 1), 0, "Invalid file size"},
        {"78 bytes pass the size test", seventyEight, 0, "Invalid file"},
        {"past 16 MiB", tooBig, 0, "Invalid file size"},
        {"the older history file", older, 0, "Invalid file type"},
        {"payload no multiple of 8", cut, 0, "length error: Incorrect buffer length"},
        {"no zlib stream behind a good digest", fileAround(Bytes(64, 0x33), false), 0, "Invalid file"},
        {"data longer than the record", fileAround(record(10, "12345")), 0, "Invalid file (1)"},
        {"no calibration length", fileAround(record(3, "abc")), 0, "Invalid file (2)"},
        {"no calibration length, data only", fileAround(record(3, "abc")), EngineHistoryLog::DataOnly, ""},
        {"calibration past the record", fileAround(record(3, "abc", 100)), 0, "Invalid file (2)"},
        {"calibration past the record, data only", fileAround(record(3, "abc", 100)), EngineHistoryLog::DataOnly,
         ""},
        {"calibration that is no image", fileAround(record(3, "abc", 4, "junk")), 0,
         "Failed to read file - size is too small to be a valid calibration file: buffer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loadError(c.file, c.options), c.error);
    }

    good->setCalibration(def.calibration.get());
    const Bytes withCalibration = good->toFileBytes();
    orvocom::Kiv::setLoader(nullptr);
    EXPECT_EQ(loadError(withCalibration), "Failed to load cal data") << "no definition for the image";
    EXPECT_EQ(loadError(withCalibration, EngineHistoryLog::DataOnly), "");
}

class EngineHistoryLogFiles : public orvo::test::TempFolderTest
{
protected:
    EngineHistoryLogFiles() : TempFolderTest("orvocom-ehl-") {}
};

TEST_F(EngineHistoryLogFiles, SaveAndLoadKeepTheObjectOnFailure)
{
    orvo::RCPtr<EngineHistoryLog> log(new EngineHistoryLog);
    log->setData("history", 7);
    const orvo::String file = path("log.orvehl");
    log->save(file);
    const Bytes expected = log->toFileBytes();
    EXPECT_EQ(contents(file), std::string(expected.begin(), expected.end()));

    orvo::RCPtr<EngineHistoryLog> back(new EngineHistoryLog);
    back->setData("keep", 4);
    std::ofstream(m_dir / "bad.orvehl", std::ios::binary) << std::string(100, 'x');
    EXPECT_THROW(back->load(path("bad.orvehl")), orvo::Exception);
    EXPECT_EQ(std::string(back->data().begin(), back->data().end()), "keep");
    back->load(file);
    EXPECT_EQ(std::string(back->data().begin(), back->data().end()), "history");
    EXPECT_THROW(back->load(path("missing.orvehl")), orvo::Exception);
}

// The seed corpus of the engine-history fuzz target, whose definition is HistoryDefinition's:
// EHL_CORPUS_DIR=../fuzz/corpus/enginehistory_fuzz ./ecu_core_tests --gtest_also_run_disabled_tests
//   --gtest_filter=EngineHistoryLog.DISABLED_WriteFuzzCorpus
TEST(EngineHistoryLog, DISABLED_WriteFuzzCorpus)
{
    const char* dir = std::getenv("EHL_CORPUS_DIR");
    ASSERT_NE(dir, nullptr);
    const auto write = [&](const std::string& name, const Bytes& bytes) {
        std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    HistoryDefinition def;
    orvo::RCPtr<EngineHistoryLog> log(new EngineHistoryLog);
    write("empty", log->toFileBytes());
    const std::string data = "engine hours 1234, peak rpm 7200";
    log->setData(data.data(), data.size());
    write("data_only", log->toFileBytes());
    log->setCalibration(def.calibration.get());
    write("with_calibration", log->toFileBytes());
    std::string older = "EHL FILE V0.02";
    older.resize(100, '\x11');
    log->setData(older.data(), older.size());
    log->setCalibration(nullptr);
    write("older_image_inside", log->toFileBytes());
    write("older_file", bytesOf(older));
}

} // namespace
