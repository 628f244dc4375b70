#pragma once
// Test fixture: one ECU object online over a scripted engine, with a definition that has one
// calibration region and the channels the transactions look for, the application's answers
// they ask for, and runs of transactions that collect the result and the texts.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_region.h"
#include "orvocom_test_scriptedcomms.h"
#include "orvocom_test_txnmediator.h"
#include "orvo_test_tempfolder.h"

namespace orvocom::test {

/// A definition with one calibration region and the channels the transactions look for.
inline orvo::RefCountedGuardedPtr<Kiv> scriptedDefinition()
{
    orvo::RefCountedGuardedPtr<Kiv> kiv(new Kiv);
    kiv->setIdentity(EcuIdentity(L"SCRIPTED", L"1.00"));
    Region* r = kiv->createRegion();
    r->setName(L"main");
    r->setStart(EcuDataRef{0x100, 1, 0});
    r->setChecksumLocation(EcuDataRef{0x13E, 2, 0});
    r->deriveLength();
    kiv->addItem(std::make_unique<Parameter>(nullptr, L"EHL Edit Enable", EcuDataRef{0x120, 2, 0}));
    kiv->addItem(std::make_unique<Parameter>(nullptr, L"TeskBaudEx", EcuDataRef{0x124, 2, 0}));
    kiv->metaEntries().push_back({L"HAS_EHL", L"1"});
    kiv->metaEntries().push_back({L"NO_LOG_DOWNLOAD_NRF_CHECK", L"1"});
    return kiv;
}

/// The application's answers the transactions ask for.
class ScriptMediator : public TxnMediator
{
public:
    bool refuseLogList = false;
    int compareAnswer = 0;
    int compared = 0;
    /// The application's list of running transactions keeps prerequisites alive.
    std::vector<orvo::RefCountedGuardedPtr<EcuTransaction>> active;
    bool runImmediately(const orvo::RefCountedGuardedPtr<EcuTransaction>& t, const TransactionOptions& o) override
    {
        active.push_back(t);
        return TxnMediator::runImmediately(t, o);
    }
    bool validateLogList() override { return !refuseLogList; }
    int compareForVerification(ICalibration*, ICalibration*) override
    {
        ++compared;
        return compareAnswer;
    }
};

/// One ECU object online over a scripted engine, and the runs of transactions on it.
class ScriptedRun : public orvo::test::TempFolderTest
{
protected:
    explicit ScriptedRun(int portKind = 0) : TempFolderTest("orvocom-logxfer-"), m_portKind(portKind) {}

    void SetUp() override
    {
        TempFolderTest::SetUp();
        factory = std::make_shared<ScriptedFactory>(m_portKind);
        mediator.factory = factory;
        definition = scriptedDefinition();
        mediator.definition = definition;
        Ecu& ecu = *mediator.ecu;
        ecu.setKiv(definition.get(), true);
        ASSERT_EQ(0, ecu.connect(&mediator, factory));
        engine = factory->live;
        engine->onEcuDefinitionLoaded(definition.get());
        calibration = Calibration::create(definition.get());
        ecu.setCalibration(calibration.get());
        ecu.setConnectionReady(true);
    }
    void TearDown() override
    {
        mediator.ecu->setCalibration(nullptr);
        mediator.ecu->destroyProtocol();
        TempFolderTest::TearDown();
    }

    struct Outcome
    {
        std::int64_t result = -1;
        bool started = false;
        std::vector<std::pair<std::string, int>> messages;
        bool said(const std::string& text, int level) const
        {
            for (const auto& m : messages)
                if (m.first == text && m.second == level)
                    return true;
            return false;
        }
        bool saidStart(const std::string& prefix) const
        {
            for (const auto& m : messages)
                if (m.first.rfind(prefix, 0) == 0)
                    return true;
            return false;
        }
    };

    Outcome run(EcuTransaction* transaction)
    {
        orvo::RefCountedGuardedPtr<EcuTransaction> keep(transaction);
        TransactionOptions options;
        Outcome out;
        std::vector<EcuError> finished;
        options.finished().connect([&](EcuError code, int) { finished.push_back(code); });
        options.message().connect([&](const orvo::String& t, CommsMsgLevel level, int) {
            out.messages.emplace_back(orvo::ToUtf8(t), int(level));
        });
        out.started = mediator.runImmediately(keep, options);
        // A run that is not under way has said all it will say.
        if (!out.started) {
            if (!finished.empty())
                out.result = finished.back();
            return out;
        }
        if (pump(*mediator.ecu, [&] { return !finished.empty(); }, std::chrono::seconds(10)))
            out.result = finished.back();
        return out;
    }

    orvo::String file(const char* name) { return path(name); }
    void writeFile(const orvo::String& p, const std::string& bytes)
    {
        std::ofstream(std::filesystem::path(p.toStdWString()), std::ios::binary) << bytes;
    }

public:
    int m_portKind;
    std::shared_ptr<ScriptedFactory> factory;
    ScriptMediator mediator;
    orvo::RefCountedGuardedPtr<Kiv> definition;
    orvo::RefCountedGuardedPtr<Calibration> calibration;
    ScriptedComms* engine = nullptr;
};

} // namespace orvocom::test
