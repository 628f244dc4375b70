#pragma once
// Reflashes an ECU from a firmware package with the standard XCP programming commands: asks for
// the programming capabilities and sectors, optionally downloads and enters a flash loader, opens
// the programming session, erases and programs each image in sector sequence order, verifies and
// resets. An image counts as programmed only once the ECU acknowledged every PROGRAM of it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvo/orvo_string.h"
#include "orvocom/xcp/orvocom_xcpmemorytransfer.h"
#include "orvocom/xcp/orvocom_xcpprogramsender.h"
#include "orvocom/xcp/orvocom_xcprequest.h"

namespace orvocom {

class PgmPackage;
struct PgmFileEntry;

struct PgmSector
{
    std::uint32_t address = 0;
    std::uint32_t size = 0;
    std::uint8_t clearSequence = 0;
    std::uint8_t programSequence = 0;
    std::uint8_t programmingMethod = 0;
};

struct PgmOperation
{
    std::uint8_t sequence = 0;
    bool erase = false;
    /// PROGRAM_FORMAT goes first.
    bool format = false;
    std::uint32_t eraseAddress = 0;
    std::uint32_t programAddress = 0;
    std::uint32_t clearSize = 0;
    /// 0 absolute, 1 functional.
    std::uint8_t accessMode = 0;
    const PgmFileEntry* image = nullptr;
};

using PgmStep = std::uint32_t;

class XcpRequestPGM : public XcpRequest
{
public:
    enum : PgmStep
    {
        NotStarted = 0,
        ProcessorInfo = 1,
        SectorAddress = 2,
        SectorSize = 3,
        LoaderPrepare = 4,
        LoaderDownload = 5,
        LoaderEntry = 6,
        Start = 7,
        EraseAddress = 8,
        Clear = 9,
        Format = 10,
        Program = 11,
        Verify = 12,
        Reset = 13,
        Finished = 14,
    };
    static constexpr EcuError kFailed = 45;
    static constexpr EcuError kUnknownCommand = 16;

    XcpRequestPGM(XcpSession& session, std::uint64_t id, orvo::String packagePath);
    ~XcpRequestPGM() override;

    bool issue() override;
    void onResponse(XcpPacketSlot& slot) override;
    void cancel() override;

    PgmStep step() const { return m_step; }
    const std::vector<PgmOperation>& operations() const { return m_operations; }

    /// The erase and program plan, sorted by sequence number; false (after its errors) when an
    /// image cannot be programmed. No sectors: one pseudo-sector per firmware entry.
    static bool planOperations(const std::vector<PgmSector>& sectors, const std::vector<PgmFileEntry>& firmware,
                               std::vector<PgmOperation>& operations,
                               const std::function<void(const std::string&)>& error);
    /// False (after its error) when a clear or program sequence number repeats.
    static bool checkSequences(const std::vector<PgmSector>& sectors,
                               const std::function<void(const std::string&)>& error);

private:
    struct PlanEntry
    {
        std::uint32_t steps = 0;
        std::optional<std::uint32_t> index;
    };

    bool start();
    void setStep(PgmStep step);
    void runStep();
    void nextOperation();
    void handleAnswer(XcpPacketSlot& slot);
    void handleProgram(XcpPacketSlot* slot);
    void handleDownload(XcpPacketSlot& slot);
    void retryOrFail(XcpPacketSlot& slot);
    XcpPacketSlot* send(std::uint32_t timeoutMs);
    bool answerHas(const XcpPacketSlot& slot, std::size_t bytes);
    bool extractInto(const PgmFileEntry& entry);
    void startProgramming();
    void startLoaderDownload();
    void refreshProgress();
    void fail(EcuError code);
    std::string stepName() const;
    const PgmOperation* currentOperation() const;
    bool bigEndian() const;

    orvo::String m_packagePath;
    std::unique_ptr<PgmPackage> m_package;
    PgmStep m_step = NotStarted;
    bool m_packetOutstanding = false;
    /// The step sent nothing (no slot, MTA taken, unlock queued) and runs again on the next issue.
    bool m_rerun = false;
    int m_unlocks = 0;
    std::uint8_t m_pgmProperties = 0;
    std::uint8_t m_sectorCount = 0;
    std::uint8_t m_sectorIndex = 0;
    std::vector<PgmSector> m_sectors;
    XcpMemoryTransfer m_transfer;
    XcpProgramSender m_sender;
    std::vector<std::uint8_t> m_data;
    std::vector<PgmOperation> m_operations;
    std::uint32_t m_operationIndex = 0;
    double m_progress = 0;
    std::chrono::steady_clock::time_point m_progressTime;
    std::vector<PlanEntry> m_plan;
    std::uint32_t m_stepNumber = 0;
};

} // namespace orvocom
