#include "teskv4/ecumediator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <wx/defs.h>

#include "comms/orvocom_test_nativeecu.h"
#include "orvo/orvo_commandhistory.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_noninteractivescope.h"
#include "orvo/orvo_settings.h"
#include "orvocom/comms/orvocom_comms_serialportfactory.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_calibrationcomparer.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_ecuobject.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivobjectid.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_protocolselection.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/xcp/orvocom_xcpcommsfactory.h"
#include "orvo/orvo_gui_wx_label.h"
#include "teskv4/ecuprogressdialog.h"
#include "orvo_test_dialogs.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_tempfolder.h"
#include "orvo_test_wxenvironment.h"

namespace {

using namespace orvocom;

/// Answers every prompt with the next answer of the list (cancel when none is left) and keeps
/// what was asked.
struct ScriptedPrompts
{
    std::vector<int> answers;
    std::vector<EcuPrompt> asked;
    std::vector<orvo::String> differingObjects;

    EcuMediator::Prompter prompter()
    {
        return [this](const EcuPrompt& p) {
            asked.push_back(p);
            if (p.differences)
                for (const auto& [a, b] : p.differences->objects)
                    differingObjects.push_back(a ? a->getDisplayName() : b->getDisplayName());
            asked.back().differences = nullptr;
            if (answers.empty())
                return int(wxID_CANCEL);
            const int answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
    }
    std::vector<orvo::String> texts() const
    {
        std::vector<orvo::String> out;
        for (const EcuPrompt& p : asked)
            out.push_back(p.kind == EcuPrompt::Kind::Differences ? p.caption : p.text);
        return out;
    }
};

struct MediatorFixture : ::testing::Test
{
    MediatorFixture() { mediator.setPrompter(prompts.prompter()); }

    orvo::Settings settings;
    orvo::CommandHistory history;
    EcuMediator mediator{settings, &history};
    ScriptedPrompts prompts;
};

TEST(EcuMediatorConstruction, TheEcuObjectIsSetUpFromTheSettings)
{
    CommsApi::setAllowedBaudRates({300});
    orvo::Settings settings;
    settings.setValueForKey("port/fastest_measurement_rate", orvo::Variant(25.0));
    orvo::CommandHistory history;
    {
        EcuMediator mediator(settings, &history);
        EXPECT_EQ(25.0, mediator.fastestMeasurementRate());
        ASSERT_NE(nullptr, mediator.getEcu());
        EXPECT_EQ(&history, mediator.getEcu()->commandHistory());
        EXPECT_TRUE(CommsApi::isBaudRateAllowed(115200));
        EXPECT_FALSE(CommsApi::isBaudRateAllowed(300)) << "the allowed rates are reset";

        // Undo entries go with the definition they were made in.
        orvo::RefCountedGuardedPtr<Kiv> kiv(new Kiv);
        Region* region = kiv->createRegion();
        region->setStart(EcuDataRef{0x0100, 1, 0});
        region->setLength(0x10);
        region->setStored(true);
        orvo::RefCountedGuardedPtr<Calibration> cal = Calibration::create(kiv.get());
        mediator.getEcu()->setCalibration(cal.get());
        const std::uint8_t one = 1;
        ASSERT_TRUE(mediator.getEcu()->writeBytes({0x0100, 1, 0}, &one, 7, true));
        EXPECT_TRUE(history.canUndo());
        mediator.setKiv(orvo::GuardedPtr<Kiv>());
        EXPECT_FALSE(history.canUndo());

        mediator.getEcu()->setSerialBytes({0x00, 0x00, 0x30, 0x39});
        EXPECT_EQ(orvo::String("12345"), mediator.serialNumber());
    }
    orvo::Settings empty;
    EXPECT_EQ(10.0, EcuMediator(empty, nullptr).fastestMeasurementRate());
}

TEST_F(MediatorFixture, PromptsAnswerWithTheUsersChoice)
{
    struct Case
    {
        const char* name;
        int answer;
        std::function<int(EcuMediator&)> ask;
        int expected;
        EcuPrompt::Kind kind;
    };
    const Case cases[] = {
        {"engine stop, OK", wxID_OK, [](EcuMediator& m) { return int(m.requestEngineStop()); }, 1,
         EcuPrompt::Kind::Custom},
        {"engine stop, Cancel", wxID_CANCEL, [](EcuMediator& m) { return int(m.requestEngineStop()); }, 0,
         EcuPrompt::Kind::Custom},
        {"reset after upload, reset done", wxID_OK, [](EcuMediator& m) { return int(m.requestEcuReset(7)); }, 1,
         EcuPrompt::Kind::Task},
        {"reset after clear, cancelled", wxID_CANCEL, [](EcuMediator& m) { return int(m.requestEcuReset(9)); }, 0,
         EcuPrompt::Kind::Task},
        {"corrupted blocks, yes", wxID_YES, [](EcuMediator& m) { return m.requestIgnoreCorruptedLogBlocks(); }, 1,
         EcuPrompt::Kind::Message},
        {"corrupted blocks, no", wxID_NO, [](EcuMediator& m) { return m.requestIgnoreCorruptedLogBlocks(); }, 0,
         EcuPrompt::Kind::Message},
        {"corrupted blocks, closed", wxID_CANCEL, [](EcuMediator& m) { return m.requestIgnoreCorruptedLogBlocks(); },
         2, EcuPrompt::Kind::Message},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        prompts.asked.clear();
        prompts.answers = {c.answer};
        EXPECT_EQ(c.expected, c.ask(mediator));
        ASSERT_EQ(1u, prompts.asked.size());
        EXPECT_EQ(c.kind, prompts.asked[0].kind);
    }

    prompts.asked.clear();
    for (const int reason : {2, 8, 0})
        EXPECT_TRUE(mediator.requestEcuReset(reason)) << reason;
    EXPECT_TRUE(prompts.asked.empty()) << "only resets after an upload or a clear are asked for";

    prompts.answers = {wxID_OK};
    mediator.requestEcuReset(7);
    const EcuPrompt& reset = prompts.asked.back();
    EXPECT_EQ(orvo::String("Reset ECU"), reset.caption);
    EXPECT_EQ(orvo::String("It is recommended to power-down and power-up the ECU."), reset.text);
    ASSERT_EQ(1u, reset.buttons.size());
    EXPECT_EQ(orvo::String("I have reset the ECU"), reset.buttons[0].label);
    EXPECT_TRUE(reset.style & wxCANCEL);
    EXPECT_EQ(unsigned(wxYES_NO | wxCANCEL | wxICON_QUESTION), [&] {
        mediator.requestIgnoreCorruptedLogBlocks();
        return prompts.asked.back().style;
    }());
}

TEST(EcuMediatorPrompts, CapturedMessageBoxesShowNothingAndAnswerCancel)
{
    orvo::Settings settings;
    EcuMediator mediator(settings, nullptr);
    orvo::gui::wx::msgbox::NonInteractiveScope captured;
    EXPECT_FALSE(mediator.requestEngineStop());
    EXPECT_FALSE(mediator.requestEcuReset(7));
    EXPECT_EQ(2, mediator.requestIgnoreCorruptedLogBlocks());
}

/// A definition with two options and two calibrations of it.
struct Calibrations
{
    Calibrations()
    {
        Region* region = kiv->createRegion();
        region->setStart(EcuDataRef{0x0100, 1, 0});
        region->setLength(0x10);
        region->setStored(true);
        for (const char* name : {"Idle Speed", "Rev Limit"})
        {
            auto* option = static_cast<Option*>(kiv->addItem(std::make_unique<Option>(kiv.get(), orvo::String(name))));
            option->setDataRef({std::uint32_t(0x0100 + kiv->table(OptionId)->count() - 1), 1, 0});
        }
        working = Calibration::create(kiv.get());
        readBack = Calibration::create(kiv.get());
    }
    void change(Calibration& cal, std::uint32_t address)
    {
        const std::uint8_t value = 0x55;
        ASSERT_TRUE(cal.writeBytes({address, 1, 0}, &value, 7, false));
    }
    orvo::RefCountedGuardedPtr<Kiv> kiv{new Kiv};
    orvo::RefCountedGuardedPtr<Calibration> working;
    orvo::RefCountedGuardedPtr<Calibration> readBack;
};

TEST_F(MediatorFixture, VerificationComparesWithTheWorkingCalibration)
{
    Calibrations c;
    EXPECT_THROW(mediator.reportVerification(c.readBack.get()), orvo::Exception) << "no working calibration";
    try
    {
        mediator.reportVerification(c.readBack.get());
    }
    catch (const orvo::Exception& e)
    {
        EXPECT_EQ(orvo::String("Invalid source ECU"), e.message());
    }

    mediator.getEcu()->setCalibration(c.working.get());
    EXPECT_EQ(0, mediator.reportVerification(c.readBack.get()));
    EXPECT_EQ((std::vector<orvo::String>{"No Differences"}), prompts.texts());

    prompts.asked.clear();
    EXPECT_EQ(0, mediator.compareForVerification(c.working.get(), c.readBack.get()));
    EXPECT_TRUE(prompts.asked.empty()) << "equal calibrations show nothing";

    c.change(*c.readBack, 0x0101);
    EXPECT_EQ(19, mediator.reportVerification(c.readBack.get()));
    EXPECT_EQ((std::vector<orvo::String>{"Differences Detected!", "Verification"}), prompts.texts());
    EXPECT_EQ((std::vector<orvo::String>{"Rev Limit"}), prompts.differingObjects);

    prompts.asked.clear();
    EXPECT_EQ(19, mediator.compareForVerification(c.working.get(), c.readBack.get()));
    EXPECT_EQ((std::vector<orvo::String>{"Differences Detected!", "Verification"}), prompts.texts());
}

TEST_F(MediatorFixture, BackupSavesTheMergedTargetUnderTheTime)
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 15;
    t.tm_hour = 9;
    t.tm_min = 30;
    t.tm_sec = 12;
    EXPECT_EQ(orvo::String("20260115T093012-merged.cal"), EcuMediator::backupFileName(t));

    orvo::test::ScratchFolder folder("ecumediator-");
    mediator.setBackupBaseFolder(orvo::String(folder.dir.wstring()));
    Calibrations c;
    c.change(*c.working, 0x0100);
    ASSERT_TRUE(mediator.backupCalibration(c.working.get(), c.readBack.get(), 1));
    std::vector<std::filesystem::path> saved;
    for (const auto& entry : std::filesystem::directory_iterator(folder.dir / "backup"))
        saved.push_back(entry.path());
    ASSERT_EQ(1u, saved.size());
    const std::string name = saved[0].filename().string();
    EXPECT_EQ(26u, name.size());
    EXPECT_EQ('T', name[8]);
    EXPECT_TRUE(name.ends_with("-merged.cal"));
    std::uint8_t byte = 0, state = 0;
    ASSERT_TRUE(c.readBack->readBytes({0x0100, 1, 0}, &byte, &state));
    EXPECT_EQ(0x55, byte) << "the source's values were converted into the target";

    // A file where the folder should be: nothing saved, and not reported as saved.
    orvo::test::ScratchFolder blocked("ecumediator-");
    std::ofstream(blocked.dir / "backup") << "x";
    mediator.setBackupBaseFolder(orvo::String(blocked.dir.wstring()));
    EXPECT_FALSE(mediator.backupCalibration(c.working.get(), c.readBack.get(), 1));
}

TEST(EcuMediatorPorts, TheConnectionsFactoryComesFromThePortSettings)
{
    orvo::Settings settings;
    EcuMediator mediator(settings, nullptr);
    EXPECT_EQ(nullptr, mediator.getCommsFactory()) << "no port selected";
    settings.setValueForKey("port/selected_type", orvo::Variant("COM"));
    EXPECT_NE(nullptr, std::dynamic_pointer_cast<comms::SerialPortFactory>(mediator.getCommsFactory()));
    settings.setValueForKey("port/selected_type", orvo::Variant("XcpTCP"));
    EXPECT_NE(nullptr, std::dynamic_pointer_cast<XcpCommsFactory>(mediator.getCommsFactory()));
    settings.setValueForKey("port/selected_type", orvo::Variant("XcpCAN"));
    EXPECT_EQ(nullptr, mediator.getCommsFactory()) << "no CAN interface for XCP";
    settings.setValueForKey("port/selected_type", orvo::Variant("Simulator"));
    settings.setValueForKey("port/xcp/can/type", orvo::Variant("PCAN"));
    EXPECT_EQ(nullptr, mediator.getCommsFactory()) << "the XCP CAN interface serves XCP kinds only";
}

orvo::RefCountedGuardedPtr<Kiv> connectDefinition()
{
    orvo::RefCountedGuardedPtr<Kiv> kiv(new Kiv);
    kiv->setIdentity(EcuIdentity("TESTECU1", "1.02"));
    kiv->defaultProtocol() = ProtocolSelection::fromIndex(0);
    kiv->defaultProtocol().maxReadLength = 2;
    kiv->defaultProtocol().maxWriteLength = 2;
    EcuString* serial = kiv->getFixedString(SerialNumberId);
    serial->setDataRef(EcuDataRef{0x0600, 1, 0});
    serial->setLength(4);
    return kiv;
}

// The connect command against the native test ECU, with the real progress window.
struct ConnectFixture : ::testing::Test
{
    ConnectFixture() : directDispatch(CommsApi::isDirectDispatch())
    {
        CommsApi::setDirectDispatch(true);
        const std::uint8_t serial[] = {0x00, 0x00, 0x30, 0x39};
        for (int i = 0; i < 4; ++i)
            ecu.poke(0x0600 + i, serial[i]);
        mediator.setPrompter(prompts.prompter());
        mediator.setFactorySource([this] { return factory; });
        // The installed definition of the test ECU.
        Kiv::setLoader([this](const EcuIdentity&) { return installed; });
        installed = definition;
    }
    ~ConnectFixture() override
    {
        if (Ecu* e = mediator.getEcu())
            e->comms().destroyProtocol();
        Kiv::setLoader({});
        CommsApi::setDirectDispatch(directDispatch);
    }
    bool pump(const std::function<bool()>& done)
    {
        return orvo::test::pumpUntil([&] {
            if (Comms* engine = mediator.getEcu()->comms().engine())
                engine->processCompleted();
            return done();
        });
    }

    bool directDispatch;
    test::NativeEcu ecu;
    std::shared_ptr<test::SimulatedFactory> factory = std::make_shared<test::SimulatedFactory>(ecu);
    orvo::RefCountedGuardedPtr<Kiv> definition = connectDefinition();
    orvo::RefCountedGuardedPtr<Kiv> installed;
    orvo::Settings settings;
    EcuMediator mediator{settings, nullptr};
    ScriptedPrompts prompts;
};

TEST_F(ConnectFixture, ConnectsSynchronizesAndReconnects)
{
    ASSERT_TRUE(mediator.doConnect());
    EcuProgressDialog* dialog = mediator.lastProgressDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(orvo::String("Connecting to ECU"), orvo::String(dialog->GetTitle()));
    ASSERT_NE(nullptr, dialog->control()) << "the window owns the chain's control";
    ASSERT_TRUE(pump([&] { return mediator.lastCompletion() != 1; }));
    // The connect completes first; the chain ends with the synchronisation.
    ASSERT_TRUE(pump([&] { return mediator.lastCompletion() == 0 && mediator.getEcu()->isOnline(); }))
        << mediator.lastCompletion();
    EXPECT_EQ(definition.get(), mediator.getEcu()->getKiv());
    EXPECT_EQ(orvo::String("12345"), mediator.serialNumber());
    EXPECT_TRUE(pump([&] { return mediator.lastProgressDialog() == nullptr || !dialog->IsShown(); }))
        << "a clean run closes its window";

    // Connecting again while connected waits for the old link to end.
    ASSERT_TRUE(mediator.doConnect());
    EXPECT_TRUE(mediator.isReconnectPending());
    ASSERT_TRUE(pump([&] { return !mediator.isDisconnectPending() && !mediator.isReconnectPending(); }));
    ASSERT_TRUE(pump([&] { return mediator.getEcu()->isOnline(); }));
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(ConnectFixture, AFailedConnectLeavesItsWindowOpenWithTheError)
{
    installed.reset();
    ASSERT_TRUE(mediator.doConnect());
    ASSERT_TRUE(pump([&] { return mediator.lastCompletion() != 1; }));
    EXPECT_NE(0u, mediator.lastCompletion());
    EcuProgressDialog* dialog = mediator.lastProgressDialog();
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(pump([&] { return dialog->isFinished(); }));
    dialog->Refresh();
    dialog->Update();
    const auto shown = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    orvo::test::pumpUntil([&] { return std::chrono::steady_clock::now() > shown; });
    orvo::test::photograph(dialog, "ecumediator_connect_failed");
    EXPECT_TRUE(dialog->status()->GetLabel().StartsWith("Error: ")) << dialog->status()->GetLabel();
    dialog->Destroy();
    ASSERT_TRUE(pump([&] { return !mediator.getEcu()->isConnected(); }));
}

TEST_F(ConnectFixture, AbortFromTheWindowEndsTheChain)
{
    ASSERT_TRUE(mediator.doConnect());
    EcuProgressDialog* dialog = mediator.lastProgressDialog();
    ASSERT_NE(nullptr, dialog);
    dialog->onAbort();
    ASSERT_TRUE(pump([&] { return mediator.lastCompletion() != 1; }));
    EXPECT_NE(0u, mediator.lastCompletion());
    EXPECT_FALSE(mediator.getEcu()->isOnline() && mediator.lastCompletion() == 0);
}

} // namespace
